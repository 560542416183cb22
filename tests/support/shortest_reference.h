// The tests' reference for the shortest digits of a single: the plain way,
// by exact digit generation on whole numbers (128 bits, or a small bignum
// at the far exponents), with none of the fast search's tables or
// shortcuts. support/float_text is held to it, and both to std::to_chars.
#pragma once

#include <string>

namespace vist::testing {

// The fewest significant digits that round to `value` when read (ties to
// even), the nearest such decimal when there are several, written fixed or
// with an exponent, whichever is shorter, fixed when they tie: "0.2105",
// "1e+20", "1.5e-07", "-0", "67108872". A whole number written fixed is
// written exactly. `value` must be finite.
std::string reference_shortest_text(float value);

}  // namespace vist::testing
