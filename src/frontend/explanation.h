// The words a front end adds beside the screen when a run ends with a
// run-time error: the screen keeps its numbers only.
#pragma once

#include <string>

#include "driver/program.h"

namespace vist {

// "error 53 (file not found: 3S4.DAT) at pgm-ctr: 90", the file named when
// the failing statement worked on one, by its path when the opener gave one
// ("/home/me/tables/3S4.DAT"); "" for a run that did not end with an error.
std::string explain_outcome(const RunOutcome& outcome);

}  // namespace vist
