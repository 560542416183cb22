/*
 * Checks the table that locale_glyphs builds from a codeset name: which string stands for each
 * code page 866 byte, and whether the codeset counts as UTF-8.
 */
#include "os/posix/locale_glyphs.h"

#include <gtest/gtest.h>

namespace vist {
namespace {

TEST(LocaleGlyphs, ShowsCodePage866InTheLocaleCharset) {
  // One byte, several answers: 0x80 becomes two bytes in UTF-8, 0xe1 in KOI8-R, itself in CP866,
  // and "?" where the charset lacks the letter or is unknown.
  struct {
    const char* codeset;
    std::uint8_t cp866;
    const char* glyph;
  } const cases[] = {
      {"UTF-8", 'K', "K"},
      {"UTF-8", 0x80, "\xd0\x90"},           // А
      {"UTF-8", 0xe0, "\xd1\x80"},           // р
      {"UTF-8", 0xc4, "\xe2\x94\x80"},       // ─
      {"utf8", 0x80, "\xd0\x90"},
      {"KOI8-R", 0x80, "\xe1"},              // А
      {"KOI8-R", 0xa2, "\xd7"},              // в
      {"KOI8-R", 0xc4, "\x80"},              // ─
      {"KOI8-R", 0xfc, "?"},                 // № is not in KOI8-R
      {"CP866", 0x80, "\x80"},
      {"IBM866", 0xf1, "\xf1"},              // ё
      {"ISO-8859-1", 0x80, "?"},
      {"ISO-8859-1", 'a', "a"},
      {"NO-SUCH-CHARSET", 0x80, "?"},
      {"ANSI_X3.4-1968", 0x80, "\xd0\x90"},  // the C locale: taken as UTF-8
  };
  // The message casts the byte to int, since a uint8_t would print as a character.
  for (const auto& c : cases)
    EXPECT_EQ(locale_glyphs(c.codeset).glyph(c.cp866), c.glyph) << c.codeset << " " << int(c.cp866);
}

TEST(LocaleGlyphs, ControlCodesShowAsBlanks) {
  const GlyphTable table = locale_glyphs("UTF-8");
  // 127 lies apart from the range 0 to 31, so it is tried as well.
  for (int b : {0, 1, 7, 10, 13, 27, 31, 127}) EXPECT_EQ(table.glyph(static_cast<std::uint8_t>(b)), " ") << b;
}

TEST(LocaleGlyphs, TellsWhetherKeysComeAsUtf8) {
  EXPECT_TRUE(locale_glyphs("UTF-8").utf8());
  // Agrees with the glyph case above, where this codeset yields UTF-8 bytes.
  EXPECT_TRUE(locale_glyphs("ANSI_X3.4-1968").utf8());
  EXPECT_FALSE(locale_glyphs("KOI8-R").utf8());
  EXPECT_FALSE(locale_glyphs("CP866").utf8());
}

}  // namespace
}  // namespace vist
