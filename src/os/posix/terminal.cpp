#include "os/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "frontend/too_small.h"
#include "os/posix/fd_write.h"

namespace vist {
namespace {

// How long the last words to a terminal may take before they are given up:
// one that takes no output at all must not hold up a suspension or an end.
constexpr int release_timeout_ms = 1000;

// How often the size is looked at while too small: not every terminal
// sends SIGWINCH to a program that has not drawn yet.
constexpr int size_poll_ms = 250;

bool too_small(TerminalSize size) { return size.rows < Screen::rows || size.cols < Screen::cols; }

bool same(TerminalSize a, TerminalSize b) { return a.rows == b.rows && a.cols == b.cols; }

}  // namespace

int open_terminal(const char* path, int same_as) {
  if (path == nullptr) return -1;
  int fd = -1;
  do {
    fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat mine {};
  struct stat theirs {};
  const bool matches = same_as < 0 || (::fstat(fd, &mine) == 0 && ::fstat(same_as, &theirs) == 0 &&
                                       mine.st_rdev == theirs.st_rdev);
  if (isatty(fd) == 0 || !matches) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_controlling_terminal(int same_as) {
  // /dev/tty stands for the controlling terminal, but fstat sees /dev/tty
  // itself; that the terminal at `same_as` controls this session says it.
  if (tcgetsid(same_as) != getsid(0)) return -1;
  return open_terminal("/dev/tty");
}

TerminalDisplay::TerminalDisplay(int fd, const Screen& screen, const GlyphTable& glyphs,
                                 SignalWatch& signals, RenderStyle style)
    : fd_(fd),
      found_flags_(fcntl(fd, F_GETFL)),
      screen_(screen),
      signals_(signals),
      renderer_(glyphs, style) {}

TerminalDisplay::~TerminalDisplay() { finish(false); }

TerminalSize TerminalDisplay::size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool TerminalDisplay::start(bool& waited) {
  shown_size_ = size();
  renderer_.begin(shown_size_, out_);
  crash_care::reset_display(fd_, found_flags_, ScreenRenderer::blind_reset);
  begun_ = true;
  released_ = false;
  send();
  waited = too_small(shown_size_);
  if (!waited) return true;
  refresh();
  if (wait_while_too_small()) return true;
  signals_.take_interrupt();
  return false;
}

void TerminalDisplay::refresh() {
  for (;;) {
    if (!begun_ || released_) return;
    const TerminalSize now = size();
    if (too_small(now)) {
      if (message_lines_ > 0 && same(now, shown_size_)) return;  // shown already
      const std::vector<std::string> lines = too_small_lines(now);
      renderer_.show_lines(lines, now, out_);
      message_lines_ = static_cast<int>(lines.size());
      shown_size_ = now;
      redraw_ = true;
      if (send()) return;
      continue;
    }
    if (redraw_ || message_lines_ > 0 || !same(now, shown_size_)) {
      renderer_.redraw(now, out_);
      shown_size_ = now;
      message_lines_ = 0;
      redraw_ = false;
    }
    renderer_.render(screen_, out_);
    if (send()) return;
    // Overtaken by a redraw or a resume: out of date, so start again.
  }
}

bool TerminalDisplay::wait_while_too_small() {
  while (message_lines_ > 0 && begun_ && !released_ && !failed_) {
    if (signals_.wait_readable(-1, size_poll_ms) == SignalWatch::Wait::interrupt) return false;
    refresh();
  }
  return true;
}

void TerminalDisplay::flush() {
  refresh();
  wait_while_too_small();
}

void TerminalDisplay::finish(bool whole) {
  while (begun_ && !released_) {
    if (!whole && !last_words_by_)
      last_words_by_ = Clock::now() + std::chrono::milliseconds(release_timeout_ms);
    refresh();
    if (whole && !wait_while_too_small()) {
      signals_.take_interrupt();
      whole = false;
    }
    if (message_lines_ > 0) {
      renderer_.end_lines(message_lines_, out_);
    } else {
      renderer_.render(screen_, out_);
      renderer_.end(screen_, out_);
    }
    if (send()) break;
  }
  begun_ = false;
  crash_care::no_display();
}

bool TerminalDisplay::send() {
  if (out_.empty()) return true;
  std::string pending;
  pending.swap(out_);
  if (failed_) return true;
  const unsigned epoch = epoch_;
  bool overtaken = false;
  sending_ = true;
  const bool sent = write_all(
      fd_, pending,
      [&](int) {
        if (!wait_to_write()) return false;
        overtaken = epoch_ != epoch;
        return !overtaken;
      },
      Writes::never_blocking);
  const int write_errno = errno;
  sending_ = false;
  if (!sent && !overtaken && begun_) {
    failed_ = true;
    error_ = write_errno;
  }
  return !overtaken;
}

bool TerminalDisplay::wait_to_write() {
  for (;;) {
    if (!last_words_by_) {
      if (signals_.wait_writable(fd_, -1, true) != SignalWatch::Wait::interrupt) return true;
      last_words_by_ = Clock::now() + std::chrono::milliseconds(release_timeout_ms);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*last_words_by_ - Clock::now()).count();
    if (left > 0 && signals_.wait_writable(fd_, static_cast<int>(left)) == SignalWatch::Wait::ready)
      return true;
    if (!begun_ || released_) return false;  // given back meanwhile
    if (Clock::now() >= *last_words_by_) {
      give_up();
      return false;
    }
  }
}

void TerminalDisplay::give_up() {
  // One try at the reset, for a terminal that takes a little after all.
  const std::string_view reset = ScreenRenderer::blind_reset;
  (void)write_without_blocking(fd_, reset.data(), reset.size());
  begun_ = false;
  crash_care::no_display();
}

void TerminalDisplay::release() {
  if (!begun_ || released_) return;
  std::string out;
  if (sending_) {
    // An output cut short: cancel a sequence it may have left open, and
    // draw everything, since the renderer's record of the terminal no
    // longer holds.
    ++epoch_;
    out += '\x18';
    if (message_lines_ == 0) renderer_.redraw(shown_size_, out);
  }
  if (message_lines_ > 0) {
    renderer_.end_lines(message_lines_, out);
  } else {
    renderer_.render(screen_, out);
    renderer_.end(screen_, out);
  }
  if (!failed_) write_within(fd_, out, release_timeout_ms, Writes::never_blocking);
  released_ = true;
}

void TerminalDisplay::reclaim() {
  if (!begun_) return;
  released_ = false;
  redraw_ = true;
  message_lines_ = 0;
  if (sending_) ++epoch_;  // the output in progress gives way; refresh() follows it
  else refresh();
}

void TerminalDisplay::resized() {
  if (!begun_ || released_) return;
  redraw_ = true;
  if (sending_) ++epoch_;
  else refresh();
}

}  // namespace vist
