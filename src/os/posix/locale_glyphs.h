// The glyph table of the terminal's character set, as the locale names it
// (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")), converted by iconv.
#pragma once

#include <string>

#include "frontend/glyphs.h"

namespace vist {

// UTF-8, KOI8-R, CP866 and whatever else iconv knows. The 7-bit codeset of
// the C and POSIX locales is taken as UTF-8: a terminal today almost always
// is one, and "?" for every Russian letter would show nothing. A glyph the
// charset lacks, or every glyph of a charset iconv does not know, is "?".
GlyphTable locale_glyphs(const std::string& codeset);

}  // namespace vist
