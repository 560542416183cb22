/*
 * Checks the plain-text copy of a screen: twenty-five newline-ended lines in UTF-8, without
 * trailing blanks or colours.
 */
#include "frontend/screen_dump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/cp866.h"

namespace vist {
namespace {

TEST(ScreenDump, IsTwentyFiveLinesWithoutTrailingBlanks) {
  Screen screen;
  screen.set_colour(14, 8);
  screen.clear_screen();
  EXPECT_EQ(screen_dump(screen), std::string(25, '\n'));

  screen.move_cursor(1, 1);
  screen.write_text(cp866::from_utf8("ВВЕДИТЕ p(n) "));
  screen.move_cursor(25, 70);
  screen.write_text("abc");
  const std::string dump = screen_dump(screen);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "ВВЕДИТЕ p(n)");
  // Text from column 70 has 69 blanks before it; with three letters and the newline that makes 73
  // bytes.
  EXPECT_EQ(dump.substr(dump.size() - 73), std::string(69, ' ') + "abc\n");
}

}  // namespace
}  // namespace vist
