/*
 * Checks the 80 by 25 text screen through its own calls, comparing characters, colour attributes
 * and the cursor. Plain tests start from a fresh Screen; the ScrollTest cases start from one with
 * a label in each row, so that moved rows can be told apart. The rule behind most of the scrolling
 * cases is that rows 1 to 24 scroll while row 25 stays put, and that filling column 80 moves the
 * cursor on at once.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/errors.h"

namespace vist {
namespace {

constexpr std::uint8_t light_green_on_black = 0x0A;

// The error number a call raises, or 0 when it raises none.
template <typename F>
int error_of(F&& call) {
  // Only RuntimeError is turned into a number; another exception passes through and fails the
  // test.
  try {
    call();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// n characters that differ from their neighbours, so a shifted write shows.
std::string pattern(int n) {
  // The letters repeat every 26, and 80 is no multiple of 26, so a wrapped row starts with C where
  // the row above starts with A.
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// Compares colour as well as character, so a space in the wrong attribute does not count as blank.
bool row_is_blank(const Screen& screen, int row, std::uint8_t attr) {
  for (int col = 1; col <= Screen::cols; ++col)
    if (!(screen.cell(row, col) == Cell{' ', attr})) return false;
  return true;
}

TEST(ScreenTest, StartsBlankGreyOnBlackWithHiddenCursorAtHome) {
  Screen screen;
  EXPECT_EQ(screen.text_attribute(), 7);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_col(), 1);
  EXPECT_FALSE(screen.cursor_visible());
  for (int row = 1; row <= Screen::rows; ++row) EXPECT_TRUE(row_is_blank(screen, row, 7)) << row;
}

TEST(ScreenTest, ClearScreenBlanksEveryCellInTheCurrentColours) {
  Screen screen;
  // Row 25 lies outside the scrolling region, so it gets text too, to show that clearing reaches
  // it.
  screen.move_cursor(25, 1);
  screen.write_text("bottom row");
  screen.move_cursor(12, 40);
  screen.write_text("middle");
  screen.set_colour(10, 8);
  screen.clear_screen();
  for (int row = 1; row <= Screen::rows; ++row)
    EXPECT_TRUE(row_is_blank(screen, row, light_green_on_black)) << row;
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_col(), 1);
  EXPECT_EQ(screen.text_attribute(), light_green_on_black);
}

TEST(ScreenTest, SetColourGivesTheAttribute) {
  struct Case {
    std::int16_t foreground, background;
    std::uint8_t attr;
  };
  // The low four bits hold the foreground, the next three the background without its 8, and the
  // top bit is set for foregrounds from 16 up. So 15 on 12 gives 0x4F, as 12 less 8 is 4, and 31
  // on 15 gives 0xFF.
  const Case cases[] = {
      {10, 8, 0x0A},  // background 8 has no bit of its own: black
      {11, 8, 0x0B},  {14, 8, 0x0E}, {7, 0, 0x07},
      {30, 0, 0x8E},  // 30 is yellow (14) blinking
      {16, 0, 0x80},  {31, 15, 0xFF}, {0, 7, 0x70}, {15, 12, 0x4F},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.set_colour(c.foreground, c.background);
    EXPECT_EQ(screen.text_attribute(), c.attr) << c.foreground << ", " << c.background;
  }
}

TEST(ScreenTest, SetColourOutOfRangeRaisesErrorFive) {
  struct Case {
    std::int16_t foreground, background;
    std::uint8_t attr_after;  // starting from light cyan on blue, 0x1B
  };
  // The foreground is checked and stored before the background is looked at. With 10, 16 the error
  // comes after the 10 is in, which leaves 0x1A: the new foreground on the old blue. With 30, -1
  // the blink bit is kept as well: 0x9E.
  const Case cases[] = {
      {32, 8, 0x1B},   // nothing changes
      {-1, 0, 0x1B},   // negative is a large unsigned number
      {10, 16, 0x1A},  // the foreground is already taken
      {30, -1, 0x9E},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.set_colour(11, 1);
    EXPECT_EQ(error_of([&] { screen.set_colour(c.foreground, c.background); }),
              error::illegal_function_call)
        << c.foreground << ", " << c.background;
    EXPECT_EQ(screen.text_attribute(), c.attr_after) << c.foreground << ", " << c.background;
  }
}

// A cell keeps the attribute it was written with; a later set_colour affects only later writes.
TEST(ScreenTest, SetColourLeavesWrittenCellsAlone) {
  Screen screen;
  screen.set_colour(11, 8);
  screen.write_text("ab");
  screen.set_colour(14, 8);
  screen.put_char('c');
  EXPECT_EQ(screen.cell(1, 1), (Cell{'a', 0x0B}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'b', 0x0B}));
  EXPECT_EQ(screen.cell(1, 3), (Cell{'c', 0x0E}));
}

TEST(ScreenTest, MoveCursorChecksRowAndColumn) {
  struct Case {
    std::int16_t row, col;
    bool ok;
  };
  const Case cases[] = {
      {0, 1, false},  {26, 1, false}, {1, 0, false}, {1, 81, false},
      {-1, 1, false}, {1, -1, false}, {25, 80, true}, {1, 1, true}, {24, 40, true},
  };
  for (const auto& c : cases) {
    Screen screen;
    // Starting away from home shows that a refused move changes neither coordinate: 1, 81 leaves
    // the cursor at row 3, column 7, though its row was valid.
    screen.move_cursor(3, 7);
    const int err = error_of([&] { screen.move_cursor(c.row, c.col); });
    EXPECT_EQ(err, c.ok ? 0 : error::illegal_function_call) << c.row << ", " << c.col;
    EXPECT_EQ(screen.cursor_row(), c.ok ? c.row : 3) << c.row << ", " << c.col;
    EXPECT_EQ(screen.cursor_col(), c.ok ? c.col : 7) << c.row << ", " << c.col;
    EXPECT_FALSE(screen.cursor_visible());
  }
}

// Where a text of a given length lands: the fit rule, then wrapping.
TEST(ScreenTest, WriteTextFitsWrapsAndMovesTheCursor) {
  struct Case {
    const char* what;
    std::int16_t row, col;
    int length;
    int first_row, first_col;  // where its first character goes
    int end_row, end_col;      // the cursor afterwards
  };
  // A text longer than the rest of the row starts on the next row, even when the cursor is already
  // in column 1. From row 5, column 1, 100 characters therefore start on row 6, fill its 80
  // columns and put 20 on row 7, leaving the cursor at column 21.
  const Case cases[] = {
      {"fits", 2, 1, 68, 2, 1, 2, 69},
      {"fills to column 80", 2, 70, 11, 2, 70, 3, 1},
      {"one too many", 2, 70, 12, 3, 1, 3, 13},
      {"a whole row", 4, 1, 80, 4, 1, 5, 1},
      {"longer than a row", 5, 1, 100, 6, 1, 7, 21},
      {"longer than a row, mid-row", 5, 30, 81, 6, 1, 7, 2},
      {"single at column 80", 9, 80, 1, 9, 80, 10, 1},
      {"two at column 80", 9, 80, 2, 10, 1, 10, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.set_colour(14, 8);
    screen.move_cursor(c.row, c.col);
    const std::string text = pattern(c.length);
    screen.write_text(text);
    EXPECT_EQ(screen.cursor_row(), c.end_row);
    EXPECT_EQ(screen.cursor_col(), c.end_col);

    // The text lies in reading order from its first cell; every other cell
    // is as it was.
    std::vector<Cell> expected(Screen::rows * Screen::cols, Cell{});
    // Flat index from 0 in reading order: row 3, column 1 is 2 * 80 + 0 = 160.
    const auto first = static_cast<std::size_t>((c.first_row - 1) * Screen::cols + c.first_col - 1);
    for (std::size_t i = 0; i < text.size(); ++i)
      expected[first + i] = Cell{static_cast<std::uint8_t>(text[i]), 0x0E};
    // Goes through all 2000 cells so that stray writes show too; ASSERT stops at the first
    // difference instead of reporting each shifted cell.
    for (int row = 1; row <= Screen::rows; ++row)
      for (int col = 1; col <= Screen::cols; ++col)
        ASSERT_EQ(screen.cell(row, col), expected[static_cast<std::size_t>((row - 1) * 80 + col - 1)])
            << "row " << row << ", column " << col;
  }
}

TEST(ScreenTest, EmptyTextWritesAndMovesNothing) {
  Screen screen;
  // At this position a single written character would scroll the screen, so even a small slip
  // would show.
  screen.move_cursor(24, 80);
  screen.write_text("");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_col(), 80);
  EXPECT_EQ(screen.text_lines(), std::vector<std::string>(25));
}

// A screen whose rows each carry their number, to see where rows go.
class ScrollTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int row = 1; row <= Screen::rows; ++row) {
      screen_.move_cursor(static_cast<std::int16_t>(row), 1);
      // The colour differs from row to row along with the label, so a scroll that moved characters
      // without their attributes would be caught. Row 16 gets 0 and row 25 gets 9.
      screen_.set_colour(static_cast<std::int16_t>(row % 16), 0);
      screen_.write_text("row " + std::to_string(row));
    }
    // No label has this attribute, 0x4B, so a blank row in it can only have come from a scroll
    // after the set-up.
    screen_.set_colour(11, 4);
  }

  static std::string label(int row) { return "row " + std::to_string(row); }

  // Rows 2 to 24 moved up, a blank row 24 in the current colours and
  // row 25 untouched.
  void expect_scrolled_once() {
    const auto lines = screen_.text_lines();
    // Row 1's label is gone, and each row up to 23 now holds the text and colour of the row below
    // it.
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)], label(row + 1));
      EXPECT_EQ(screen_.cell(row, 1).attr, (row + 1) % 16) << row;
    }
    EXPECT_TRUE(row_is_blank(screen_, 24, 0x4B));
    EXPECT_EQ(lines[24], label(25));
    EXPECT_EQ(screen_.cell(25, 1).attr, 25 % 16);
  }

  Screen screen_;
};

TEST_F(ScrollTest, EndLineInsideTheRegionGoesDownWithoutScrolling) {
  screen_.move_cursor(23, 17);
  screen_.end_line();
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 1);
  // Row 1 still has its own label, so nothing scrolled.
  EXPECT_EQ(screen_.text_lines()[0], label(1));
}

TEST_F(ScrollTest, EndLineOnRow24Scrolls) {
  screen_.move_cursor(24, 30);
  screen_.end_line();
  expect_scrolled_once();
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 1);
}

TEST_F(ScrollTest, EndLineOnRow25GoesToRow24AndScrolls) {
  // Leaving row 25 puts the cursor back inside the region and still costs a scroll, so the outcome
  // matches that of row 24.
  screen_.move_cursor(25, 30);
  screen_.end_line();
  expect_scrolled_once();
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 1);
}

TEST_F(ScrollTest, CharacterIntoColumn80OfRow24ScrollsAtOnce) {
  screen_.move_cursor(24, 80);
  screen_.put_char('#');
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 1);
  // The character was written on row 24 and went up with its row, hence row 23 here.
  EXPECT_EQ(screen_.cell(23, 80), (Cell{'#', 0x4B}));
  EXPECT_TRUE(row_is_blank(screen_, 24, 0x4B));
  EXPECT_EQ(screen_.text_lines()[0], label(2));
}

TEST_F(ScrollTest, CharacterIntoColumn80OfRow25StaysThere) {
  screen_.move_cursor(25, 80);
  screen_.put_char('#');
  // Row 25 takes no part in the scroll, so the character stays where it was put, while row 1 shows
  // that the rows above did move.
  EXPECT_EQ(screen_.cell(25, 80), (Cell{'#', 0x4B}));
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 1);
  EXPECT_EQ(screen_.text_lines()[0], label(2));
}

TEST_F(ScrollTest, LongTextAtTheBottomWrapsByScrolling) {
  screen_.move_cursor(24, 1);
  // Two scrolls: one for the new row, one when its column 80 is filled. The label of row 24 ends
  // on row 22, the first 80 characters on row 23 and the other 20 on row 24.
  screen_.write_text(pattern(100));  // too long: a new row first, then wraps
  const auto lines = screen_.text_lines();
  EXPECT_EQ(lines[21], label(24));
  EXPECT_EQ(lines[22], pattern(80));
  EXPECT_EQ(lines[23], pattern(100).substr(80));
  EXPECT_EQ(lines[24], label(25));
  EXPECT_EQ(screen_.cursor_row(), 24);
  EXPECT_EQ(screen_.cursor_col(), 21);
}

TEST(ScreenTest, CursorBackStepsOverRowStarts) {
  struct Case {
    std::int16_t row, col;
    int end_row, end_col;
  };
  // From column 1 the cursor goes to column 80 of the row above, also from row 25 into the
  // scrolling region; at row 1, column 1 it has nowhere to go and stays.
  const Case cases[] = {
      {3, 1, 2, 80}, {1, 1, 1, 1}, {3, 5, 3, 4}, {25, 1, 24, 80}, {1, 80, 1, 79},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.move_cursor(c.row, c.col);
    screen.cursor_back();
    EXPECT_EQ(screen.cursor_row(), c.end_row) << c.row << ", " << c.col;
    EXPECT_EQ(screen.cursor_col(), c.end_col) << c.row << ", " << c.col;
  }
}

TEST(ScreenTest, ShowAndHideCursorOnlyChangeVisibility) {
  Screen screen;
  screen.move_cursor(5, 6);
  screen.show_cursor();
  EXPECT_TRUE(screen.cursor_visible());
  screen.put_char('x');
  screen.clear_screen();
  EXPECT_TRUE(screen.cursor_visible());
  screen.hide_cursor();
  EXPECT_FALSE(screen.cursor_visible());
  // The home position comes from clear_screen; hiding the cursor does not move it.
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(ScreenTest, ReadBackDecodesCodePage866) {
  Screen screen;
  screen.move_cursor(2, 3);
  screen.write_text("\xA2\xA8\xE1\xE2 K");  // "вист K"
  screen.move_cursor(25, 79);  // column 80 would scroll
  screen.put_char(0xFC);       // "№"
  const auto lines = screen.text_lines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  вист K");
  // text_lines drops the blanks at the end of a row but keeps those before the text.
  EXPECT_EQ(lines[24], std::string(78, ' ') + "№");
  const std::string row2 = screen.row_text(2);
  // row_text keeps the full width: 8 characters and 72 blanks make 80 columns, though the string
  // has more bytes, as each Cyrillic letter takes two in UTF-8.
  EXPECT_EQ(row2, "  вист K" + std::string(72, ' '));
}

}  // namespace
}  // namespace vist
