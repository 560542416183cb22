// The end of a run, the same in every front end: what came of the call of
// the run, then, where there are standard output and error, what goes to
// standard output and the words on standard error.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/screen.h"
#include "driver/program.h"
#include "frontend/options.h"

namespace vist {

// The exit status of a fault of the program itself (sysexits' EX_SOFTWARE).
inline constexpr int internal_error_status = 70;

// What came of a front end's call of the run. run() ends every run of the
// program by its own rules, so what it throws is either memory running
// out, which the system knows as its run-time error 7, or a fault of the
// program: an internal error, never taken for a run that ended.
struct RunResult {
  std::optional<RunOutcome> outcome;  // empty for an internal error
  std::string internal_error;         // then: what it was, in words
};

// Calls `run` (the front end's call of vist::run on `screen`), catching
// only what the system defines: std::bad_alloc ends the run as run-time
// error 7, reported on the screen like any other (at place 0: nothing
// says where); anything else is an internal error.
RunResult guarded_run(Screen& screen, const std::function<RunOutcome()>& run);

// "internal error: " and what it was, terminal-safe.
std::string internal_error_words(const RunResult& result);

// With --json the figures (below the screen when that was drawn on standard
// output), else the screen's text unless it was drawn there; then the
// explanation of a run-time error. Writes through front_end::write_output
// and write_error; gives 1 when the output could not be written, else 0.
// After an internal error only its words, and internal_error_status.
int end_of_run(const Options& options, const RunResult& result, const Screen& screen,
               bool screen_on_stdout);

}  // namespace vist
