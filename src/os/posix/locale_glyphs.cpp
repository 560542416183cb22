#include "os/posix/locale_glyphs.h"

#include <iconv.h>

#include <cctype>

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

// One UTF-8 glyph in the target charset, or "" when it has none.
std::string convert(iconv_t cd, const std::string& utf8) {
  if (cd == no_conversion()) return "";
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in = utf8;
  char out[16];
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0)
    return "";
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);  // the closing shift state, if any
  return {out, static_cast<std::size_t>(out_ptr - out)};
}

}  // namespace

GlyphTable locale_glyphs(const std::string& codeset) {
  const std::string name = normalized(codeset);
  if (name == "UTF8" || is_ascii_codeset(name)) return {};
  iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
  GlyphTable table(false, [cd](const std::string& utf8) { return convert(cd, utf8); });
  if (cd != no_conversion()) iconv_close(cd);
  return table;
}

}  // namespace vist
