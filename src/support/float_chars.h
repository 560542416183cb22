// A single as the shortest decimal that reads back as it, written into a
// buffer: the same text as shortest_text, fast and without allocating, for
// writers of many figures (the sweep's tables). shortest_text stays the
// plain reference that the tests hold this to.
#pragma once

namespace vist {

// Room for the longest text: "-1.17549435e-38" and its like.
inline constexpr int max_float_chars = 16;

// Writes the text of `value` at `out` (at least max_float_chars of room)
// and returns the end. `value` must be finite.
char* shortest_chars(float value, char* out);

}  // namespace vist
