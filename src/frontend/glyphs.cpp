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
    // Single characters filled in, not copied from a literal: GCC 12 at
    // -O3 cannot rule out that a copied text overlaps the entry's own.
    std::string& entry = glyphs_[byte];
    if (code_point < 32 || code_point == 127) {
      entry.assign(1, ' ');
    } else if (code_point < 127) {
      entry.assign(1, static_cast<char>(code_point));
    } else if (!convert) {
      entry = cp866::utf8_of(code_point);
    } else {
      entry = convert(cp866::utf8_of(code_point));
      if (entry.empty()) entry.assign(1, '?');
    }
  }
}

}  // namespace vist
