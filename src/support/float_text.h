// A single as the shortest decimal text that reads back as the same single,
// as std::to_chars writes it, without the tables that the standard
// library's version links into every static binary (over 200 KB, which
// every run then pays in resident memory).
#pragma once

#include <string>

namespace vist {

// The fewest significant digits that round to `value` when read (ties to
// even), the nearest such decimal when there are several, written fixed or
// with an exponent, whichever is shorter, fixed when they tie: "0.2105",
// "1e+20", "1.5e-07", "-0", "67108872". A whole number written fixed is
// written exactly. `value` must be finite.
std::string shortest_text(float value);

}  // namespace vist
