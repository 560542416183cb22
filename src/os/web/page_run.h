// One run in the page: the same run as on a terminal, with the page's keys
// and table files, its screen sent to the page's terminal component as it
// changes.
#pragma once

#include <string>

#include "console/screen.h"
#include "driver/program.h"

namespace vist {

// The whole run; the page hears of its end through vist_page_run_ended.
RunOutcome page_run();

// A run on `length` bytes typed ahead as over a pipe, nothing shown; its
// end told the same way.
RunOutcome page_answer(const char* typed, int length);

// The screen as the page gives it to scripts (window.vist.screenText()):
// the text the pipe front end prints, without its last line feed.
std::string page_text(const Screen& screen);

// "normal", "user_break", "input_ended" or "runtime_error"; the page is
// told "internal_error" for a fault of the program itself.
const char* run_end_name(RunEnd how);

}  // namespace vist
