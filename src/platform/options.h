// The command line: what a start of vist is asked to do. Shared by every
// front end; parsing never touches the operating system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vist {

struct Options {
  enum class Action { run, help, version, bad_usage };
  Action action = Action::run;
  // For bad_usage: what is wrong, in words ("unrecognised option '--x'").
  std::string problem;
};

Options parse_options(const std::vector<std::string_view>& arguments);

// The one-line usage, the whole help text and the version line, each
// ending in a line feed.
std::string usage_text();
std::string help_text();
std::string version_text();

}  // namespace vist
