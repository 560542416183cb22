// vist: the whist calculator. Picks the front ends from what standard input
// and standard output are, runs the dialogue and the report once, and hands
// the terminal back. The exit status is 0 however the run ends.
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "console/screen.h"
#include "driver/program.h"
#include "platform/fd_write.h"
#include "platform/glyphs.h"
#include "platform/pipe_io.h"
#include "platform/posix_files.h"
#include "platform/signals.h"
#include "platform/stream_keys.h"
#include "platform/terminal.h"
#include "platform/tty_keys.h"

namespace {

constexpr const char* usage = "usage: vist [--help | --version]";

void print_help() {
  std::printf(
      "%s\n"
      "\n"
      "Whist calculator for Preferans. Asks for p(n), p(n+2) and KKK, then for the\n"
      "scoring system (1, 2 or 3) and the contract, reads the two table files of\n"
      "that system from the current directory (3S4.DAT 3S3.DAT, 3R4.DAT 3R3.DAT or\n"
      "3SN4.DAT 3SN3.DAT) and shows Kvist, p'(n+2) and MO(n) for four and three\n"
      "players on an 80x25 screen.\n"
      "\n"
      "On a terminal the report stays on the screen after the program ends.\n"
      "With standard input not a terminal, its bytes are the typed keys: for\n"
      "example  printf '0.3 0.2 0\\n1 9\\n' | vist\n"
      "With standard output not a terminal, the final screen is written there\n"
      "as 25 lines of UTF-8 text when the run ends.\n"
      "\n"
      "Ctrl+C ends the run. The exit status is 0.\n"
      "\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n",
      usage);
}

int run_front_ends() {
  // A reader that goes away early (`vist | head -3`) makes the last write
  // fail instead of ending the process with the terminal still raw.
  std::signal(SIGPIPE, SIG_IGN);
  const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
  const bool screen_to_terminal = isatty(STDOUT_FILENO) == 1;
  // The locale's character set matters only to a terminal; the text dump
  // is always UTF-8, so a run over pipes skips loading the locale.
  std::optional<vist::GlyphTable> glyphs;
  if (keys_from_terminal || screen_to_terminal) {
    std::setlocale(LC_CTYPE, "");
    glyphs.emplace(nl_langinfo(CODESET));
  }

  vist::Screen screen;
  vist::SignalWatch signals;

  // Declared before the display, so that on every way out the display is
  // finished first and the input settings come back after it.
  std::optional<vist::RawInput> raw_input;
  if (keys_from_terminal) {
    raw_input.emplace(STDIN_FILENO);
    signals.add(*raw_input);
  }
  std::optional<vist::TerminalDisplay> display;
  if (screen_to_terminal) {
    display.emplace(STDOUT_FILENO, screen, *glyphs);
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
  std::unique_ptr<vist::KeySource> keys;
  if (keys_from_terminal)
    keys = std::make_unique<vist::TtyKeys>(STDIN_FILENO, *raw_input, glyphs->utf8(), signals,
                                           before_wait);
  else
    keys = std::make_unique<vist::PipeKeys>(STDIN_FILENO, &signals, before_wait);

  vist::PosixFileOpener files;
  try {
    vist::run(screen, *keys, files);
  } catch (...) {
    // run() ends every run of the program itself; anything else (memory
    // running out) still leaves the screen as it stands.
  }

  if (display) display->finish();
  else vist::write_all(STDOUT_FILENO, vist::screen_dump(screen));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_help();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vist %s\n", VIST_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  return run_front_ends();
}
