#include "support/power_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/arith.h"
#include "support/big_number.h"
#include "support/ext_testing.h"
#include "support/number_parse.h"
#include "support/x87_number_parse.h"

namespace vist {
namespace {

TEST(PowerOfTenTest, ExactUpToTenToThe18) {
  std::uint64_t power = 1;
  for (int n = 0; n <= 18; ++n, power *= 10) {
    EXPECT_EQ(power_of_ten(n).bits(), Ext(power).bits()) << n;
  }
}

// 10^n rounded to nearest at 64 bits, from its exact value.
X87Bits exactly_rounded_power_of_ten(int n) {
  testing::BigNumber power(1);
  for (int i = 0; i < n; ++i) power *= 10;
  const int top_bits = power.bit_width();
  std::uint64_t significand = 0;
  for (int i = top_bits - 1; i >= top_bits - 64 && i >= 0; --i) significand = significand << 1 | (power.bit(i) ? 1 : 0);
  if (top_bits < 64) significand <<= 64 - top_bits;
  int exponent = top_bits - 1;
  if (top_bits > 64) {
    const bool half = power.bit(top_bits - 65);
    bool beyond = false;
    for (int i = top_bits - 66; i >= 0 && !beyond; --i) beyond = power.bit(i);
    if (half && (beyond || (significand & 1) != 0) && ++significand == 0) {
      significand = 1ULL << 63;
      ++exponent;
    }
  }
  return {static_cast<std::uint16_t>(16383 + exponent), significand};
}

// The formed powers are off the exact ones only in their last bits: n log2 10
// rounded to 64 bits is off by up to half a unit of its own last place,
// which grows with n (10^192 is 445 units off).
TEST(PowerOfTenTest, FormedPowersAreWithinTheirLastBitsOfTheExactOnes) {
  int differing = 0;
  for (int n = 19; n <= kMaxPowerOfTen; ++n) {
    const X87Bits formed = power_of_ten(n).bits();
    const X87Bits exact = exactly_rounded_power_of_ten(n);
    ASSERT_EQ(formed.sign_exponent, exact.sign_exponent) << n;
    const auto units = static_cast<std::int64_t>(formed.significand - exact.significand);
    EXPECT_LE(std::llabs(units), 3 * n) << "10^" << n;
    if (units != 0) ++differing;
  }
  EXPECT_GT(differing, 0);  // the table is not simply the exact powers
}

#if VIST_NATIVE_X87
TEST(PowerOfTenTest, FormedPowersAreTheX87s) {
  for (int n = 0; n <= kMaxPowerOfTen; ++n) {
    EXPECT_EQ(power_of_ten(n).bits(), testing::native_bits(testing::x87_power_of_ten(n)))
        << "10^" << n;
  }
}

// For every scale beyond 10^18, of either sign: mantissas that put the
// value on either side of the midpoints between neighbouring singles, at
// the top of the single range (where the store overflows) and among the
// subnormals. The parse must give the x87's 80 bits and so its single.
TEST(PowerOfTenTest, NumbersAtSingleBoundariesParseAndStoreAsOnTheX87) {
  std::mt19937_64 random(306);
  int checked = 0;
  int in_range = 0;
  for (int magnitude = 19; magnitude <= kMaxPowerOfTen; ++magnitude) {
    for (const int scale : {magnitude, -magnitude}) {
      const long double power = testing::x87_power_of_ten(magnitude);
      // Singles reachable with 1 to 18 digits at this scale, spread over
      // their binades, and the ends of the single range: the top (above
      // it the store overflows) and zero (below half the smallest
      // subnormal the store gives 0).
      const long double lowest = scale > 0 ? power : 1 / power;
      const long double highest = lowest * 1e18L;
      std::vector<float> singles = {std::numeric_limits<float>::max(), 0.0F,
                                    std::numeric_limits<float>::denorm_min(), 0x1p-126F};
      const int low_binade = std::max(std::ilogb(lowest), -149);
      const int high_binade = std::min(std::ilogb(highest), 127);
      for (int i = 0; i < 40 && low_binade <= high_binade; ++i) {
        const int binade = low_binade + static_cast<int>(random() % static_cast<unsigned>(
                                                            high_binade - low_binade + 1));
        const float base = std::ldexp(1.0F, binade);
        const auto steps = static_cast<float>(random() % (1U << 23)) / 0x1p23F;
        singles.push_back(base + base * steps);
      }
      for (const float s : singles) {
        // The midpoint above s, as a mantissa at this scale.
        // Above the largest single, the boundary is where the store overflows.
        const long double next = s == std::numeric_limits<float>::max()
                                     ? 0x1p128L
                                     : std::nextafter(s, std::numeric_limits<float>::infinity());
        const long double midpoint = (static_cast<long double>(s) + next) / 2;
        const long double m = scale > 0 ? midpoint / power : midpoint * power;
        if (!(m >= 1 && m < 1e18L)) continue;
        const auto centre = static_cast<std::int64_t>(std::llroundl(m));
        ++in_range;
        for (std::int64_t mantissa = centre - 2; mantissa <= centre + 2; ++mantissa) {
          if (mantissa < 1 || mantissa >= 1'000'000'000'000'000'000) continue;
          const std::string text = std::to_string(mantissa) + "E" + std::to_string(scale);
          const ParsedNumber got = parse_number(text);
          const testing::X87Parsed want = testing::x87_parse_number(text);
          ++checked;
          ASSERT_EQ(got.used, want.used) << text;
          ASSERT_EQ(got.value.bits(), testing::native_bits(want.value)) << text;
          Arith arith;
          const Single stored = arith.store(got.value);
          const auto native = static_cast<float>(want.value);
          const bool overflows = std::isinf(native);
          ASSERT_EQ(arith.pending_arith_error(), overflows ? 6 : 0) << text;
          if (!overflows) {
            ASSERT_EQ(stored.bits(), std::bit_cast<std::uint32_t>(native)) << text;
          }
        }
      }
      // And a few mantissas anywhere, where every value overflows or vanishes.
      for (int i = 0; i < 3; ++i) {
        const std::string text =
            std::to_string(1 + random() % 999'999'999'999'999'999ULL) + "E" + std::to_string(scale);
        ASSERT_EQ(parse_number(text).value.bits(),
                  testing::native_bits(testing::x87_parse_number(text).value))
            << text;
      }
    }
  }
  EXPECT_GT(in_range, 2000) << checked;
  EXPECT_GT(checked, 10000) << in_range;
}
#endif

}  // namespace
}  // namespace vist
