#include "frontend/screen_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/cp866.h"

namespace vist {
namespace {

std::string rendered(ScreenRenderer& renderer, const Screen& screen) {
  std::string out;
  renderer.render(screen, out);
  return out;
}

class ScreenRendererTest : public ::testing::Test {
 protected:
  // A renderer that has already shown `screen_` once, so that only the
  // changes after this come out.
  void SetUp() override {
    std::string out;
    renderer_.begin(TerminalSize{}, out);
    renderer_.render(screen_, out);
  }

  GlyphTable glyphs_;
  ScreenRenderer renderer_{glyphs_};
  Screen screen_;
};

TEST(SgrOfAttribute, MapsThePcPaletteOntoAnsiColours) {
  struct {
    std::uint8_t attr;
    const char* sgr;
  } const cases[] = {
      {0x07, "\x1b[0;37;40m"},     // light grey on black
      {0x00, "\x1b[0;30;40m"},
      {0x01, "\x1b[0;34;40m"},     // PC blue is ANSI 4
      {0x03, "\x1b[0;36;40m"},     // cyan
      {0x04, "\x1b[0;31;40m"},     // red
      {0x06, "\x1b[0;33;40m"},     // brown
      {0x08, "\x1b[0;90;40m"},     // dark grey
      {0x0A, "\x1b[0;92;40m"},     // light green
      {0x0B, "\x1b[0;96;40m"},     // light cyan
      {0x0E, "\x1b[0;93;40m"},     // yellow
      {0x0F, "\x1b[0;97;40m"},     // white
      {0x1F, "\x1b[0;97;44m"},     // white on blue
      {0x4E, "\x1b[0;93;41m"},     // yellow on red
      {0x8E, "\x1b[0;5;93;40m"},   // blinking yellow
      {0x70, "\x1b[0;30;47m"},
  };
  for (const auto& c : cases) EXPECT_EQ(sgr_of_attribute(c.attr), c.sgr) << int(c.attr);
}

TEST(ScreenRenderer, BeginsOnThePrimaryScreenAndSavesTheEarlierContent) {
  const GlyphTable glyphs;
  ScreenRenderer renderer(glyphs);
  std::string out;
  renderer.begin(TerminalSize{30, 100}, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[?7l\x1b[0m\x1b[30H" + std::string(30, '\n') + "\x1b[H");
}

TEST(ScreenRenderer, ClearsInTheColoursOfTheBlanksAndThenSendsOnlyTheRest) {
  Screen screen;
  screen.set_colour(10, 8);
  screen.clear_screen();
  screen.set_colour(14, 8);
  screen.write_text("AB");
  screen.move_cursor(1, 5);
  screen.write_text("C");

  const GlyphTable glyphs;
  ScreenRenderer renderer(glyphs);
  std::string out;
  renderer.begin(TerminalSize{}, out);
  out.clear();
  renderer.render(screen, out);
  // The two blanks between are light green and C yellow: both on black,
  // so the blanks are sent again in yellow rather than jumped over.
  EXPECT_EQ(out, "\x1b[0;92;40m\x1b[J\x1b[0;93;40mAB  C");
  EXPECT_EQ(rendered(renderer, screen), "");

  // On a larger terminal the cells past the screen are cleared again in
  // the terminal's own colours.
  ScreenRenderer larger(glyphs);
  out.clear();
  larger.begin(TerminalSize{30, 100}, out);
  out.clear();
  larger.render(screen, out);
  std::string past = "\x1b[0m";
  for (int row = 1; row <= 25; ++row) past += "\x1b[" + std::to_string(row) + ";81H\x1b[K";
  past += "\x1b[26H\x1b[J";
  EXPECT_EQ(out, "\x1b[0;92;40m\x1b[J" + past + "\x1b[H\x1b[0;93;40mAB  C");
}

TEST(ScreenRenderer, BlanksDifferOnlyInBackgroundAndBlink) {
  struct {
    const char* what;
    std::uint8_t ch;
    std::uint8_t attr;
    const char* sent;
  } const cases[] = {
      {"another foreground", ' ', 0x0a, ""},
      {"a control code shows as a blank", 0, 0x07, ""},
      {"another background", ' ', 0x17, "\x1b[3;3H\x1b[0;37;44m "},
      {"blinking", ' ', 0x87, "\x1b[3;3H\x1b[0;5;37;40m "},
      {"a no-break space is a character", 0xff, 0x07, "\x1b[3;3H\xc2\xa0"},
      {"a character in the blank's colours", 'x', 0x07, "\x1b[3;3Hx"},
  };
  for (const auto& c : cases) {
    const GlyphTable glyphs;
    ScreenRenderer renderer(glyphs);
    Screen screen;
    std::string out;
    renderer.begin(TerminalSize{}, out);
    renderer.render(screen, out);
    screen.move_cursor(3, 3);
    screen.set_text_attribute(c.attr);
    screen.put_char(c.ch);
    EXPECT_EQ(rendered(renderer, screen), c.sent) << c.what;
  }
}

TEST_F(ScreenRendererTest, SendsOnlyTheChangedCells) {
  screen_.move_cursor(3, 5);
  screen_.write_text("AB");
  screen_.move_cursor(3, 9);
  screen_.write_text("C");
  screen_.move_cursor(7, 1);
  screen_.write_text("D");
  // The colours are those already set; two unchanged cells in them are
  // sent again rather than jumped over; a row further down is a cursor
  // position.
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[3;5HAB  C\x1b[7HD");
}

TEST_F(ScreenRendererTest, JumpsOverLongOrDifferentlyColouredGaps) {
  screen_.set_colour(14, 8);
  screen_.move_cursor(2, 1);
  screen_.write_text("A");
  screen_.move_cursor(2, 20);
  screen_.write_text("B");
  screen_.set_colour(11, 8);
  screen_.move_cursor(2, 21);
  screen_.write_text("C");
  screen_.set_colour(14, 8);
  screen_.move_cursor(2, 23);
  screen_.write_text("D");
  // Column 22 is a blank on black: it looks the same in light cyan.
  EXPECT_EQ(rendered(renderer_, screen_),
            "\x1b[2H\x1b[0;93;40mA\x1b[18CB\x1b[0;96;40mC \x1b[0;93;40mD");

  // Three unchanged Cyrillic letters take more bytes than the jump.
  screen_.move_cursor(3, 1);
  screen_.write_text(cp866::from_utf8("ЖДДДЖ"));
  rendered(renderer_, screen_);
  screen_.move_cursor(3, 1);
  screen_.write_text("a");
  screen_.move_cursor(3, 5);
  screen_.write_text("b");
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[3Ha\x1b[3Cb");
}

TEST_F(ScreenRendererTest, WritesCyrillicGlyphsInTheLocaleCharset) {
  screen_.write_text(cp866::from_utf8("Кв"));
  EXPECT_EQ(rendered(renderer_, screen_), "Кв");

  // Two letters of KOI8-R are enough to show the renderer takes the table's bytes.
  const GlyphTable koi8(false, [](const std::string& utf8) -> std::string {
    if (utf8 == "К") return "\xeb";
    if (utf8 == "в") return "\xd7";
    return "";
  });
  ScreenRenderer renderer(koi8);
  std::string out;
  renderer.begin(TerminalSize{}, out);
  renderer.render(Screen(), out);
  Screen screen;
  screen.write_text(cp866::from_utf8("Кв"));
  EXPECT_EQ(rendered(renderer, screen), "\xeb\xd7");
}

TEST_F(ScreenRendererTest, ShowsTheCursorOnlyWhileTheScreenSaysSo) {
  screen_.move_cursor(1, 28);
  screen_.show_cursor();
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[27C\x1b[?25h");
  EXPECT_EQ(rendered(renderer_, screen_), "");

  // A typed character: the cursor stays shown and moves on with the echo.
  screen_.put_char('1');
  EXPECT_EQ(rendered(renderer_, screen_), "1");

  // A character rubbed out: the blank drawn and the cursor back over it.
  screen_.put_char('9');
  rendered(renderer_, screen_);
  screen_.cursor_back();
  screen_.put_char(' ');
  screen_.cursor_back();
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[D \x1b[D");

  // Drawing that ends with the cursor hidden hides it first ...
  screen_.put_char('2');
  screen_.hide_cursor();
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[?25l2");
  EXPECT_EQ(rendered(renderer_, screen_), "");

  // ... and drawing before it is shown keeps it hidden until the end.
  screen_.move_cursor(2, 1);
  screen_.write_text("Q");
  screen_.show_cursor();
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[2HQ\x1b[?25h");
}

TEST_F(ScreenRendererTest, TheLastColumnLeavesTheCursorUnknown) {
  screen_.move_cursor(5, 80);
  screen_.write_text("X");
  screen_.move_cursor(5, 80);
  screen_.show_cursor();
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[5;80HX\x1b[5;80H\x1b[?25h");
}

TEST(ScreenRenderer, DrawsOnlyWhatFitsASmallerTerminal) {
  const GlyphTable glyphs;
  ScreenRenderer renderer(glyphs);
  Screen screen;
  screen.move_cursor(10, 40);
  screen.write_text("xz");
  screen.move_cursor(11, 1);
  screen.write_text("y");
  screen.move_cursor(25, 80);
  screen.show_cursor();
  std::string out;
  renderer.begin(TerminalSize{10, 40}, out);
  out.clear();
  renderer.render(screen, out);
  // After the last column the cursor is not known; the cursor clamped.
  EXPECT_EQ(out, "\x1b[0;37;40m\x1b[J\x1b[10;40Hx\x1b[10;40H\x1b[?25h");
}

TEST_F(ScreenRendererTest, RedrawClearsAndSendsEverythingAgain) {
  screen_.move_cursor(3, 3);
  screen_.write_text("A");
  rendered(renderer_, screen_);
  std::string out;
  renderer_.redraw(TerminalSize{}, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[?7l\x1b[0m");
  EXPECT_EQ(rendered(renderer_, screen_), "\x1b[0;37;40m\x1b[H\x1b[J\x1b[3;3HA");
}

TEST(ScreenRendererEnd, ParksTheCursorBelowEverythingDrawn) {
  struct {
    const char* what;
    int last_row;        // the lowest row with a character, 0 for none
    bool blue_blank;     // instead a blank row 24 with a blue background
    TerminalSize size;
    const char* park;
  } const cases[] = {
      {"blank screen", 0, false, {}, "\x1b[H"},
      {"report down to row 23", 23, false, {}, "\x1b[24H"},
      {"error report on row 4", 4, false, {}, "\x1b[5H"},
      {"a coloured blank row counts", 0, true, {}, "\x1b[25H"},
      {"row 25 drawn: a line of its own", 25, false, {}, "\x1b[25H\r\n"},
      {"row 25 drawn, taller terminal", 25, false, {40, 80}, "\x1b[26H"},
  };
  for (const auto& c : cases) {
    const GlyphTable glyphs;
    ScreenRenderer renderer(glyphs);
    Screen screen;
    if (c.last_row > 0) {
      screen.move_cursor(static_cast<std::int16_t>(c.last_row), 3);
      screen.write_text("x");
    }
    if (c.blue_blank) {
      screen.set_colour(7, 1);
      screen.move_cursor(24, 1);
      screen.write_text(" ");
    }
    screen.move_cursor(22, 1);
    std::string out;
    renderer.begin(c.size, out);
    renderer.render(screen, out);
    out.clear();
    renderer.end(screen, out);
    EXPECT_EQ(out, std::string("\x1b[0m") + c.park + "\x1b[?7h\x1b[?25h") << c.what;
  }
}

// NO_COLOR: the terminal's own colours everywhere, the emphasised
// foreground in bold; blanks of any colour look alike, blink still shows.
TEST(ScreenRenderer, WithoutColourOnlyTheEmphasisStandsOut) {
  Screen screen;
  screen.set_colour(10, 8);
  screen.clear_screen();
  screen.write_text("AB");
  screen.set_colour(11, 8);
  screen.write_text("CD");
  screen.set_colour(14, 1);
  screen.write_text(" E");
  screen.set_text_attribute(0x8e);
  screen.write_text("F");

  const GlyphTable glyphs;
  ScreenRenderer renderer(glyphs, RenderStyle{false, 11});
  std::string out;
  renderer.begin(TerminalSize{}, out);
  out.clear();
  renderer.render(screen, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[JAB\x1b[0;1mCD \x1b[0mE\x1b[0;5mF");
  // A change of colour alone is nothing to send.
  screen.move_cursor(1, 1);
  screen.set_colour(12, 4);
  screen.write_text("A");
  EXPECT_EQ(rendered(renderer, screen), "");
}

TEST(ScreenRenderer, ShowsLinesInsteadOfTheScreenAndParksBelowThem) {
  const GlyphTable glyphs;
  ScreenRenderer renderer(glyphs);
  Screen screen;
  std::string out;
  renderer.begin(TerminalSize{10, 40}, out);
  out.clear();
  renderer.show_lines({"first", "second"}, TerminalSize{10, 40}, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[Jfirst\x1b[2Hsecond");
  out.clear();
  renderer.end_lines(2, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[3H\x1b[?7h\x1b[?25h");
  // Lines that fill the terminal: the cursor gets a row of its own.
  out.clear();
  renderer.show_lines({"1", "2"}, TerminalSize{2, 1}, out);
  out.clear();
  renderer.end_lines(2, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2H\r\n\x1b[?7h\x1b[?25h");
}

}  // namespace
}  // namespace vist
