/*
 * Measures UTF-8 characters and writes those a terminal would obey as \xHH. terminal_safe walks
 * the text by the lengths utf8_sequence returns, copying or escaping each stretch; a length of 0
 * marks a stray byte, and stepping over it singly keeps the loop moving.
 */
#include "frontend/terminal_safe.h"

#include <cstdint>

namespace vist {

std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const auto continuation = [&](std::size_t i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
    // The bound is tested first, so a sequence cut off by the end of the text gives 0 and is not
    // read past.
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

std::string terminal_safe(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](std::string_view bytes) {
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = utf8_sequence(text.substr(i));
    if (length == 0) {
      // Only this byte: in C3 41 the A is still copied, giving \xc3A.
      escape(text.substr(i, 1));
      ++i;
      continue;
    }
    const bool c0_or_del = length == 1 && (lead < 0x20 || lead == 0x7F);
    const bool c1 = length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0;
    if (c0_or_del || c1) escape(text.substr(i, length));
    else out.append(text, i, length);
    i += length;
  }
  return out;
}

}  // namespace vist
