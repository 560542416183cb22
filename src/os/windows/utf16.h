// UTF-8, the program's own encoding, to and from UTF-16, the encoding of
// Windows' own functions.
#pragma once

#include <string>
#include <string_view>

namespace vist::windows {

// Invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace vist::windows
