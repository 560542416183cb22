// The final screen as text, for a standard output that is not a terminal:
// what every front end prints over pipes.
#pragma once

#include <string>

#include "console/screen.h"

namespace vist {

// The screen as exactly 25 lines of UTF-8, each without its trailing
// blanks and ended by a line feed.
std::string screen_dump(const Screen& screen);

}  // namespace vist
