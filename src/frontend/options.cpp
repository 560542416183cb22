/*
 * Turns the arguments into an Options value and builds the usage, help and version texts.
 * parse_options reads from left to right and stops at the first request for help or the version,
 * or at the first mistake; if it meets neither, the action stays run. tables_folder then weighs
 * the parsed folder against the environment's. The texts depend only on the system passed in and
 * the version set at build time.
 */
#include "frontend/options.h"

#include <utility>

#include "frontend/terminal_safe.h"

#ifndef VIST_VERSION
// Used when the build defines no version; a definition from outside must be a string, as
// version_text appends it.
#define VIST_VERSION "unknown"
#endif

namespace vist {

Options parse_options(const std::vector<std::string_view>& arguments, Os os) {
  Options options;
  // Works on the one options object by reference, so settings read before the mistake stay in what
  // is returned.
  const auto refuse = [&options](std::string problem) {
    options.action = Options::Action::bad_usage;
    options.problem = std::move(problem);
    return options;
  };
  for (auto next = arguments.begin(); next != arguments.end(); ++next) {
    const std::string_view arg = *next;
    // Nothing after this argument is looked at: "--help --bogus" gives the help, while "--bogus
    // --help" is refused.
    if (arg == "-h" || arg == "--help" || (os == Os::windows && arg == "/?")) {
      options.action = Options::Action::help;
      return options;
    }
    if (arg == "--version") {
      options.action = Options::Action::version;
      return options;
    }
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    // The '=' is part of the prefix, so a longer word such as "--tablesx" is not taken for this
    // option and is refused further down.
    if (arg == "--tables" || arg.starts_with("--tables=")) {
      std::string_view folder;
      if (arg == "--tables") {
        // The step moves onto the folder, and the loop's own step then passes it. The next
        // argument is taken whatever it looks like: "--tables --json" names a folder called
        // "--json".
        if (++next == arguments.end()) return refuse("option '--tables' needs a folder");
        folder = *next;
      } else {
        // Cut at the first '=', so a folder may hold one itself: "--tables=a=b" gives "a=b".
        folder = arg.substr(arg.find('=') + 1);
      }
      // An empty folder in Options means that none was given, so accepting one here would silently
      // hand the choice to the environment.
      if (folder.empty()) return refuse("option '--tables' needs a folder, not an empty name");
      options.tables = folder;
      continue;
    }
    // A lone "-" is no option and falls through to the unexpected arguments, as does "/?" on a
    // system other than Windows.
    if (arg.starts_with("-") && arg.size() > 1) return refuse("unrecognised option '" + terminal_safe(arg) + "'");
    return refuse("unexpected argument '" + terminal_safe(arg) + "'");
  }
  return options;
}

std::string tables_folder(const Options& options, const char* environment_value) {
  if (!options.tables.empty()) return options.tables;
  // An empty value needs no test of its own: it returns the same empty string as an unset one.
  if (environment_value != nullptr) return environment_value;
  return {};
}

std::string usage_text() { return "usage: vist [--json] [--tables DIR] [--help | --version]\n"; }

std::string help_text(Os os) {
  // The words that differ: Windows' console, shells and documents.
  const auto either = [os](std::string_view posix, std::string_view windows) {
    // Gives a std::string, not a view, so that the pieces of the help text can be joined with +.
    return std::string(os == Os::windows ? windows : posix);
  };
  // Neighbouring literals join before any + applies; each call of either therefore needs a + on
  // both sides. Lines are broken by hand, so a changed word may need its paragraph wrapped again
  // in both variants.
  return usage_text() +
         "\n"
         "Whist calculator for Preferans. Asks for p(n), p(n+2) and KKK, then for the\n"
         "scoring system (1, 2 or 3) and the contract, reads the two table files of\n"
         "that system (3S4.DAT 3S3.DAT, 3R4.DAT 3R3.DAT or 3SN4.DAT 3SN3.DAT) and\n"
         "shows Kvist, p'(n+2) and MO(n) for four and three players on an 80x25\n"
         "screen.\n"
         "\n" +
         either("On a terminal the report stays on the screen after the program ends.\n",
                "In a console window the report stays there after the program ends;\n"
                "started by a double-click, the window waits for a key before it closes.\n") +
         "With standard input " + either("not a terminal", "a pipe or a file") +
         ", its bytes are the typed keys: for\n" +
         either("example  printf '0.3 0.2 0\\n1 9\\n' | vist\n",
                "example  vist < keys.txt                in cmd, keys.txt a line an answer;\n"
                "         '0.3 0.2 0', '1 9' | .\\vist    in PowerShell.\n") +
         "With standard output " + either("not a terminal", "a pipe or a file") +
         ", the final screen is written there\n"
         "as 25 lines of UTF-8 text when the run ends (the dialogue is still shown\n" +
         either("on the terminal", "in the console") + " the keys come from).\n" +
         either("NO_COLOR set: no colours, the entered contract in bold. TERM=dumb: the\n"
                "final screen as text only.\n",
                "NO_COLOR set: the console's own colours only, the answers and the\n"
                "entered contract brighter.\n") +
         "\n" + either("Ctrl+C", "Ctrl+C or Ctrl+Break") +
         " ends the run.\n"
         "Exit status: 0 however a run ends (a run-time error is shown on the\n"
         "screen and explained on standard error); 1 when the report, the help or\n"
         "the version cannot be written; 2 for a bad option.\n"
         "\n"
         "  --json          when the run ends, write every figure of both passes as\n"
         "                  one JSON document to standard output instead of the\n"
         "                  screen's text (" +
         either("on a terminal", "in a console") +
         ": below the screen)\n"
         "  --tables DIR    read the table files from DIR instead of the current\n"
         "                  folder (also --tables=DIR; the environment variable\n"
         "                  VIST_TABLES does the same, the option wins)\n" +
         either("  -h, --help      show this help and exit\n",
                "  -h, --help, /?  show this help and exit\n") +
         "  --version       show the version and exit\n"
         "\n"
         "vist check [--json] [--tables DIR] reads the six table files as a run\n"
         "would and tells what it finds in each (see vist check --help).\n" +
         either("The manual page vist(1) tells more.\n",
                "README.txt, beside vist.exe in the release, tells more.\n");
}

// Starts from a std::string because two plain literals cannot be added with +.
std::string version_text() { return std::string("vist ") + VIST_VERSION + "\n"; }

}  // namespace vist
