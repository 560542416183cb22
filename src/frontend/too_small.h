// The message shown instead of the screen while the terminal (or console
// window) is smaller than 80x25.
#pragma once

#include <string>
#include <vector>

#include "frontend/screen_renderer.h"

namespace vist {

// The message for a terminal of `size`, as lines that fit it: none longer
// than size.cols, no more than size.rows of them. The longest wording that
// fits is chosen, wrapped at blanks (a word too long for a line broken
// across lines), so that both sizes stay readable down to one column.
std::vector<std::string> too_small_lines(TerminalSize size);

}  // namespace vist
