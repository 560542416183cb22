// vist: the whist calculator. Reads the command line and hands the run to
// the front ends of the platform it was built for.
#include <string>
#include <string_view>
#include <vector>

#include "frontend/check_command.h"
#include "frontend/front_end.h"
#include "frontend/options.h"

namespace {

// --help and --version: the text, or a word on standard error and status 1
// when it cannot be written.
int print(const std::string& text, std::string_view what) {
  std::string reason;
  if (vist::front_end::write_output(text, reason)) return 0;
  if (!reason.empty())
    vist::front_end::write_error("vist: cannot write the " + std::string(what) + ": " + reason + "\n");
  return 1;
}

// `vist check [--json] [--tables DIR]`: the options of a run, its own help.
int check(const std::vector<std::string_view>& arguments) {
  const vist::Options options = vist::parse_options(arguments, vist::front_end::os);
  switch (options.action) {
    case vist::Options::Action::help: return print(vist::check_help_text(), "help");
    case vist::Options::Action::version: return print(vist::version_text(), "version");
    case vist::Options::Action::bad_usage:
      vist::front_end::write_error("vist check: " + options.problem + "\n" +
                                   vist::check_usage_text() +
                                   "Try 'vist check --help' for more information.\n");
      return 2;
    case vist::Options::Action::run: break;
  }
  return vist::front_end::check(options);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // `vist sweep ...`: many runs without the dialogue.
  if (!arguments.empty() && arguments[0] == "sweep")
    return vist::front_end::sweep({arguments.begin() + 1, arguments.end()});
  if (!arguments.empty() && arguments.front() == "check")
    return check({arguments.begin() + 1, arguments.end()});
  const vist::Options options = vist::parse_options(arguments, vist::front_end::os);
  switch (options.action) {
    case vist::Options::Action::help: return print(vist::help_text(vist::front_end::os), "help");
    case vist::Options::Action::version: return print(vist::version_text(), "version");
    case vist::Options::Action::bad_usage:
      vist::front_end::write_error("vist: " + options.problem + "\n" + vist::usage_text() +
                                   "Try 'vist --help' for more information.\n");
      return 2;
    case vist::Options::Action::run: break;
  }
  return vist::front_end::run(options);
}
