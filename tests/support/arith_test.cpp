#include "support/arith.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "support/ext_testing.h"

namespace vist {
namespace {

int fault_reported_by(Arith& arith) {
  try {
    arith.check_statement_end(Place::compute_q);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.place(), Place::compute_q);
    return e.number();
  }
  return 0;
}

TEST(Arith, DoubleConstantsStoreToTheirSingleBitPatterns) {
  Arith arith;
  EXPECT_EQ(arith.store(0.1885).bits(), 0x3E410625U);
  EXPECT_EQ(arith.store(0.2105).bits(), 0x3E578D50U);
  EXPECT_EQ(static_cast<double>(arith.store(0.1885).value()), 0.18850000202655792);
  EXPECT_EQ(arith.pending_arith_error(), 0);
}

TEST(Arith, ArithmeticOnSinglesIsExtended) {
  Arith arith;
  const Single third = arith.store(Ext(1) / 3);
  // The product is exact in extended and differs from its single rounding.
  const auto product = third * third;
  static_assert(std::is_same_v<decltype(product), const Ext>);
  EXPECT_NE(product, Ext(product.to_float()));
  // A sum that only extended precision keeps: 2^24 + 1 is not a single.
  const Single big = arith.store(16777216.0);
  EXPECT_EQ((big + 1) - big, 1);
  EXPECT_EQ(arith.store(big + 1).value(), 16777216.0F);
}

TEST(Arith, StoreRoundsOnceToNearestEven) {
  Arith arith;
  // Halfway between two singles goes to the even one, not up.
  const Ext halfway = 1 + Ext(std::numeric_limits<float>::epsilon()) / 2;
  EXPECT_EQ(arith.store(halfway).value(), 1.0F);
  // Just above halfway rounds up: a double rounding via double would not.
  const Ext above = halfway + Ext(std::ldexp(1.0, -63));  // one unit of Ext
  EXPECT_EQ(arith.store(above).value(), 1 + std::numeric_limits<float>::epsilon());
}

TEST(Arith, OverflowOnStoreRecordsSix) {
  Arith arith;
  const Single s = arith.store(1E39);
  EXPECT_EQ(s.value(), 0.0F);
  EXPECT_EQ(fault_reported_by(arith), 6);
  Arith negative;
  negative.store(-1E39);
  EXPECT_EQ(negative.pending_arith_error(), 6);
}

TEST(Arith, TinyValuesBecomeSubnormalOrZeroSilently) {
  Arith arith;
  EXPECT_EQ(arith.store(1E-50).value(), 0.0F);
  EXPECT_GT(arith.store(1E-40).value(), 0.0F);
  EXPECT_EQ(arith.pending_arith_error(), 0);
  EXPECT_NO_THROW(arith.check_statement_end(Place::compute_q));
}

TEST(Arith, DivisionByZeroRecordsElevenAndZeroByZeroToo) {
  for (Ext numerator : {Ext(1), Ext(0), Ext(-3)}) {
    Arith arith;
    arith.divide(numerator, 0);
    EXPECT_EQ(fault_reported_by(arith), 11) << numerator;
  }
  Arith arith;
  EXPECT_EQ(arith.divide(1, 4), 0.25);
  EXPECT_EQ(arith.pending_arith_error(), 0);
}

TEST(Arith, OnlyTheFirstFaultIsKept) {
  Arith arith;
  arith.store(1E39);
  arith.divide(1, 0);
  EXPECT_EQ(fault_reported_by(arith), 6);
  arith.clear();
  EXPECT_EQ(arith.pending_arith_error(), 0);
}

TEST(Arith, NotANumberRecordsFive) {
  Arith arith;
  arith.store(Ext::default_nan());
  EXPECT_EQ(arith.pending_arith_error(), 5);
}

// Two singles multiply, add and subtract as their extended values do, bit
// for bit: every kind of single, and sums on either side of 2^40 apart.
TEST(Arith, ArithmeticOfTwoSinglesIsThatOfTheirExtendedValues) {
  std::mt19937_64 random(40);
  auto any_single = [&] {
    const auto bits = static_cast<std::uint32_t>(random());
    switch (random() % 4) {
      case 0:
        return std::bit_cast<float>(bits);  // anything, subnormals, NaNs
      case 1:
        return std::bit_cast<float>(bits & 0x807F'FFFFU);  // zero or subnormal
      default:
        return std::bit_cast<float>((bits & 0x807F'FFFFU) | (0x3C00'0000U + (bits >> 8) % 0x0800'0000U));
    }
  };
  for (int i = 0; i < 1'000'000; ++i) {
    const float x = any_single();
    float y = any_single();
    if (i % 3 == 0) {  // 38 to 41 binades apart, or the same binade
      const int apart = static_cast<int>(random() % 5) - 1 + 38;
      y = std::ldexp(x, i % 2 == 0 ? -apart : (random() % 2 == 0 ? 0 : apart));
      if (random() % 2 == 0) y = -y;
    }
    const Single a = Single::exactly(x);
    const Single b = Single::exactly(y);
    ASSERT_EQ((a * b).bits(), (Ext(x) * Ext(y)).bits()) << x << " * " << y;
    ASSERT_EQ((a + b).bits(), (Ext(x) + Ext(y)).bits()) << x << " + " << y;
    ASSERT_EQ((a - b).bits(), (Ext(x) - Ext(y)).bits()) << x << " - " << y;
  }
}

}  // namespace
}  // namespace vist
