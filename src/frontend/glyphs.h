// The glyphs of code page 866 in the character set of the device that shows
// them: UTF-8 by default; a front end whose terminal uses another character
// set (KOI8-R, CP866, ...) fills the table through its own converter.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vist {

class GlyphTable {
 public:
  // UTF-8: every code-page-866 character as its UTF-8 form.
  GlyphTable();

  // `convert` turns the UTF-8 form of one character into the device's
  // bytes, or returns "" when the device lacks it (then "?" is shown).
  // `utf8` says whether keys arrive as UTF-8 sequences.
  GlyphTable(bool utf8, const std::function<std::string(const std::string&)>& convert);

  // The control codes 0 to 31 and 127, which no text of the program holds,
  // show as a blank.
  const std::string& glyph(std::uint8_t cp866) const { return glyphs_[cp866]; }
  // Whether the device's character set is UTF-8 (keys decode as such).
  bool utf8() const { return utf8_; }

 private:
  std::array<std::string, 256> glyphs_;
  bool utf8_ = true;
};

}  // namespace vist
