#include "support/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/shortest_reference.h"

namespace vist {
namespace {

TEST(ShortestText, TheFewestDigitsThatReadBackAsTheSameSingle) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0F, "0"},
      {-0.0F, "-0"},
      {0.2105F, "0.2105"},  // not 0.21050000190734863, the single's exact value
      {0.3F, "0.3"},
      {1.0F / 3.0F, "0.33333334"},
      {1e20F, "1e+20"},
      {67108872.0F, "67108872"},  // exact, not the 67108870 that also reads back
      {-1.5e-7F, "-1.5e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    const std::string out = shortest_text(c.value);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(std::strtof(out.c_str(), nullptr), c.value) << out;
  }
}

// Against the standard library's shortest form, on the singles where a
// shortest form is hardest to find (powers of two, whose interval is
// narrower below than above, and their neighbours) and on a spread of others.
TEST(ShortestText, AgreesWithToChars) {
  std::vector<float> values;
  for (int exponent = -149; exponent <= 127; ++exponent) {
    const float power = std::ldexp(1.0F, exponent);
    values.insert(values.end(), {power, std::nextafter(power, 0.0F), std::nextafter(power, 2 * power)});
  }
  std::mt19937 random(2026);
  while (values.size() < 50000) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const float value : values) {
    for (const float signed_value : {value, -value}) {
      const std::string out = shortest_text(signed_value);
      char expected[32];
      const auto end = std::to_chars(expected, expected + sizeof expected, signed_value).ptr;
      ASSERT_EQ(out, std::string(expected, end)) << std::bit_cast<std::uint32_t>(signed_value);
    }
  }
}

// The same text as the reference's exact digit generation. Every single
// was compared once (VIST_ALL_SINGLES=1 runs that again, in minutes); here
// a spread of every 9973rd bit pattern, which passes through every
// exponent, and the powers of two with their neighbours, whose rounding
// intervals are lopsided. The text written into a buffer is the same.
TEST(ShortestText, TheSameTextAsTheExactReference) {
  const bool all = std::getenv("VIST_ALL_SINGLES") != nullptr;
  const std::uint32_t stride = all ? 1 : 9973;
  const auto check = [](float v) {
    char text[max_float_chars];
    const std::string chars(text, shortest_chars(v, text));
    ASSERT_EQ(chars, testing::reference_shortest_text(v)) << std::bit_cast<std::uint32_t>(v);
    ASSERT_EQ(shortest_text(v), chars);
  };
  for (std::uint64_t bits = 0; bits < 0x7F800000U; bits += stride) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    check(value);
    check(-value);
  }
  for (int exponent = -149; exponent <= 127; ++exponent) {
    const float power = std::ldexp(1.0F, exponent);
    for (const float v : {power, std::nextafter(power, 0.0F), std::nextafter(power, 4 * power)})
      check(v);
  }
}

}  // namespace
}  // namespace vist
