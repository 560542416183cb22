/*
 * Joins the screen's text lines into one string, ending each with a line feed.
 */
#include "frontend/screen_dump.h"

namespace vist {

std::string screen_dump(const Screen& screen) {
  std::string text;
  for (const std::string& line : screen.text_lines()) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace vist
