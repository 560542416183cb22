// The command line: what a start of vist is asked to do. Shared by every
// front end; parsing never touches the operating system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vist {

// The systems whose command lines differ: Windows also takes `/?` for
// --help, as its own programs do, and its help speaks of its console, cmd
// and PowerShell where the other speaks of terminals and shells.
enum class Os { posix, windows };

struct Options {
  enum class Action { run, help, version, bad_usage };
  Action action = Action::run;
  // For bad_usage: what is wrong, in words ("unrecognised option '--x'"),
  // the argument in it terminal-safe.
  std::string problem;
  // --json: every figure as one JSON document on standard output when the
  // run ends, instead of the text of the screen.
  bool json = false;
  // --tables DIR (or --tables=DIR): where the table files are; "" when not
  // given. The last one given counts.
  std::string tables;
};

Options parse_options(const std::vector<std::string_view>& arguments, Os os = Os::posix);

// The folder of the table files: --tables, else the environment variable
// VIST_TABLES (`environment_value`, null when unset), else "" for the
// current folder. An empty VIST_TABLES counts as unset.
std::string tables_folder(const Options& options, const char* environment_value);

// The one-line usage, the whole help text (for `os`) and the version
// line, each ending in a line feed.
std::string usage_text();
std::string help_text(Os os = Os::posix);
std::string version_text();

}  // namespace vist
