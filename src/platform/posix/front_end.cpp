// The front ends of a POSIX system: keys from the terminal (raw) or from a
// pipe, a screen drawn on the terminal as it changes or dumped as text at
// the end, files from the operating system.
#include "platform/front_end.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "console/screen.h"
#include "driver/program.h"
#include "platform/posix/fd_write.h"
#include "platform/posix/files.h"
#include "platform/posix/locale_glyphs.h"
#include "platform/posix/signals.h"
#include "platform/posix/stream_keys.h"
#include "platform/posix/terminal.h"
#include "platform/posix/tty_keys.h"
#include "platform/run_json.h"
#include "platform/screen_dump.h"

namespace vist::front_end {

bool write_output(std::string_view bytes, std::string& reason) {
  // A reader that goes away early makes the write fail instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  if (write_all(STDOUT_FILENO, bytes)) return true;
  reason = errno == EPIPE ? "" : std::strerror(errno);
  return false;
}

void write_error(std::string_view text) { write_all(STDERR_FILENO, text); }

int run(const Options& options) {
  // A reader that goes away early (`vist | head -3`) makes the last write
  // fail instead of ending the process with the terminal still raw.
  std::signal(SIGPIPE, SIG_IGN);
  const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
  const bool screen_to_terminal = isatty(STDOUT_FILENO) == 1;
  // The locale's character set matters only to a terminal; the text dump
  // is always UTF-8, so a run over pipes skips loading the locale.
  GlyphTable glyphs;
  if (keys_from_terminal || screen_to_terminal) {
    std::setlocale(LC_CTYPE, "");
    glyphs = locale_glyphs(nl_langinfo(CODESET));
  }

  Screen screen;
  SignalWatch signals;

  // Declared before the display, so that on every way out the display is
  // finished first and the input settings come back after it.
  std::optional<RawInput> raw_input;
  if (keys_from_terminal) {
    raw_input.emplace(STDIN_FILENO);
    signals.add(*raw_input);
  }
  std::optional<TerminalDisplay> display;
  if (screen_to_terminal) {
    display.emplace(STDOUT_FILENO, screen, glyphs);
    signals.add(*display);
    const bool too_small = !display->large_enough();
    if (!display->wait_for_size(signals)) return 0;
    // Keys pressed while the terminal was too small were not meant as
    // answers; keys typed ahead of a plain start are.
    if (too_small && keys_from_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
    display->begin();
  }

  std::function<void()> before_wait;
  if (display) before_wait = [&display] { display->flush(); };
  std::unique_ptr<KeySource> keys;
  if (keys_from_terminal)
    keys = std::make_unique<TtyKeys>(STDIN_FILENO, *raw_input, glyphs.utf8(), signals,
                                     before_wait);
  else
    keys = std::make_unique<PipeKeys>(STDIN_FILENO, &signals, before_wait);

  // The tables folder: --tables, else VIST_TABLES, else the current folder.
  PosixFileOpener files(tables_folder(options, std::getenv("VIST_TABLES")));
  std::optional<RunOutcome> outcome;
  try {
    outcome = vist::run(screen, *keys, files);
  } catch (...) {
    // run() ends every run of the program itself; anything else (memory
    // running out) still leaves the screen as it stands.
  }

  if (display) display->finish();
  // --json: the figures instead of the screen's text, or below the screen
  // on a terminal. Without an outcome there is nothing true to tell.
  if (options.json) return outcome && write_all(STDOUT_FILENO, run_json(*outcome)) ? 0 : 1;
  if (!display) write_all(STDOUT_FILENO, screen_dump(screen));
  return 0;
}

}  // namespace vist::front_end
