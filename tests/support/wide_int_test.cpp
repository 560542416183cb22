/*
 * Holds the portable 64-bit and 128-bit arithmetic to the forms the build uses, and both to
 * results worked out by hand. Random operands from a seeded OperandSource go through the two forms
 * side by side, and the first difference ends the test. The hand-made cases are a template run
 * once for each 128-bit type, so they also cover targets where the comparison with the compiler's
 * own integer is not built.
 */
#include "support/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/ext_operands.h"

namespace vist::wide {
namespace {

using vist::testing::OperandSource;

constexpr std::uint64_t kAll = ~std::uint64_t{0};

TEST(WideTest, PortableFormsAgreeWithTheCompilers) {
  OperandSource source(7);
  for (int i = 0; i < 200000; ++i) {
    // The second draw shifts the first one right by up to 63 bits, which varies the operands'
    // widths; unshifted draws would seldom be short.
    const std::uint64_t a = source.bits() >> source.below(64);
    const std::uint64_t b = source.bits() >> source.below(64);
    const Product p = multiply(a, b);
    const Product q = multiply_portable(a, b);
    ASSERT_TRUE(p.high == q.high && p.low == q.low) << a << " x " << b;

    // Any divisor, the quotient below 2^64.
    const std::uint64_t divisor = (source.bits() >> source.below(64)) | 1;
    // The high word stays below the divisor, or the quotient would not fit 64 bits. With divisor
    // 3, high 2 and low all ones, the dividend is 3 x 2^64 - 1: quotient 2^64 - 1, remainder 2,
    // the largest that fits.
    const std::uint64_t high = source.below(4) == 0 ? divisor - 1 : source.bits() % divisor;
    const std::uint64_t low = source.below(4) == 0 ? kAll : source.bits();
    const Quotient d = divide(high, low, divisor);
    const Quotient e = divide_portable(high, low, divisor);
    ASSERT_TRUE(d.quotient == e.quotient && d.remainder == e.remainder)
        << high << ":" << low << " / " << divisor;
    // quotient x divisor + remainder gives the dividend back.
    const Product back = multiply_portable(d.quotient, divisor);
    // The sum wraps at 2^64; a result smaller than back.low shows that it did, and that carry
    // belongs to the high word.
    const std::uint64_t back_low = back.low + d.remainder;
    ASSERT_TRUE(back_low == low && back.high + (back_low < back.low ? 1 : 0) == high &&
                d.remainder < divisor);
  }
}

// Carries and borrows between the words, shifts across them, and the
// ends of the range, for the portable form and for the one in use (the
// same on targets without a 128-bit integer).
template <class Number>
void expect_exact_cases() {
  const auto equal = [](Number n, std::uint64_t high, std::uint64_t low) {
    return n.high() == high && n.low() == low;
  };
  EXPECT_TRUE(equal(Number(0, kAll) + Number(1), 1, 0));
  EXPECT_TRUE(equal(Number(kAll, kAll) + Number(1), 0, 0));
  EXPECT_TRUE(equal(Number(1, 0) - Number(1), 0, kAll));
  EXPECT_TRUE(equal(Number(0) - Number(1), kAll, kAll));
  // The low words give 3 - 7 = 2^64 - 4, which is kAll - 3, and the borrow leaves 5 - 2 - 1 = 2
  // above.
  EXPECT_TRUE(equal(Number(5, 3) - Number(2, 7), 2, kAll - 3));
  // (2^64 - 1) x 10 = 9 x 2^64 + (2^64 - 10): the carry is 9 and the low word kAll - 9.
  EXPECT_TRUE(equal(Number(0, kAll) * 10, 9, kAll - 9));
  EXPECT_TRUE(equal(Number(1, kAll) * 10, 19, kAll - 9));
  EXPECT_TRUE(equal(Number(3, 1ULL << 63) * 2, 7, 0));
  // Shifts by 0 and by 64 are cases of their own for a two-word form: shifting a 64-bit word by 64
  // is undefined in C++.
  EXPECT_TRUE(equal(Number(0x8000'0000'0000'0001ULL) << 0, 0, 0x8000'0000'0000'0001ULL));
  EXPECT_TRUE(equal(Number(0x8000'0000'0000'0001ULL) << 1, 1, 2));
  EXPECT_TRUE(equal(Number(1) << 63, 0, 1ULL << 63));
  EXPECT_TRUE(equal(Number(3) << 64, 3, 0));
  EXPECT_TRUE(equal(Number(3) << 127, 1ULL << 63, 0));
  EXPECT_TRUE(equal(Number(0xFF, 0xF000'0000'0000'0000ULL) << 4, 0xFFF, 0));

  EXPECT_TRUE(Number(0, kAll) < Number(1, 0));
  EXPECT_TRUE(Number(1, 1) < Number(1, 2));
  EXPECT_FALSE(Number(1, 2) < Number(1, 2));
  EXPECT_TRUE(Number(1, 2) <= Number(1, 2));
  EXPECT_TRUE(Number(2, 0) > Number(1, kAll));
  EXPECT_TRUE(Number(1, 0) >= Number(0, kAll));
  EXPECT_TRUE(Number(7, 8) == Number(7, 8));
  EXPECT_FALSE(Number(7, 8) == Number(8, 7));

  EXPECT_EQ(Number().bit_width(), 0);
  EXPECT_EQ(Number(1).bit_width(), 1);
  EXPECT_EQ(Number(kAll).bit_width(), 64);
  EXPECT_EQ(Number(1, 0).bit_width(), 65);
  EXPECT_EQ(Number(kAll, 0).bit_width(), 128);
}

TEST(WideTest, Uint128CarriesBetweenItsWords) {
  expect_exact_cases<Uint128Portable>();
  expect_exact_cases<Uint128>();
}

#if defined(__SIZEOF_INT128__)
TEST(WideTest, PortableUint128AgreesWithTheCompilers) {
  OperandSource source(11);
  const auto draw = [&] {
    const std::uint64_t high = source.bits() >> source.below(64);
    const std::uint64_t low = source.below(4) == 0 ? kAll : source.bits();
    return source.below(4) == 0 ? Uint128Portable(low) : Uint128Portable(high, low);
  };
  const auto same = [](Uint128Portable p, Uint128 n) {
    return p.high() == n.high() && p.low() == n.low();
  };
  for (int i = 0; i < 200000; ++i) {
    const Uint128Portable a = draw();
    // Independent draws would hardly ever be equal, so b is sometimes a itself, to exercise == and
    // the equal side of <=.
    const Uint128Portable b = source.below(8) == 0 ? a : draw();
    const Uint128 a_in_use(a.high(), a.low());
    const Uint128 b_in_use(b.high(), b.low());
    const std::uint64_t factor = source.bits() >> source.below(64);
    const int bits = source.below(128);
    ASSERT_TRUE(same(a + b, a_in_use + b_in_use));
    // Nothing orders a and b, so a smaller a makes both forms wrap modulo 2^128.
    ASSERT_TRUE(same(a - b, a_in_use - b_in_use));
    ASSERT_TRUE(same(a * factor, a_in_use * factor)) << factor;
    ASSERT_TRUE(same(a << bits, a_in_use << bits)) << bits;
    ASSERT_EQ(a < b, a_in_use < b_in_use);
    ASSERT_EQ(a <= b, a_in_use <= b_in_use);
    ASSERT_EQ(a == b, a_in_use == b_in_use);
    ASSERT_EQ(a.bit_width(), a_in_use.bit_width());
  }
}
#endif

}  // namespace
}  // namespace vist::wide
