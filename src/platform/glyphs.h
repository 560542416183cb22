// The glyphs of code page 866 in the terminal's character set, as the
// locale names it (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vist {

class GlyphTable {
 public:
  // UTF-8, KOI8-R, CP866 and whatever else iconv knows. The 7-bit codeset
  // of the C and POSIX locales is taken as UTF-8: a terminal today almost
  // always is one, and "?" for every Russian letter would show nothing.
  // A glyph the charset lacks is shown as "?"; the control codes 0 to 31
  // and 127, which no text of the program holds, as a blank.
  explicit GlyphTable(const std::string& codeset);

  const std::string& glyph(std::uint8_t cp866) const { return glyphs_[cp866]; }
  // Whether the terminal's character set is UTF-8 (keys decode as such).
  bool utf8() const { return utf8_; }

 private:
  std::array<std::string, 256> glyphs_;
  bool utf8_ = true;
};

}  // namespace vist
