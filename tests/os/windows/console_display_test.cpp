/*
 * Checks how char_info_of turns a screen cell, a code page 866 byte with an attribute byte, into
 * the CHAR_INFO a Windows console takes. Given the cell alone, it keeps the cell's colours; given
 * a style and the console's own attribute too, it starts from that attribute. Both tests walk a
 * table whose `what` text names the failing row.
 */
#include "os/windows/console_display.h"

#include <gtest/gtest.h>

namespace vist::windows {
namespace {

TEST(ConsoleCells, AreTheScreensCharactersAndAttributes) {
  struct {
    const char* what;
    Cell cell;
    wchar_t ch;
    WORD attributes;
  } const cases[] = {
      {"yellow on black", Cell{'A', 0x0e}, L'A', 0x0e},
      {"yellow on blue", Cell{'1', 0x1e}, L'1', 0x1e},
      {"code page 866: В", Cell{0x82, 0x0b}, L'В', 0x0b},
      {"code page 866: в", Cell{0xa2, 0x0a}, L'в', 0x0a},
      {"code page 866: a box corner", Cell{0xc9, 0x07}, L'╔', 0x07},
      // Bit 7 is the console's bright background, not blink.
      {"blinking yellow", Cell{'*', 0x8e}, L'*', 0x0e},
      {"a control code shows as a blank", Cell{0x07, 0x07}, L' ', 0x07},
      {"so does 127", Cell{0x7f, 0x70}, L' ', 0x70},
  };
  for (const auto& c : cases) {
    const CHAR_INFO info = char_info_of(c.cell);
    EXPECT_EQ(info.Char.UnicodeChar, c.ch) << c.what;
    EXPECT_EQ(info.Attributes, c.attributes) << c.what;
  }
}

TEST(ConsoleCells, WithoutColourTakeTheConsolesOwnAttributeAndMarkTheAnswers) {
  // The second value, 0x0b, is the foreground that marks an answer; only a cell's low four bits
  // are compared with it, so 0x8b and 0x1b match but 0x1a does not.
  const RenderStyle no_colour{false, 0x0b};
  struct {
    const char* what;
    std::uint8_t attr;
    // `plain` is the console's own attribute. Marking sets the bright bit, 0x07 to 0x0f; where
    // that bit is already set, the two halves change places, 0x1e to 0xe1.
    WORD plain, shown;
  } const cases[] = {
      {"a question", 0x8e, 0x07, 0x07},
      {"a heading on blue", 0x1a, 0x07, 0x07},
      {"an answer: brighter", 0x8b, 0x07, 0x0f},
      {"the emphasis by its foreground only", 0x1b, 0x07, 0x0f},
      {"on a console of black on white", 0x8b, 0xf0, 0xf8},
      {"a bright foreground already: reversed", 0x8b, 0x0f, 0xf0},
      {"reversed with its background", 0x8b, 0x1e, 0xe1},
      {"the console's grid flags left out", 0x8b, COMMON_LVB_UNDERSCORE | 0x07, 0x0f},
  };
  for (const auto& c : cases) {
    const CHAR_INFO info = char_info_of(Cell{'5', c.attr}, no_colour, c.plain);
    EXPECT_EQ(info.Char.UnicodeChar, L'5') << c.what;
    EXPECT_EQ(info.Attributes, c.shown) << c.what;
  }
}

}  // namespace
}  // namespace vist::windows
