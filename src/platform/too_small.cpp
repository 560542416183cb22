/*
 * Builds the one-line notice, naming columns before rows, and cuts it to fit.
 */
#include "platform/too_small.h"

namespace vist {

std::string too_small_message(TerminalSize size, int width) {
  std::string message = "vist needs a terminal of 80x25; this one is " + std::to_string(size.cols) +
                        "x" + std::to_string(size.rows) + ". Enlarge it or press Ctrl+C.";
  // One column stays free: at width 40, 39 characters remain.
  if (width > 1 && message.size() >= static_cast<std::size_t>(width))
    message.resize(static_cast<std::size_t>(width - 1));
  return message;
}

}  // namespace vist
