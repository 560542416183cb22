// The message shown instead of the screen while the terminal (or console
// window) is smaller than 80x25.
#pragma once

#include <string>

#include "platform/screen_renderer.h"

namespace vist {

// The message for a terminal of `size`, at most `width` - 1 characters long.
std::string too_small_message(TerminalSize size, int width);

}  // namespace vist
