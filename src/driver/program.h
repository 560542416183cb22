// One whole run of vist: the dialogue, the two passes over the table files,
// the report, and the end of the run, however it comes.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/screen.h"
#include "support/input_files.h"

namespace vist {

enum class RunEnd {
  normal,         // the report is complete
  user_break,     // Ctrl+C
  input_ended,    // the keys ran out while an answer was awaited
  runtime_error,  // the error report stands on the screen
};

// How a run ended, for the words a front end may add beside the screen.
struct RunOutcome {
  RunEnd how = RunEnd::normal;
  // For runtime_error: the number and the place the report shows, and the
  // table file the failing statement was working on ("" for none).
  int error_number = 0;
  int error_place = 0;
  std::string error_file;
};

// Front ends choose the implementations; the run never asks where it is.
// Every way it ends closes all files and leaves the screen as drawn; the
// process's exit status is 0 whatever this returns.
RunOutcome run(Screen& screen, KeySource& keys, FileOpener& files);

}  // namespace vist
