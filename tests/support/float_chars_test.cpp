#include "support/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/float_text.h"

namespace vist {
namespace {

std::string chars_of(float value) {
  char text[max_float_chars];
  return std::string(text, shortest_chars(value, text));
}

// The same text as shortest_text, the reference, which is itself held to
// std::to_chars. Every single was compared once (VIST_ALL_SINGLES=1 runs
// that again, in minutes); here a spread of every 9973rd bit pattern, which
// passes through every exponent, and the powers of two with their
// neighbours, whose rounding intervals are lopsided.
TEST(ShortestChars, TheSameTextAsShortestText) {
  const bool all = std::getenv("VIST_ALL_SINGLES") != nullptr;
  const std::uint32_t stride = all ? 1 : 9973;
  for (std::uint64_t bits = 0; bits < 0x7F800000U; bits += stride) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    for (const float v : {value, -value}) {
      ASSERT_EQ(chars_of(v), shortest_text(v)) << std::bit_cast<std::uint32_t>(v);
    }
  }
  for (int exponent = -149; exponent <= 127; ++exponent) {
    const float power = std::ldexp(1.0F, exponent);
    for (const float v : {power, std::nextafter(power, 0.0F), std::nextafter(power, 4 * power)}) {
      ASSERT_EQ(chars_of(v), shortest_text(v)) << std::bit_cast<std::uint32_t>(v);
    }
  }
}

TEST(ShortestChars, FormsOfTheText) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0F, "0"},           {-0.0F, "-0"},
      {0.2105F, "0.2105"},   {-0.25F, "-0.25"},
      {0.001F, "0.001"},  // as long as "1e-03": fixed
      {1e-4F, "1e-04"},
      {67108872.0F, "67108872"},
      {1e20F, "1e+20"},      {-1.17549435e-38F, "-1.1754944e-38"},
      {3.4028235e38F, "3.4028235e+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(chars_of(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace vist
