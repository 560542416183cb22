/*
 * Picks and wraps the message for a terminal that is too small. The wordings run from the fullest
 * to the bare sizes; each is wrapped to the width, and the first with few enough lines is
 * returned.
 */
#include "frontend/too_small.h"

#include <algorithm>
#include <cstddef>

namespace vist {
namespace {

// Greedy wrapping at blanks to `width` columns (ASCII only).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    // For the last word find returns npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // Needs a width of at least 1, or erase would remove nothing and the loop never end. The
    // remainder starts the next line.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> too_small_lines(TerminalSize size) {
  const std::string needed = std::to_string(Screen::cols) + "x" + std::to_string(Screen::rows);
  const std::string current = std::to_string(size.cols) + "x" + std::to_string(size.rows);
  const std::string wordings[] = {
      "vist needs a terminal of " + needed + "; this one is " + current +
          ". Enlarge it or press Ctrl+C.",
      "vist needs " + needed + "; this is " + current + ". Enlarge it or press Ctrl+C.",
      "vist needs " + needed + "; this is " + current + ".",
      "needs " + needed + ", is " + current,
      needed + " " + current,
  };
  // A size of 0 or less counts as 1, which also keeps a negative one from becoming huge as
  // unsigned.
  const auto width = static_cast<std::size_t>(std::max(size.cols, 1));
  const auto rows = static_cast<std::size_t>(std::max(size.rows, 1));
  std::vector<std::string> lines;
  for (const std::string& wording : wordings) {
    lines = wrapped(wording, width);
    if (lines.size() <= rows) return lines;
  }
  lines.resize(rows);  // not even the two sizes fit: as much of them as does
  return lines;
}

}  // namespace vist
