// The end of a run, the same in every front end that has standard output
// and error: what goes to standard output, then the words on standard error.
#pragma once

#include "console/screen.h"
#include "driver/program.h"
#include "frontend/options.h"

namespace vist {

// With --json the figures (below the screen when that was drawn on standard
// output), else the screen's text unless it was drawn there; then the
// explanation of a run-time error. `outcome` is null when the run failed in
// a way of its own (memory ran out): then there are no figures to tell.
// Writes through front_end::write_output and write_error; gives 1 when the
// output could not be written (or had no figures), else 0.
int end_of_run(const Options& options, const RunOutcome* outcome, const Screen& screen,
               bool screen_on_stdout);

}  // namespace vist
