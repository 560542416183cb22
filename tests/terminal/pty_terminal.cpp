/*
 * Runs a program on the slave side of a pseudo-terminal and feeds what it writes to libvterm, so
 * tests can ask what a user would see. pump() is the centre: it drains the master side into
 * output_ and the emulator, whose callbacks record cursor visibility, scrollback and drawn cells,
 * then checks whether the child has ended. Cells and cursor are therefore as fresh as the last
 * pump(). The parent keeps slave_ open too, so the terminal's settings can still be read after the
 * program ends.
 */
#include "terminal/pty_terminal.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vist::testing {
namespace {

// Encodes by range, the lead byte carrying the top bits and each later byte six more: 0x434 gives
// 0xc0 | 0x10 and 0x80 | 0x34, the bytes d0 b4.
std::string utf8_of(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xc0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xe0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    s += static_cast<char>(0xf0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  }
  return s;
}

std::string text_of(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) text += utf8_of(cell.chars[i]);
  return text;
}

int index_of(const VTermColor& colour, bool foreground) {
  // The default flag is set beside the colour's type, so it must be tested before the index.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // an RGB colour: never sent by the program under test
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

struct PtyCallbacks {
  // The rectangle is zero-based with exclusive ends. One entry is stored per cell, so three cells
  // damaged on row 0 add the value 1 three times.
  static int damage(VTermRect rect, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (self->cursor_visible_)
      for (int row = rect.start_row; row < rect.end_row; ++row)
        for (int col = rect.start_col; col < rect.end_col; ++col) self->drawn_with_cursor_.push_back(row + 1);
    return 1;
  }
  static int termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN && value->boolean != 0) self->alternate_screen_used_ = true;
    return 1;
  }
  static int pushline(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    std::string line;
    for (int i = 0; i < cols; ++i) line += text_of(cells[i]);
    self->scrollback_.push_back(trimmed(line));
    return 1;
  }
};

namespace {
// Filled by position, so the order must follow libvterm's struct. With no moverect callback,
// libvterm reports a scrolled area as damage.
const VTermScreenCallbacks callbacks = {
    PtyCallbacks::damage, nullptr, nullptr, PtyCallbacks::termprop, nullptr, nullptr,
    PtyCallbacks::pushline, nullptr,
};
}  // namespace

PtyTerminal::PtyTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  // pump() reads until nothing is left and type() retries when the buffer is full; both would hang
  // on a blocking descriptor.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // Once the child has been reaped its pid may belong to another process, so it must not be
  // signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

void PtyTerminal::start(const std::vector<std::string>& argv, const std::string& dir,
                        const std::vector<std::pair<std::string, std::string>>& env) {
  drawn_with_cursor_.clear();  // the emulator's own reset
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so this precedes
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    // A slave numbered 0 to 2 is itself a standard stream by now and must stay open.
    if (slave_ > 2) close(slave_);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    for (const auto& [name, value] : env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The streams are already open, so the new mode only affects later opens. Root passes mode
    // checks, hence the change of user; the groups go first because setuid gives up the right to
    // change them. Status 126 marks a failure here, 127 a failed chdir or exec.
    if (!openable_by_name_) {
      constexpr uid_t nobody = 65534;
      if (geteuid() == 0) {
        if (fchmod(0, 0600) != 0 || setgroups(0, nullptr) != 0 || setgid(nobody) != 0 ||
            setuid(nobody) != 0)
          _exit(126);
      } else if (fchmod(0, 0) != 0) {
        _exit(126);
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No PATH search is done, so argv[0] must be a path. After a failure, _exit skips the exit
    // handlers inherited from the test process.
    execv(args[0], args.data());
    _exit(127);
  }
}

void PtyTerminal::type(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take some of the bytes or none; pumping in between lets a program blocked on its
    // output go on to read its input. There is no time limit.
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else pump(10);
  }
}

void PtyTerminal::write_as_program(const std::string& bytes) {
  (void)!write(slave_, bytes.data(), bytes.size());
  settle(100);
}

void PtyTerminal::pump(int timeout_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) > 0) {
    char buffer[8192];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    }
  }
  // Before start() pid_ is -1, for which waitpid would reap any child of the test process. After
  // the first success the status is kept and not asked for again.
  if (pid_ > 0 && !exited_ && waitpid(pid_, &wait_status_, WNOHANG) == pid_) exited_ = true;
}

bool PtyTerminal::wait_for(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump(10);
  }
  return true;
}

void PtyTerminal::settle(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) pump(5);
}

bool PtyTerminal::wait_exit(int timeout_ms) {
  // pump() reads before it looks for the end, so output written between the two is still unread
  // when exited_ turns true.
  const bool ended = wait_for([this] { return exited_; }, timeout_ms);
  settle(50);  // the last output, already in the terminal's buffer
  return ended;
}

bool PtyTerminal::wait_exit_unread(int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_ && std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, &wait_status_, WNOHANG) == pid_) exited_ = true;
    else usleep(10 * 1000);
  }
  return exited_;
}

bool PtyTerminal::program_asleep() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may itself hold a ')', so the last one counts: "42 (a) b) S 1" still
  // yields state S. A vanished process gives an empty line and so false.
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") S") == 0;
}

int PtyTerminal::unread_input() const {
  int count = 0;
  return ioctl(slave_, FIONREAD, &count) == 0 ? count : -1;
}

void PtyTerminal::stop_output() { tcflow(slave_, TCOOFF); }
void PtyTerminal::resume_output() { tcflow(slave_, TCOON); }

void PtyTerminal::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

ShownCell PtyTerminal::cell(int row, int col) const {
  VTermScreenCell c{};
  // libvterm counts from 0. A position off the screen leaves `c` zeroed, which reads as a blank.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  return ShownCell{text_of(c), index_of(c.fg, true), index_of(c.bg, false), c.attrs.blink != 0,
                   c.attrs.bold != 0};
}

std::string PtyTerminal::row_text(int row) const {
  std::string line;
  for (int col = 1; col <= cols_; ++col) line += cell(row, col).text;
  return trimmed(line);
}

int PtyTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyTerminal::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtyTerminal::cells_drawn_with_cursor_shown(int first_row, int last_row) const {
  // A cell drawn twice counts twice, and both end rows are included.
  int n = 0;
  for (int row : drawn_with_cursor_)
    if (row >= first_row && row <= last_row) ++n;
  return n;
}

termios PtyTerminal::settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace vist::testing
