#include "frontend/glyphs.h"

#include "console/cp866.h"

namespace vist {

GlyphTable::GlyphTable() : GlyphTable(true, {}) {}

GlyphTable::GlyphTable(bool utf8,
                       const std::function<std::string(const std::string&)>& convert)
    : utf8_(utf8) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t code_point = cp866::to_unicode(byte);
    std::string& entry = glyphs_[byte];
    if (code_point < 32 || code_point == 127) {
      entry = " ";
    } else if (code_point < 127) {
      entry = std::string(1, static_cast<char>(code_point));
    } else if (!convert) {
      entry = cp866::utf8_of(code_point);
    } else {
      entry = convert(cp866::utf8_of(code_point));
      if (entry.empty()) entry = "?";
    }
  }
}

}  // namespace vist
