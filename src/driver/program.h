// One whole run of vist: the dialogue, the two passes over the table files,
// the report, and the end of the run, however it comes.
#pragma once

#include "console/keys.h"
#include "console/screen.h"
#include "support/input_files.h"

namespace vist {

enum class RunEnd {
  normal,         // the report is complete
  user_break,     // Ctrl+C, or the keys ran out
  runtime_error,  // the error report stands on the screen
};

// Front ends choose the implementations; the run never asks where it is.
// Every way it ends closes all files and leaves the screen as drawn; the
// process's exit status is 0 whatever this returns.
RunEnd run(Screen& screen, KeySource& keys, FileOpener& files);

}  // namespace vist
