#include "console/cp866.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace vist::cp866 {
namespace {

// The upper half of the page, bytes 128 to 255. This table is the whole
// mapping: the lower half is ASCII, controls 0 to 31 and 127 included, kept
// as the same code points (no text of the program contains them, and the
// terminal front end decides how to show them).
constexpr std::array<char32_t, 128> upper_half = {
    // 0x80: А to П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0x90: Р to Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а to п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р to я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ NBSP
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The upper half the other way, sorted by code point for a binary search.
using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 128>;
constexpr Reverse make_reverse() {
  Reverse reverse{};
  for (std::size_t i = 0; i < upper_half.size(); ++i)
    reverse[i] = {upper_half[i], static_cast<std::uint8_t>(0x80 + i)};
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}
constexpr Reverse reverse_upper = make_reverse();

constexpr std::uint8_t unmapped = '?';

// Every byte of the page as UTF-8 (at most three bytes: the page lies in
// the Basic Multilingual Plane).
struct Utf8Bytes {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;
};
constexpr std::array<Utf8Bytes, 256> make_utf8_table() {
  std::array<Utf8Bytes, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const char32_t cp = byte < 0x80 ? static_cast<char32_t>(byte) : upper_half[byte - 0x80];
    Utf8Bytes& out = table[byte];
    if (cp < 0x80) {
      out.bytes[0] = static_cast<char>(cp);
      out.size = 1;
    } else if (cp < 0x800) {
      out.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
      out.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
      out.size = 2;
    } else {
      out.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
      out.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
      out.size = 3;
    }
  }
  return table;
}
constexpr std::array<Utf8Bytes, 256> utf8_table = make_utf8_table();

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t to_unicode(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  return upper_half[static_cast<std::size_t>(byte - 0x80)];
}

std::uint8_t from_unicode(char32_t code_point) {
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  auto it = std::lower_bound(
      reverse_upper.begin(), reverse_upper.end(), code_point,
      [](const auto& entry, char32_t cp) { return entry.first < cp; });
  if (it != reverse_upper.end() && it->first == code_point) return it->second;
  return unmapped;
}

// Decodes strictly (no overlong forms, surrogates or values above U+10FFFF).
// A malformed sequence, taken as its longest valid-looking prefix, becomes a
// single '?', and decoding goes on with the byte that broke it.
std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte; later bytes are 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      out.push_back(static_cast<char>(unmapped));
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool complete = true;
    for (; taken < length; ++taken) {
      if (i + taken >= n) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(utf8[i + taken]);
      const bool fits = taken == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
      if (!fits) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    out.push_back(static_cast<char>(complete ? from_unicode(cp) : unmapped));
    i += taken;
  }
  return out;
}

std::string_view utf8_of_byte(std::uint8_t byte) {
  const Utf8Bytes& entry = utf8_table[byte];
  return {entry.bytes.data(), entry.size};
}

std::string to_utf8(std::string_view cp866_text) {
  std::string out;
  out.reserve(cp866_text.size() * 2);
  for (char c : cp866_text) out += utf8_of_byte(static_cast<std::uint8_t>(c));
  return out;
}

// A code point that cannot be encoded (a surrogate, or above U+10FFFF)
// becomes U+FFFD, the replacement character.
std::string utf8_of(char32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
    code_point = 0xFFFD;
  std::string out;
  auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
  return out;
}

}  // namespace vist::cp866
