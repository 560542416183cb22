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

}  // namespace
}  // namespace vist::windows
