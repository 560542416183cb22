// Code page 866, the character set of the screen cells, both ways. The
// program's texts are written as UTF-8 in the source and become cells here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vist::cp866 {

// The Unicode code point of a code-page-866 byte (0-127 are ASCII).
char32_t to_unicode(std::uint8_t byte);

// The code-page-866 byte of a code point, or '?' when the page lacks it.
std::uint8_t from_unicode(char32_t code_point);

// UTF-8 text to code-page-866 bytes, and back.
std::string from_utf8(std::string_view utf8);
std::string to_utf8(std::string_view cp866_text);

// One code point as UTF-8.
std::string utf8_of(char32_t code_point);

// The UTF-8 form of one code-page-866 byte, from a table made at compile
// time: for reading the screen back without building a string per cell.
std::string_view utf8_of_byte(std::uint8_t byte);

}  // namespace vist::cp866
