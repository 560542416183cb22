// The colours of the dialogue and the report, numbers of the 16-colour PC
// text palette, always on background 8, which shows black. The front ends
// need the answers' colour too: without colours it is the one shown bold.
#pragma once

#include <cstdint>

namespace vist::colour {

inline constexpr std::int16_t light_green = 10;  // headings, rules, labels
inline constexpr std::int16_t light_cyan = 11;   // answers, the entered contract
inline constexpr std::int16_t yellow = 14;       // questions, ordinary figures
inline constexpr std::int16_t background = 8;

}  // namespace vist::colour
