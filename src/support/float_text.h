// A single as the shortest decimal text that reads back as the same single,
// as std::to_chars writes it, without the tables that the standard
// library's version links into every static binary (over 200 KB, which
// every run then pays in resident memory).
#pragma once

#include <string>

namespace vist {

// Room for the longest text: "-1.17549435e-38" and its like.
inline constexpr int max_float_chars = 16;

// The fewest significant digits that round to `value` when read (ties to
// even), the nearest such decimal when there are several, written fixed or
// with an exponent, whichever is shorter, fixed when they tie: "0.2105",
// "1e+20", "1.5e-07", "-0", "67108872". A whole number written fixed is
// written exactly. Written at `out` (at least max_float_chars of room),
// without allocating, for writers of many figures; returns the end.
// `value` must be finite.
char* shortest_chars(float value, char* out);

// The same text as a string.
inline std::string shortest_text(float value) {
  char text[max_float_chars];
  return {text, shortest_chars(value, text)};
}

}  // namespace vist
