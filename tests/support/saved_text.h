// A text as editors save it: with a UTF-8 byte order mark, or in UTF-16
// with its mark (Notepad's "Unicode", PowerShell 5's files), for tests of
// what reads table files and keys.
//
//   saved_as(SavedAs::utf16le, "1 2\r\n") == "\xFF\xFE" "1\0 \0" "2\0\r\0\n\0"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vist::testing {

enum class SavedAs { plain, utf8_with_bom, utf16le, utf16be };

inline constexpr SavedAs every_saving[] = {SavedAs::plain, SavedAs::utf8_with_bom,
                                           SavedAs::utf16le, SavedAs::utf16be};

inline const char* saving_name(SavedAs as) {
  switch (as) {
    case SavedAs::plain: return "plain";
    case SavedAs::utf8_with_bom: return "UTF-8 with BOM";
    case SavedAs::utf16le: return "UTF-16 LE";
    case SavedAs::utf16be: return "UTF-16 BE";
  }
  return "";
}

// `text` is UTF-8 (well-formed).
inline std::string saved_as(SavedAs as, std::string_view text) {
  if (as == SavedAs::plain) return std::string(text);
  if (as == SavedAs::utf8_with_bom) return "\xEF\xBB\xBF" + std::string(text);
  const bool little = as == SavedAs::utf16le;
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  };
  unit(0xFEFF);
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t c = length == 1   ? b
                      : length == 2 ? (b & 0x1Fu)
                      : length == 3 ? (b & 0x0Fu)
                                    : (b & 0x07u);
    for (std::size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += length;
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

}  // namespace vist::testing
