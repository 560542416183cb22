/*
 * Takes a sweep from its command line to a prepared Sweep: options are parsed, help and bad usage
 * are dealt with at once, then the plan is made and the tables are opened. Failures go to the
 * error output and into the status: 2 for bad usage or a bad plan, 1 for a failed write or
 * preparation.
 */
#include "frontend/sweep_command.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "frontend/front_end.h"
#include "frontend/options.h"

namespace vist {

SweepStart start_sweep(const std::vector<std::string_view>& arguments,
                       const std::function<std::unique_ptr<FileOpener>(const std::string&)>& open_folder) {
  SweepStart start;
  start.options = parse_sweep_options(arguments);
  switch (start.options.action) {
    case SweepOptions::Action::help: {
      std::string reason;
      // A failed write with no reason given prints nothing but still sets status 1.
      if (front_end::write_output(sweep_help_text(), reason)) return start;
      if (!reason.empty()) front_end::write_error("vist sweep: cannot write the help: " + reason + "\n");
      start.status = 1;
      return start;
    }
    case SweepOptions::Action::bad_usage:
      front_end::write_error("vist sweep: " + start.options.problem + "\n" + sweep_usage_text() +
                             "Try 'vist sweep --help' for more information.\n");
      start.status = 2;
      return start;
    case SweepOptions::Action::sweep: break;
  }
  std::string problem;
  std::optional<SweepPlan> plan = plan_sweep(start.options, problem);
  if (!plan) {
    front_end::write_error("vist sweep: " + problem + "\nTry 'vist sweep --help' for more information.\n");
    start.status = 2;
    return start;
  }

  Options run_options;
  run_options.tables = start.options.tables;
  const std::string folder = tables_folder(run_options, std::getenv("VIST_TABLES"));
  const std::unique_ptr<FileOpener> opener = open_folder(folder);
  // The opener is destroyed when this function returns, so the prepared Sweep must not keep a
  // reference to it.
  start.sweep = Sweep::prepare(std::move(*plan), *opener, {folder}, problem);
  if (!start.sweep) {
    front_end::write_error("vist sweep: " + problem + "\n");
    start.status = 1;
  }
  return start;
}

}  // namespace vist
