// The words a front end adds beside the screen when a run ends with a
// run-time error: the screen keeps its numbers only. Names from outside
// (a folder, a file) are written terminal-safe (frontend/terminal_safe).
#pragma once

#include <string>
#include <string_view>

#include "driver/program.h"
#include "frontend/options.h"

namespace vist {

// "error 53 (file not found: /home/me/3S4.DAT) at pgm-ctr: 90", the file
// named when the failing statement worked on one, by its path when the
// opener gave one (where it was looked for: the tables folder, or the
// current one by its full name). "" for a run that did not end with an
// error.
std::string explain_outcome(const RunOutcome& outcome);

// After a run that found no table file in the current folder, which is
// where it looks when no folder is named: how to name one, in the words of
// the system's shell, and where the demo tables are (`demo_tables`, ""
// when unknown). Lines for standard error; "" for an outcome other than a
// file not found.
std::string missing_tables_hint(const RunOutcome& outcome, std::string_view demo_tables,
                                Os os = Os::posix);

}  // namespace vist
