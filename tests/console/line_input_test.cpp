/*
 * Checks typed input from key to number: scripted keys go in, read_input_line echoes them on a
 * Screen and keeps the line, and next_input_number then takes the values off it one by one. The
 * keys must be queued before the read, since a script that runs out ends it with UserBreak.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_keys.h"
#include "support/ext_testing.h"

namespace vist {
namespace {

using testing::ratio;
using testing::ScriptedKeys;

class LineInputTest : public ::testing::Test {
 protected:
  void read_line() { line.read_input_line("", false, true); }

  // Each call takes the next value off the line, so a second call goes on where the first stopped.
  std::vector<Ext> values(int count) {
    std::vector<Ext> taken;
    for (int i = 0; i < count; ++i) taken.push_back(line.next_input_number());
    return taken;
  }

  Screen screen;
  ScriptedKeys keys;
  // Declared after screen and keys because it is built from both, and members are initialised in
  // declaration order.
  LineInput line{screen, keys};
};

TEST_F(LineInputTest, ValuesTakenFromTypedLines) {
  struct Case {
    const char* typed;
    std::vector<Ext> expected;
  };
  // A comma with spaces round it separates once, but two commas enclose an empty value, which
  // reads as 0. A comma is no decimal sign: "0,3 0,2 0,1" starts 0, 3, 0. A second point starts a
  // new number, so "1.5.5" gives 1.5 and 0.5, while after text that is no number the remaining
  // values here are 0.
  const Case cases[] = {
      {"0.3 0.2 0.1", {ratio(3, 10), ratio(2, 10), ratio(1, 10)}},
      {"0.3,0.2,0.1", {ratio(3, 10), ratio(2, 10), ratio(1, 10)}},
      {"0.3 , 0.2 ,0.1", {ratio(3, 10), ratio(2, 10), ratio(1, 10)}},
      {"", {0, 0, 0}},
      {"0.3", {ratio(3, 10), 0, 0}},
      {"0.3 0.2 0.1 0.5", {ratio(3, 10), ratio(2, 10), ratio(1, 10)}},
      {"0,3 0,2 0,1", {0, 3, 0}},
      {"1,,7", {1, 0, 7}},
      {",5", {0, 5, 0}},
      {"x 1 2", {0, 0, 0}},
      {"1 x 2", {1, 0, 0}},
      {"1.5.5", {1.5, 0.5, 0}},
      {"5-3", {5, -3, 0}},
      {".5 -.25 1E-2", {0.5, -0.25, ratio(1, 100)}},
      {"1e3 2D1 &H1F", {1000, 20, 31}},
      {"1E 2 3", {0, 0, 0}},
      {"1.5! 2", {1.5, 0, 0}},
  };
  // All cases share one LineInput, so a value left unread, such as the 0.5 of the four-number
  // line, must not turn up in the next case.
  for (const Case& c : cases) {
    keys.type(c.typed).enter();
    read_line();
    EXPECT_EQ(line.input_line(), c.typed);
    const std::vector<Ext> got = values(3);
    for (std::size_t i = 0; i < 3; ++i) {
      // Compared after the caller's rounding to single, as the driver stores them.
      Arith arith;
      EXPECT_EQ(arith.store(got[i]).value(), arith.store(c.expected[i]).value())
          << "'" << c.typed << "' value " << i + 1;
    }
  }
}

TEST_F(LineInputTest, ValuesAfterTheLineIsUsedUpAreZero) {
  keys.type("7").enter();
  read_line();
  EXPECT_EQ(line.next_input_number(), 7);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.next_input_number(), 0);
}

TEST_F(LineInputTest, EchoesInTheCurrentColoursAndEndsTheLine) {
  screen.set_colour(11, 8);
  screen.move_cursor(1, 28);
  keys.type("0.3 0.2").enter();
  read_line();
  // Columns count from 1 and string offsets from 0, so column 28 is offset 27.
  EXPECT_EQ(screen.row_text(1).substr(27, 7), "0.3 0.2");
  EXPECT_EQ(screen.cell(1, 28).attr, 0x0B);
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_col(), 1);
  EXPECT_FALSE(screen.cursor_visible());
}

TEST_F(LineInputTest, CursorIsShownOnlyWhileTyping) {
  // Notes the cursor's visibility at each wait, then lets the scripted keys answer as usual.
  struct Probe : ScriptedKeys {
    explicit Probe(Screen& s) : screen(s) {}
    Key wait_key() override {
      visible_at_waits.push_back(screen.cursor_visible());
      return ScriptedKeys::wait_key();
    }
    Screen& screen;
    std::vector<bool> visible_at_waits;
  } probe(screen);
  LineInput probed(screen, probe);
  probe.type("12").enter();
  EXPECT_FALSE(screen.cursor_visible());
  probed.read_input_line("", false, true);
  // Three waits: one each for "1", "2" and Enter.
  EXPECT_EQ(probe.visible_at_waits, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(screen.cursor_visible());
}

TEST_F(LineInputTest, BackspaceLeftAndEscEraseOnScreenAndInTheLine) {
  screen.move_cursor(5, 10);
  // Left erases just as backspace does. The line goes 123, 12, 124, 12, 1256, then empty at Esc,
  // then 9; the last key before Enter adds nothing.
  keys.type("123").press(KeyKind::backspace).type("4").press(KeyKind::left);
  keys.type("56").press(KeyKind::escape).type("9").press(KeyKind::other).enter();
  read_line();
  EXPECT_EQ(line.input_line(), "9");
  EXPECT_EQ(screen.row_text(5).substr(9, 4), "9   ");
}

TEST_F(LineInputTest, EditingKeysOnAnEmptyLineChangeNothing) {
  screen.move_cursor(3, 1);
  screen.write_text("abc");  // text to the left of the input position
  keys.press(KeyKind::backspace).press(KeyKind::left).press(KeyKind::escape).enter();
  read_line();
  EXPECT_EQ(line.input_line(), "");
  EXPECT_EQ(screen.row_text(3).substr(0, 3), "abc");
}

TEST_F(LineInputTest, OldTextRightOfTheInputStaysAndIsNotRead) {
  screen.move_cursor(2, 69);
  screen.write_text("4   7");
  screen.move_cursor(2, 69);
  keys.type("1 9").enter();
  read_line();
  // "1 9" covers columns 69 to 71 only, so the old 7 at column 73 stays in view, yet the third
  // value is 0 because the line comes from the keys.
  EXPECT_EQ(screen.row_text(2).substr(68, 5), "1 9 7");
  EXPECT_EQ(values(3), (std::vector<Ext>{1, 9, 0}));
}

TEST_F(LineInputTest, AtMost255CharactersAreTaken) {
  screen.move_cursor(1, 1);
  // The last 45 of the 300 are dropped, so backspace removes the 255th character and the "2" takes
  // its place.
  keys.type(std::string(300, '1')).press(KeyKind::backspace).type("2").enter();
  read_line();
  EXPECT_EQ(line.input_line(), std::string(254, '1') + "2");
}

TEST_F(LineInputTest, BackspaceAtColumnOneErasesColumn80OfTheRowAbove) {
  screen.move_cursor(4, 79);
  keys.type("ab").press(KeyKind::backspace).press(KeyKind::backspace).type("c").enter();
  read_line();
  // "ab" filled columns 79 and 80 and left the cursor at row 5, column 1.
  EXPECT_EQ(screen.row_text(4).substr(78, 2), "c ");
  EXPECT_EQ(line.input_line(), "c");
}

// Column 80 of row 24 is filled by the "3", and "45" goes on in the fresh row; the two scrolls
// leave them on rows 22 and 23.
TEST_F(LineInputTest, AnAnswerPastColumn80OfRow24Scrolls) {
  screen.move_cursor(24, 78);
  screen.move_cursor(1, 1);
  screen.write_text("top");
  screen.move_cursor(24, 78);
  keys.type("12345").enter();
  read_line();
  // The echo scrolled once at column 80, the end of the line once more.
  EXPECT_EQ(screen.row_text(22).substr(77, 3), "123");
  EXPECT_EQ(screen.row_text(23).substr(0, 2), "45");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_NE(screen.row_text(1).substr(0, 3), "top");
}

TEST_F(LineInputTest, ABreakAtAKeyWaitDropsTheKeysAndEnds) {
  keys.type("0.3").user_break().type("5").enter();
  EXPECT_THROW(read_line(), UserBreak);
  EXPECT_EQ(keys.discards(), 1);
  // What was echoed before the break stays on the screen.
  EXPECT_EQ(screen.row_text(1).substr(0, 4), "0.3 ");
}

TEST_F(LineInputTest, TheEndOfTheKeysEndsTheRunLikeABreak) {
  keys.type("0.3");
  EXPECT_THROW(read_line(), UserBreak);
}

}  // namespace
}  // namespace vist
