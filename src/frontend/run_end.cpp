/*
 * guarded_run turns whatever the run throws into a RunResult, and end_of_run turns that into
 * output and an exit status. An empty outcome is the sign of an internal error, which end_of_run
 * tests first, before it touches the outcome.
 */
#include "frontend/run_end.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "console/error_report.h"
#include "frontend/explanation.h"
#include "frontend/front_end.h"
#include "frontend/run_json.h"
#include "frontend/screen_dump.h"
#include "frontend/terminal_safe.h"
#include "support/arith.h"
#include "support/errors.h"

namespace vist {

RunResult guarded_run(Screen& screen, const std::function<RunOutcome()>& run) {
  RunResult result;
  try {
    result.outcome = run();
  } catch (const std::bad_alloc&) {
    // This handler must come before the one for std::exception, the base class of bad_alloc, which
    // would otherwise make an internal error of it.
    Arith arith;
    RunOutcome outcome;
    outcome.how = RunEnd::runtime_error;
    outcome.error_number = report_runtime_error(screen, arith, error::out_of_memory, 0);
    result.outcome = std::move(outcome);
  } catch (const std::exception& e) {
    result.internal_error = e.what();
  } catch (...) {
    result.internal_error = "an exception of unknown type";
  }
  return result;
}

std::string internal_error_words(const RunResult& result) {
  return "internal error: " + terminal_safe(result.internal_error);
}

int end_of_run(const Options& options, const RunResult& result, const Screen& screen,
               bool screen_on_stdout) {
  if (!result.outcome) {
    front_end::write_error("vist: " + internal_error_words(result) + "\n");
    return internal_error_status;
  }
  const RunOutcome& outcome = *result.outcome;
  int status = 0;
  std::string text;
  const char* what = "report";
  if (options.json) {
    text = run_json(outcome);
    what = "figures";
  } else if (!screen_on_stdout) {
    // When the screen is already on standard output and no JSON is wanted, text stays empty and
    // nothing is written.
    text = screen_dump(screen);
  }
  std::string reason;
  if (!text.empty() && !front_end::write_output(text, reason)) {
    if (!reason.empty())
      front_end::write_error(std::string("vist: cannot write the ") + what + ": " + reason + "\n");
    // The status is 1 even when no reason came back and so nothing was said.
    status = 1;
  }
  // A run-time error is explained even after a failed write, and leaves the status as it is.
  const std::string explanation = explain_outcome(outcome);
  if (!explanation.empty()) front_end::write_error("vist: " + explanation + "\n");
  return status;
}

}  // namespace vist
