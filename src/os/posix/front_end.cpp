// The front ends of a POSIX system: keys from the terminal (raw) or from a
// pipe, a screen drawn on the terminal as it changes or dumped as text at
// the end, files from the operating system; then the words on standard
// error and the exit status.
#include "frontend/front_end.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/screen.h"
#include "driver/program.h"
#include "frontend/explanation.h"
#include "frontend/run_end.h"
#include "os/posix/fd_write.h"
#include "os/posix/files.h"
#include "os/posix/locale_glyphs.h"
#include "os/posix/signals.h"
#include "os/posix/stream_keys.h"
#include "os/posix/terminal.h"
#include "os/posix/tty_keys.h"

namespace vist::front_end {
namespace {

// A standard descriptor that is closed would be given to the next file
// opened, and the report written into whatever that is. /dev/null opened
// for reading holds its place: reads see the end of the input, and writes
// fail as they would on the closed one.
void hold_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

// The demo tables as installed beside this binary (the install puts them
// in share/doc/vist/examples of the prefix whose bin/ holds it), when that
// folder is there; "" otherwise, as for a binary in its build folder.
// (By the system's own calls: std::filesystem would double the static
// binary and add its pages to every run.)
std::string installed_demo_tables() {
#ifdef VIST_DEMO_TABLES_FROM_BINARY
  std::string binary(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", binary.data(), binary.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= binary.size()) return {};
  binary.resize(static_cast<std::size_t>(length));
  // The binary's folder, then the relative path a step at a time.
  std::string demo = binary.substr(0, binary.rfind('/'));
  std::string_view rest = VIST_DEMO_TABLES_FROM_BINARY;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (step == "..") demo.resize(demo.rfind('/') == std::string::npos ? 0 : demo.rfind('/'));
    else if (!step.empty() && step != ".") demo.append("/").append(step);
  }
  struct stat info {};
  if (!demo.empty() && stat(demo.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return demo;
#endif
  return {};
}

bool set_and_not_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Where the run's screen is shown while it goes on.
struct Display {
  int fd = -1;           // -1: nowhere (the screen is dumped at the end)
  bool own = false;      // a descriptor of our own, to be closed
  bool on_stdout = false;
};

Display choose_display(bool keys_from_terminal, bool screen_to_terminal, bool dumb) {
  Display display;
  if (dumb) return display;
  if (screen_to_terminal) {
    display.on_stdout = true;
    display.fd = open_terminal(ttyname(STDOUT_FILENO), STDOUT_FILENO);
    display.own = display.fd >= 0;
    // Without a name for it: standard output itself, whose writes may then
    // block until the terminal takes them.
    if (!display.own) display.fd = STDOUT_FILENO;
  } else if (keys_from_terminal) {
    // `vist > report.txt`: the dialogue on the controlling terminal, when
    // that is the one the keys come from.
    display.fd = open_controlling_terminal(STDIN_FILENO);
    display.own = display.fd >= 0;
  }
  return display;
}

struct Ending {
  bool ran = false;          // false: Ctrl+C while waiting for a larger terminal
  RunResult result;
  int display_error = 0;     // errno of a failed write to the terminal
};

// The run itself, with the terminal taken and given back. The signal
// handlers are gone again when this returns.
Ending run_with(const Display& where, bool keys_from_terminal, const std::string& tables,
                Screen& screen) {
  Ending ending;
  // The locale's character set matters only to a terminal; the text dump
  // is always UTF-8, so a run over pipes neither loads the locale nor
  // builds a glyph table.
  std::optional<GlyphTable> glyphs;
  if (keys_from_terminal || where.fd >= 0) {
    std::setlocale(LC_CTYPE, "");
    glyphs = locale_glyphs(nl_langinfo(CODESET));
  }

  SignalWatch signals;
  // Declared before the display, so that on every way out the display is
  // finished first and the input settings come back after it.
  std::optional<RawInput> raw_input;
  if (keys_from_terminal) {
    raw_input.emplace(STDIN_FILENO);
    signals.add(*raw_input);
  }
  std::optional<TerminalDisplay> display;
  if (where.fd >= 0) {
    const RenderStyle style{!set_and_not_empty("NO_COLOR"),
                            static_cast<std::uint8_t>(colour::light_cyan)};
    display.emplace(where.fd, screen, *glyphs, signals, style);
    signals.add(*display);
    // Keys typed while the terminal is too small stay for the answers, as
    // keys typed ahead always do.
    bool waited = false;
    if (!display->start(waited)) {
      display->finish(false);
      ending.display_error = display->failed() ? display->error() : 0;
      return ending;
    }
  }

  std::function<void()> before_wait;
  if (display) before_wait = [&display] { display->flush(); };
  std::unique_ptr<KeySource> keys;
  if (keys_from_terminal)
    keys = std::make_unique<TtyKeys>(STDIN_FILENO, *raw_input, glyphs->utf8(), signals,
                                     before_wait);
  else
    keys = std::make_unique<PipeKeys>(STDIN_FILENO, &signals, before_wait);

  PosixFileOpener files(tables, &signals, keys.get());
  ending.ran = true;
  ending.result = guarded_run(screen, [&] { return vist::run(screen, *keys, files); });

  if (display) {
    // A finished report, or an error line, is shown in full; after a
    // break, or a fault of the program, nobody waits for a larger terminal.
    const RunOutcome* outcome = ending.result.outcome ? &*ending.result.outcome : nullptr;
    display->finish(outcome != nullptr &&
                    (outcome->how == RunEnd::normal || outcome->how == RunEnd::runtime_error));
    if (display->failed()) ending.display_error = display->error();
    signals.remove(*display);
  }
  return ending;
}

}  // namespace

bool write_output(std::string_view bytes, std::string& reason) {
  if (write_all(STDOUT_FILENO, bytes)) return true;
  // A reader that went away (SIGPIPE ignored, else it ends the process
  // quietly) is not worth a message.
  reason = errno == EPIPE ? "" : std::strerror(errno);
  return false;
}

void write_error(std::string_view text) { write_all(STDERR_FILENO, text); }

int run(const Options& options) {
  hold_closed_standard_descriptors();
  const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
  const bool screen_to_terminal = isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
  if (dumb && (keys_from_terminal || screen_to_terminal))
    write_error("vist: TERM=dumb: this terminal cannot place the cursor, so the screen is "
                "written as text when the run ends\n");

  const Display where = choose_display(keys_from_terminal, screen_to_terminal, dumb);
  Screen screen;
  // The tables folder: --tables, else VIST_TABLES, else the current folder.
  const std::string tables = tables_folder(options, std::getenv("VIST_TABLES"));
  const Ending ending = run_with(where, keys_from_terminal, tables, screen);
  if (where.own) ::close(where.fd);

  int status = 0;
  if (ending.display_error != 0) {
    write_error(std::string("vist: cannot write to the terminal: ") +
                std::strerror(ending.display_error) + "\n");
    status = 1;
  }
  if (!ending.ran) return status;
  const int end_status = end_of_run(options, ending.result, screen, where.on_stdout);
  if (!ending.result.outcome) return end_status;  // a fault of the program itself
  // A first run, in a folder without tables: where they are looked for, and
  // where the demo tables are; nothing else is read in their place.
  if (tables.empty())
    write_error(missing_tables_hint(*ending.result.outcome, installed_demo_tables()));
  return status | end_status;
}

}  // namespace vist::front_end
