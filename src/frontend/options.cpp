#include "frontend/options.h"

#include <utility>

#ifndef VIST_VERSION
#define VIST_VERSION "unknown"
#endif

namespace vist {

Options parse_options(const std::vector<std::string_view>& arguments) {
  Options options;
  const auto refuse = [&options](std::string problem) {
    options.action = Options::Action::bad_usage;
    options.problem = std::move(problem);
    return options;
  };
  for (auto next = arguments.begin(); next != arguments.end(); ++next) {
    const std::string_view arg = *next;
    if (arg == "-h" || arg == "--help") {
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
    if (arg == "--tables" || arg.starts_with("--tables=")) {
      std::string_view folder;
      if (arg == "--tables") {
        if (++next == arguments.end()) return refuse("option '--tables' needs a folder");
        folder = *next;
      } else {
        folder = arg.substr(arg.find('=') + 1);
      }
      if (folder.empty()) return refuse("option '--tables' needs a folder, not an empty name");
      options.tables = folder;
      continue;
    }
    if (arg.starts_with("-") && arg.size() > 1) return refuse("unrecognised option '" + std::string(arg) + "'");
    return refuse("unexpected argument '" + std::string(arg) + "'");
  }
  return options;
}

std::string tables_folder(const Options& options, const char* environment_value) {
  if (!options.tables.empty()) return options.tables;
  if (environment_value != nullptr) return environment_value;
  return {};
}

std::string usage_text() { return "usage: vist [--json] [--tables DIR] [--help | --version]\n"; }

std::string help_text() {
  return usage_text() +
         "\n"
         "Whist calculator for Preferans. Asks for p(n), p(n+2) and KKK, then for the\n"
         "scoring system (1, 2 or 3) and the contract, reads the two table files of\n"
         "that system (3S4.DAT 3S3.DAT, 3R4.DAT 3R3.DAT or 3SN4.DAT 3SN3.DAT) and\n"
         "shows Kvist, p'(n+2) and MO(n) for four and three players on an 80x25\n"
         "screen.\n"
         "\n"
         "On a terminal the report stays on the screen after the program ends.\n"
         "With standard input not a terminal, its bytes are the typed keys: for\n"
         "example  printf '0.3 0.2 0\\n1 9\\n' | vist\n"
         "With standard output not a terminal, the final screen is written there\n"
         "as 25 lines of UTF-8 text when the run ends (the dialogue is still shown\n"
         "on the terminal the keys come from).\n"
         "NO_COLOR set: no colours, the entered contract in bold. TERM=dumb: the\n"
         "final screen as text only.\n"
         "\n"
         "Ctrl+C ends the run. Exit status: 0 however a run ends (a run-time error\n"
         "is shown on the screen and explained on standard error); 1 when the\n"
         "report, the help or the version cannot be written; 2 for a bad option; see\n"
         "vist(1) for more.\n"
         "\n"
         "  --json          when the run ends, write every figure of both passes as\n"
         "                  one JSON document to standard output instead of the\n"
         "                  screen's text (on a terminal: below the screen)\n"
         "  --tables DIR    read the table files from DIR instead of the current\n"
         "                  folder (also --tables=DIR; the environment variable\n"
         "                  VIST_TABLES does the same, the option wins)\n"
         "  -h, --help      show this help and exit\n"
         "  --version       show the version and exit\n";
}

std::string version_text() { return std::string("vist ") + VIST_VERSION + "\n"; }

}  // namespace vist
