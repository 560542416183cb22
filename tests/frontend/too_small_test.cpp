/*
 * Checks the message for a terminal smaller than 80x25. The first test compares exact lines for
 * chosen sizes, from the full wording down to the two bare sizes. The second checks limits over a
 * grid of sizes down to a single cell, where the wording may vary but must fit.
 */
#include "frontend/too_small.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vist {
namespace {

// Nothing is put between the lines, so a size broken over several lines of a narrow terminal can
// still be found whole.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

TEST(TooSmall, TheLongestWordingThatFitsIsWrappedAtBlanks) {
  using Lines = std::vector<std::string>;
  // The size takes rows first, the text names columns first: {24, 79} reads 79x24.
  struct {
    TerminalSize size;
    Lines lines;
  } const cases[] = {
      {{24, 79}, {"vist needs a terminal of 80x25; this one is 79x24. Enlarge it or press Ctrl+C."}},
      {{10, 40},
       {"vist needs a terminal of 80x25; this one", "is 40x10. Enlarge it or press Ctrl+C."}},
      {{2, 30}, {"vist needs 80x25; this is", "30x2."}},
      {{3, 30}, {"vist needs a terminal of", "80x25; this one is 30x3.", "Enlarge it or press Ctrl+C."}},
      {{1, 40}, {"vist needs 80x25; this is 40x1."}},
      {{3, 10}, {"needs", "80x25, is", "10x3"}},
      {{2, 5}, {"80x25", "5x2"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(too_small_lines(c.size), c.lines) << c.size.cols << "x" << c.size.rows;
}

// Down to one column: every line fits, no more lines than rows, and both
// sizes are there to read while there is room for them.
TEST(TooSmall, FitsEveryTerminal) {
  for (int cols : {1, 2, 3, 4, 7, 13, 30, 79}) {
    for (int rows : {1, 2, 5, 9, 24, 60}) {
      const std::vector<std::string> lines = too_small_lines(TerminalSize{rows, cols});
      const std::string where = std::to_string(cols) + "x" + std::to_string(rows);
      ASSERT_FALSE(lines.empty()) << where;
      EXPECT_LE(lines.size(), static_cast<std::size_t>(rows)) << where;
      for (const std::string& line : lines)
        EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
      // Beyond the two sizes, 4 cells are slack: 7x2 has 14 cells and needs 5 + 3 + 4 = 12, so
      // both must show; 2x5 has only 10 and is let off.
      if (static_cast<std::size_t>(cols * rows) >= 5 + where.size() + 4) {
        EXPECT_NE(joined(lines).find("80x25"), std::string::npos) << where;
        EXPECT_NE(joined(lines).find(where), std::string::npos) << where;
      }
    }
  }
  const std::vector<std::string> one_column = too_small_lines(TerminalSize{25, 1});
  EXPECT_EQ(joined(one_column), "needs80x25,is1x25");
}

}  // namespace
}  // namespace vist
