#include "platform/glyphs.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

#include "console/cp866.h"

namespace vist {
namespace {

std::string normalized(const std::string& codeset) {
  std::string name;
  for (char c : codeset)
    if (c != '-' && c != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// What iconv_open returns when it cannot convert: (iconv_t)-1, by POSIX.
iconv_t no_conversion() {
  return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): the API's value
}

bool is_ascii_codeset(const std::string& name) {
  return name.empty() || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII" ||
         name == "646" || name == "POSIX" || name == "C";
}

// One UTF-8 glyph in the target charset, or "?" when it has none.
std::string convert(iconv_t cd, const std::string& utf8) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in = utf8;
  char out[16];
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0)
    return "?";
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);  // the closing shift state, if any
  return {out, static_cast<std::size_t>(out_ptr - out)};
}

}  // namespace

GlyphTable::GlyphTable(const std::string& codeset) {
  const std::string name = normalized(codeset);
  utf8_ = name == "UTF8" || is_ascii_codeset(name);
  iconv_t cd = no_conversion();
  if (!utf8_) cd = iconv_open(codeset.c_str(), "UTF-8");
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t code_point = cp866::to_unicode(byte);
    std::string& entry = glyphs_[byte];
    if (code_point < 32 || code_point == 127) entry = " ";
    else if (code_point < 127) entry = std::string(1, static_cast<char>(code_point));
    else if (utf8_) entry = cp866::utf8_of(code_point);
    else if (cd == no_conversion()) entry = "?";  // a charset iconv does not know
    else entry = convert(cd, cp866::utf8_of(code_point));
  }
  if (cd != no_conversion()) iconv_close(cd);
}

}  // namespace vist
