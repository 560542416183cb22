// The powers of ten by which number parsing scales its mantissa.
#pragma once

#include "support/ext.h"

namespace vist {

inline constexpr int kMaxPowerOfTen = 306;

// 10^n for 0 <= n <= kMaxPowerOfTen: exact up to 10^18; beyond, the value
// formed through 2^(n x log2 10), whose last bits may be off the exact power.
Ext power_of_ten(int n);

}  // namespace vist
