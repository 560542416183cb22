// Text that comes from outside the program (a folder's name, a command-line
// argument) as a message may show it. A terminal obeys the control
// characters of whatever it is given, so a name holding ESC could recolour
// it, retitle its window or answer back as if typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vist {

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to
// 4), or 0 when it is not one: no overlong forms, no surrogates, nothing
// beyond U+10FFFF. `text` is not empty.
std::size_t utf8_sequence(std::string_view text);

// `text` with each byte of a control character (C0, DEL, and C1: U+0080 to
// U+009F, which terminals also obey) and each byte that is not part of
// well-formed UTF-8 written as \xHH; everything else as it is.
std::string terminal_safe(std::string_view text);

}  // namespace vist
