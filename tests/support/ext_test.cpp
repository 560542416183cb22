/*
 * Checks an 80-bit extended number type against x87 results. Fixed tables cover conversions,
 * rounding, special values, the ends of the range, comparisons, stores to single and text; random
 * chains of operations then reach combinations the tables do not list. The chains feed a digest
 * that is compared with a recorded constant, a check that needs no native x87. Where
 * VIST_NATIVE_X87 is set, the same kind of chain is also compared step by step with long double,
 * and the digest is computed again from native results. The digest depends on order, so changing
 * the operand draws or the chain runner changes it.
 */
#include "support/ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/ext_operands.h"
#include "support/ext_testing.h"

namespace vist {
namespace {

using testing::apply;
using testing::Op;
using testing::OperandSource;

// The explicit integer bit of an x87 significand. As an integer it is 2^63; as a whole significand
// it stands for 1.0, so with exponent 0x3FFF it encodes one.
constexpr std::uint64_t kTop = 1ULL << 63;
// The NaN the x87 makes for an invalid operation such as 0 / 0: negative and quiet, with no other
// significand bits set.
constexpr X87Bits kDefaultNanBits{0xFFFF, 0xC000'0000'0000'0000};

// Throws std::bad_optional_access if from_bits refuses the encoding, so an invalid table row ends
// its test while the table is still being built.
Ext bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Ext::from_bits({sign_exponent, significand}).value();
}

// 2^n, exactly.
Ext power_of_two(int n) { return bits(static_cast<std::uint16_t>(16383 + n), kTop); }

// The expectation is a bit pattern because == takes -0 for +0 and finds a NaN unequal to itself.
// The value is computed while the table is initialised, so the operation under test runs there and
// not in expect_bits.
struct BitsCase {
  const char* what;
  Ext value;
  X87Bits expected;
};

// EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
void expect_bits(const BitsCase& c) {
  EXPECT_EQ(c.value.bits(), c.expected)
      << c.what << ": got " << to_string(c.value) << ", want "
      << testing::text_of(c.expected);
}

// Widening only rebiases the exponent and pads the significand with zeros. The single 0.1 is 1.6 x
// 2^-4: its exponent becomes 16383 - 4 = 0x3FFB and its 24 bits CCCCCD move to the top of the 64.
// Single and double subnormals become normal here, as the exponent range is wider: 2^-149 gets
// exponent 16383 - 149 = 0x3F6A.
TEST(ExtTest, ConversionsAreExact) {
  const BitsCase cases[] = {
      {"zero", Ext(), {0, 0}},
      {"negative zero", Ext(-0.0), {0x8000, 0}},
      {"one", Ext(1), {0x3FFF, kTop}},
      {"single 0.1", Ext(0.1F), {0x3FFB, 0xCCCC'CD00'0000'0000}},
      {"double 0.1", Ext(0.1), {0x3FFB, 0xCCCC'CCCC'CCCC'D000}},
      {"largest single", Ext(std::numeric_limits<float>::max()), {0x407E, 0xFFFF'FF00'0000'0000}},
      {"smallest single", Ext(std::numeric_limits<float>::denorm_min()), {0x3F6A, kTop}},
      {"smallest double", Ext(std::numeric_limits<double>::denorm_min()), {0x3BCD, kTop}},
      {"a double subnormal", Ext(3 * std::numeric_limits<double>::denorm_min()),
       {0x3BCE, 0xC000'0000'0000'0000}},
      {"largest double", Ext(std::numeric_limits<double>::max()), {0x43FE, 0xFFFF'FFFF'FFFF'F800}},
      {"infinity", Ext(-std::numeric_limits<double>::infinity()), {0xFFFF, kTop}},
      {"single infinity", Ext(std::numeric_limits<float>::infinity()), {0x7FFF, kTop}},
      // A signalling NaN is quieted as the x87 loads it; the payload stays.
      {"double signalling NaN", Ext(std::bit_cast<double>(0x7FF0'0000'0000'0001ULL)),
       {0x7FFF, 0xC000'0000'0000'0800}},
      {"single quiet NaN", Ext(std::bit_cast<float>(0xFFC0'0001U)),
       {0xFFFF, 0xC000'0100'0000'0000}},
      {"64-bit integer", Ext(std::numeric_limits<std::int64_t>::min()), {0xC03E, kTop}},
      {"largest 64-bit", Ext(std::numeric_limits<std::uint64_t>::max()), {0x403E, ~0ULL}},
      {"32-bit integer", Ext(-5), {0xC001, 0xA000'0000'0000'0000}},
      {"x87 subnormal", bits(0x0000, 1), {0x0000, 1}},
      {"largest x87 subnormal", bits(0x8000, ~0ULL >> 1), {0x8000, ~0ULL >> 1}},
      {"x87 signalling NaN, as it is", bits(0xFFFF, kTop | 1), {0xFFFF, kTop | 1}},
  };
  for (const BitsCase& c : cases) expect_bits(c);
}

// Only the encodings the x87 makes; of the others, which it loads but
// never makes, it refuses the first three as operands and keeps the last
// through a negation, neither of which this type models.
TEST(ExtTest, FromBitsTakesOnlyTheEncodingsTheX87Makes) {
  // Each row breaks one rule: the top significand bit must be set when the exponent field is
  // nonzero and clear when it is zero.
  const struct {
    const char* what;
    X87Bits bits;
  } refused[] = {
      {"pseudo-infinity", {0x7FFF, 0}},
      {"negative pseudo-infinity", {0xFFFF, 0}},
      {"pseudo-NaN", {0x7FFF, 0x4000'0000'0000'0001}},
      {"signalling pseudo-NaN", {0xFFFF, 1}},
      {"unnormal", {0x3FFF, 0x4000'0000'0000'0000}},
      {"unnormal zero", {0x0001, 0}},
      {"unnormal at the top", {0x7FFE, ~0ULL >> 1}},
      {"pseudo-denormal", {0x0000, kTop}},
      {"negative pseudo-denormal", {0x8000, ~0ULL}},
  };
  for (const auto& r : refused) EXPECT_FALSE(Ext::from_bits(r.bits).has_value()) << r.what;

  // Every other encoding reads back as itself.
  testing::OperandSource source(5);
  // The round trip compares bits, as NaNs are among the operands drawn. It covers the encodings
  // the source produces, not the whole format.
  for (int i = 0; i < 100000; ++i) {
    const Ext x = source.next();
    const std::optional<Ext> back = Ext::from_bits(x.bits());
    ASSERT_TRUE(back.has_value() && back->bits() == x.bits()) << x;
  }
}

TEST(ExtTest, EachOperationRoundsOnceToNearestEven) {
  // At 2^63 the last significand bit is worth exactly 1, so adding 0.5 gives a tie. Just below
  // 2^63 it is worth 0.5, so there subtracting 0.25 is the tie.
  const Ext two63 = Ext(kTop);
  // The parentheses in the near-tie rows matter: 0.5 + 2^-60 is exact, so only the outer addition
  // rounds. Added one at a time, the 0.5 would round away first and the 2^-60 could not bring it
  // back. For the product tie, (2^32 + 1)^2 = 2^64 + 2^33 + 1, where the unit is 2; the final 1 is
  // half a unit and is dropped, because the significand 2^63 + 2^32 is even.
  const BitsCase cases[] = {
      {"1/3", Ext(1) / 3, {0x3FFD, 0xAAAA'AAAA'AAAA'AAAB}},
      {"2/3", Ext(2) / 3, {0x3FFE, 0xAAAA'AAAA'AAAA'AAAB}},
      {"1/10", Ext(1) / 10, {0x3FFB, 0xCCCC'CCCC'CCCC'CCCD}},
      {"exact quotient", Ext(1) / 4, {0x3FFD, kTop}},
      // Half a unit: to the even neighbour, down or up.
      {"tie, even", two63 + 0.5, {0x403E, kTop}},
      {"tie, odd", Ext(kTop + 1) + 0.5, {0x403E, kTop + 2}},
      {"tie carried into the exponent", Ext(~0ULL) + 0.5, {0x403F, kTop}},
      {"just above a tie", two63 + (Ext(0.5) + 0x1p-60), {0x403E, kTop + 1}},
      {"just below a tie", Ext(kTop + 1) + (Ext(0.5) - 0x1p-60), {0x403E, kTop + 1}},
      // Below a power of two the unit is half as large.
      {"far below", two63 - 0x1p-70, {0x403E, kTop}},
      {"tie below a power of two", two63 - 0.25, {0x403E, kTop}},
      {"tie, odd, below", two63 - 0.75, {0x403D, ~0ULL - 1}},
      {"cancellation", Ext(kTop + 1) - two63, {0x3FFF, kTop}},
      // Products of 65 and more bits.
      {"product tie", Ext(0x1'0000'0001ULL) * Ext(0x1'0000'0001ULL),
       {0x403F, 0x8000'0001'0000'0000}},
      {"product tie, odd", Ext(0x1'0000'0001ULL) * Ext(0x1'0000'0003ULL),
       {0x403F, 0x8000'0002'0000'0002}},
      {"product of two 64-bit values", Ext(~0ULL) * Ext(~0ULL), {0x407E, ~0ULL - 1}},
      {"quotient near 2", Ext(~0ULL) / Ext(kTop), {0x3FFF, ~0ULL}},
      {"quotient near 1/2", Ext(kTop) / Ext(~0ULL), {0x3FFE, kTop + 1}},
  };
  for (const BitsCase& c : cases) expect_bits(c);
}

TEST(ExtTest, ZerosInfinitiesAndNaNs) {
  const Ext inf = Ext::infinity();
  // Differs from the signalling NaN below only in bit 62, the quiet bit, so its bits are also the
  // expected result wherever that one is quieted.
  const Ext quiet = bits(0x7FFF, 0xC000'0000'0000'1234);
  const Ext signalling = bits(0x7FFF, 0x8000'0000'0000'1234);
  // NaNs must be ranked before they are quieted. In the row with one signalling and one quiet NaN,
  // quieting first would let payload 0x1234 beat 1 and return the wrong operand. The subtraction
  // rows also catch a subtraction done by negating the second operand: -quiet - quiet would then
  // see two negative NaNs and lose the positive sign.
  const BitsCase cases[] = {
      {"+0 + -0", Ext(0.0) + Ext(-0.0), {0, 0}},
      {"-0 + -0", Ext(-0.0) + Ext(-0.0), {0x8000, 0}},
      {"-0 - +0", Ext(-0.0) - Ext(0.0), {0x8000, 0}},
      {"x - x", Ext(5) - Ext(5), {0, 0}},
      {"-x + x", Ext(-5) + Ext(5), {0, 0}},
      {"-0 x 5", Ext(-0.0) * 5, {0x8000, 0}},
      {"0 / -5", Ext(0) / -5, {0x8000, 0}},
      {"-x", -Ext(2), {0xC000, kTop}},
      {"-0", -Ext(), {0x8000, 0}},
      {"inf - inf", inf - inf, kDefaultNanBits},
      {"inf + inf", inf + inf, {0x7FFF, kTop}},
      {"0 x inf", Ext() * inf, kDefaultNanBits},
      {"0 / 0", Ext() / Ext(), kDefaultNanBits},
      {"inf / inf", inf / inf, kDefaultNanBits},
      {"1 / 0", Ext(1) / Ext(), {0x7FFF, kTop}},
      {"1 / -0", Ext(1) / Ext(-0.0), {0xFFFF, kTop}},
      {"1 / inf", Ext(1) / -inf, {0x8000, 0}},
      {"inf x -2", inf * -2, {0xFFFF, kTop}},
      {"quiet NaN passed on", quiet + 1, quiet.bits()},
      {"quiet NaN not negated", Ext(1) - quiet, quiet.bits()},
      {"signalling NaN quieted", signalling * 2, quiet.bits()},
      {"of two NaNs the quiet one", signalling + bits(0x7FFF, 0xC000'0000'0000'0001),
       {0x7FFF, 0xC000'0000'0000'0001}},
      {"of two quiet NaNs the larger", bits(0xFFFF, 0xC000'0000'0000'0001) / quiet, quiet.bits()},
      // Equal significands: the positive one, whichever operand it is.
      {"-NaN + NaN", -quiet + quiet, quiet.bits()},
      {"NaN x -NaN", quiet * -quiet, quiet.bits()},
      {"-NaN - NaN", -quiet - quiet, quiet.bits()},
      {"NaN / -NaN", quiet / -quiet, quiet.bits()},
      {"-sNaN / sNaN, quieted", -signalling / signalling, quiet.bits()},
      {"sNaN - -sNaN, quieted", signalling - -signalling, quiet.bits()},
      {"-NaN + -NaN", -quiet + -quiet, (-quiet).bits()},
  };
  for (const BitsCase& c : cases) expect_bits(c);
}

TEST(ExtTest, ResultsBelowAndAboveTheRange) {
  const Ext tiny = Ext::smallest_subnormal();
  // Subnormal results count in units of 2^-16445. The product row is 2^-16399 - 2^-16463, or 2^46
  // - 2^-18 units, which rounds to 2^46. The row that reaches the normal range is 2^63 - 0.5
  // units, a tie that goes to the even 2^63 and so takes exponent 1. At the other end, the largest
  // value has an odd significand, so a tie there rounds up to infinity.
  const BitsCase cases[] = {
      {"half the smallest normal", Ext::smallest_normal() / 2, {0, 0x4000'0000'0000'0000}},
      {"smallest subnormal", tiny, {0, 1}},
      {"half the smallest subnormal: tie to zero", tiny / 2, {0, 0}},
      {"1.5 subnormal units: tie to two", tiny * 1.5, {0, 2}},
      {"just above half a unit", tiny * (Ext(0.5) + 0x1p-60), {0, 1}},
      {"negative, rounded to zero", -tiny / 3, {0x8000, 0}},
      // The rounding happens once, at the subnormal's last place.
      {"subnormal from a product", power_of_two(-8000) * bits(0x3FFF - 8400, 0xFFFF'FFFF'FFFF'FFFF),
       {0, 0x0000'4000'0000'0000}},
      {"tie rounded up into the normal range", Ext::smallest_normal() * bits(0x3FFE, ~0ULL),
       {0x0001, kTop}},
      {"largest", Ext::largest(), {0x7FFE, ~0ULL}},
      {"twice the largest", Ext::largest() * 2, {0x7FFF, kTop}},
      {"largest plus half a unit: tie to infinity",
       Ext::largest() + power_of_two(16383 - 64), {0x7FFF, kTop}},
      {"largest plus less than half a unit",
       Ext::largest() + power_of_two(16383 - 65), {0x7FFE, ~0ULL}},
      {"negative overflow", -Ext::largest() / 0.5, {0xFFFF, kTop}},
      {"square of a huge value", power_of_two(9000) * power_of_two(9000), {0x7FFF, kTop}},
  };
  for (const BitsCase& c : cases) expect_bits(c);
}

TEST(ExtTest, ComparisonsTreatZerosAsEqualAndNaNsAsUnordered) {
  const Ext nan = Ext::default_nan();
  EXPECT_TRUE(Ext(0.0) == Ext(-0.0));
  EXPECT_FALSE(Ext(-0.0) < Ext(0.0));
  EXPECT_TRUE(Ext(-0.0) <= Ext(0.0));
  EXPECT_TRUE(Ext(-0.0) >= Ext(0.0));
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  // The comparisons are joined with ||, so a single one that holds for a NaN operand fails the
  // check.
  for (const Ext x : {Ext(0), Ext(1), -Ext::infinity()}) {
    EXPECT_FALSE(nan < x || x < nan || nan <= x || x <= nan || nan > x || nan >= x) << x;
  }
  // Ordered: each value below the next.
  const Ext ordered[] = {-Ext::infinity(), -Ext::largest(), Ext(-2), Ext(-1.5), Ext(-1),
                         -Ext::smallest_subnormal(), Ext(0), Ext::smallest_subnormal(),
                         Ext::smallest_normal(), Ext(1), Ext(kTop) + 1, Ext(~0ULL),
                         Ext::largest(), Ext::infinity()};
  // Index order stands in for value order, so the array must stay strictly ascending; a new value
  // has to go in at its place. Both loops run over the whole array, which tests each pair in both
  // directions and each value against itself.
  for (std::size_t i = 0; i < std::size(ordered); ++i) {
    for (std::size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << ordered[i] << " < " << ordered[j];
      EXPECT_EQ(ordered[i] <= ordered[j], i <= j) << ordered[i] << " <= " << ordered[j];
      EXPECT_EQ(ordered[i] == ordered[j], i == j) << ordered[i] << " == " << ordered[j];
    }
  }
  // Against the other types, through their exact conversions.
  EXPECT_TRUE(Ext(0.1F) > 0.1);
  // 16777217 is 2^24 + 1, which no single can hold. Had it been rounded to single on the way, the
  // two sides would be equal.
  EXPECT_TRUE(Ext(16777217) > 16777216.0F);
}

TEST(ExtTest, ToFloatRoundsOnceWithSubnormalsAndOverflow) {
  struct FloatCase {
    const char* what;
    Ext value;
    std::uint32_t expected;
  };
  const Ext one = Ext(1);
  // Near 1 a single's unit is 2^-23, so 2^-24 is the tie. The extra 2^-63 or 2^-62 fits in 64 bits
  // but not in a double, so a conversion that went through double would see a plain tie and round
  // the wrong way. For the NaN row, 0xC000'0300'0000'0000 shifted right by 40 is 0xC00003; without
  // the integer bit, and with sign and exponent added, that is 0xFFC0'0003.
  const FloatCase cases[] = {
      {"tie, even", one + 0x1p-24, 0x3F80'0000},
      {"just above the tie", one + 0x1p-24 + 0x1p-63, 0x3F80'0001},
      {"tie, odd", one + 0x1p-23 + 0x1p-24, 0x3F80'0002},
      {"just below the tie", one + 0x1p-23 + 0x1p-24 - 0x1p-62, 0x3F80'0001},
      {"negative zero", Ext(-0.0), 0x8000'0000},
      {"largest single", Ext(std::numeric_limits<float>::max()), 0x7F7F'FFFF},
      {"largest plus half a unit: tie to infinity",
       Ext(std::numeric_limits<float>::max()) + 0x1p103, 0x7F80'0000},
      {"largest plus less than half", Ext(std::numeric_limits<float>::max()) + 0x1.FFFFFEp102,
       0x7F7F'FFFF},
      {"far above", -power_of_two(200), 0xFF80'0000},
      {"half the smallest subnormal: tie to zero", Ext(0x1p-150), 0},
      {"just above it", Ext(0x1p-150) + 0x1p-200, 1},
      {"1.5 subnormal units: tie to two", Ext(0x1.8p-149), 2},
      {"far below", power_of_two(-200), 0},
      {"below the normal range, rounded up into it", Ext(0x1p-126) - 0x1p-151, 0x0080'0000},
      {"a subnormal", Ext(0x1p-140) + 0x1p-149 + 0x1p-151, 0x0000'0201},
      {"an x87 subnormal", -Ext::smallest_subnormal(), 0x8000'0000},
      {"infinity", Ext::infinity(), 0x7F80'0000},
      {"NaN keeps its sign and the top of its payload", bits(0xFFFF, 0xC000'0300'0000'0000),
       0xFFC0'0003},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value.to_float()), c.expected) << c.what;
  }
}

// The significand is printed as an integer, so the power of two is 63 lower than the value's own
// exponent: 1 is 2^63 x 2^-63.
TEST(ExtTest, TextIsExact) {
  EXPECT_EQ(to_string(Ext(1)), "0x8000000000000000p-63");
  EXPECT_EQ(to_string(Ext(-0.0)), "-0x0000000000000000p+0");
  EXPECT_EQ(to_string(Ext::smallest_subnormal()), "0x0000000000000001p-16445");
  EXPECT_EQ(to_string(-Ext::infinity()), "-inf");
  EXPECT_EQ(to_string(Ext::default_nan()), "-nan(0xc000000000000000)");
}

// --- Chains of operations, against a recorded digest and the x87 --------------


// FNV-1a over the bits of every result and of its rounding to single.
struct Digest {
  std::uint64_t value = 0xCBF2'9CE4'8422'2325;
  // Takes the bytes lowest first by shifting, so the digest does not depend on the machine's byte
  // order.
  void add(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      value ^= (word >> (8 * i)) & 0xFF;
      value *= 0x100'0000'01B3;
    }
  }
  // The single's bits fill the low 32 bits and the sign and exponent sit above them, so the fields
  // cannot overlap in the word.
  void add(X87Bits bits, float stored) {
    add(bits.significand);
    add(std::uint64_t{bits.sign_exponent} << 32 | std::bit_cast<std::uint32_t>(stored));
  }
};

// A chain: an operand, then one to five operations with a fresh operand or
// the chain's own value (squares, x - x, x / x).
template <typename Visit>
void run_chains(std::uint64_t seed, int count, Visit visit) {
  OperandSource source(seed);
  for (int i = 0; i < count; ++i) {
    Ext x = source.next();
    const int length = 1 + source.below(5);
    for (int k = 0; k < length; ++k) {
      // When the chain's own value is reused, no operand is drawn, so this choice also shifts the
      // rest of the random sequence.
      const Ext y = source.below(8) == 0 ? x : source.next();
      // Relies on Op having exactly four enumerators numbered from 0; reordering them would change
      // the operations behind the recorded digest.
      const auto op = static_cast<Op>(source.below(4));
      const Ext result = apply(op, x, y);
      visit(op, x, y, result);
      x = result;
    }
  }
}

// What the x87 gave for the chains of seed 1; the same on every processor.
constexpr std::uint64_t kRecordedDigest = 0xE0E8'8CEB'392F'C080;

TEST(ExtChains, GiveTheDigestRecordedFromTheX87) {
  Digest digest;
  // Seed and count belong to the recorded constant and cannot be changed without recording it
  // again.
  run_chains(1, 300000, [&](Op, Ext, Ext, Ext result) { digest.add(result.bits(), result.to_float()); });
  EXPECT_EQ(digest.value, kRecordedDigest) << std::hex << "0x" << digest.value;
}

#if VIST_NATIVE_X87
TEST(ExtChains, AgreeWithTheX87OnAll80BitsAndOnTheStore) {
  int mismatches = 0;
  // The native operands are converted from the chain's values at each step, so a mismatch is
  // judged on its own and does not carry a native error forward.
  run_chains(2, 400000, [&](Op op, Ext x, Ext y, Ext result) {
    const long double native = apply<long double>(op, testing::to_native(x), testing::to_native(y));
    const X87Bits want = testing::native_bits(native);
    const auto want_float = std::bit_cast<std::uint32_t>(static_cast<float>(native));
    const auto got_float = std::bit_cast<std::uint32_t>(result.to_float());
    // The count rises only on a mismatch, because && stops early. Ten are described in full, and
    // the check after the run reports the total.
    if ((result.bits() != want || got_float != want_float) && ++mismatches <= 10) {
      ADD_FAILURE() << to_string(x) << " op " << static_cast<int>(op) << " " << to_string(y)
                    << ": got " << to_string(result) << " / " << std::hex << got_float
                    << ", x87 " << testing::text_of(want) << " / " << want_float;
    }
  });
  EXPECT_EQ(mismatches, 0);
}

TEST(ExtChains, RecordedDigestIsTheX87s) {
  Digest digest;
  // The visitor ignores the Ext result, but the chain still advances by it, so a wrong result
  // would change the later operands here too.
  run_chains(1, 300000, [&](Op op, Ext x, Ext y, Ext) {
    // The x87's own result and its own store to single.
    const long double native = apply<long double>(op, testing::to_native(x), testing::to_native(y));
    digest.add(testing::native_bits(native), static_cast<float>(native));
  });
  EXPECT_EQ(digest.value, kRecordedDigest) << std::hex << "0x" << digest.value;
}

TEST(ExtTest, ConversionsAgreeWithTheX87) {
  OperandSource source(3);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t b = source.bits();
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    const auto d = std::bit_cast<double>(b);
    // The shift of 0 to 63 places gives integers of many magnitudes; being arithmetic, it keeps
    // the sign.
    const auto n = static_cast<std::int64_t>(b) >> source.below(64);
    const std::uint64_t u = b >> source.below(64);
    ASSERT_EQ(Ext(f).bits(), testing::native_bits(static_cast<long double>(f))) << f;
    ASSERT_EQ(Ext(d).bits(), testing::native_bits(static_cast<long double>(d))) << d;
    ASSERT_EQ(Ext(n).bits(), testing::native_bits(static_cast<long double>(n))) << n;
    ASSERT_EQ(Ext(u).bits(), testing::native_bits(static_cast<long double>(u))) << u;
    const Ext x = source.next();
    const long double native = testing::to_native(x);
    ASSERT_EQ(testing::from_native(native).bits(), x.bits());
    ASSERT_EQ(std::bit_cast<std::uint32_t>(x.to_float()),
              std::bit_cast<std::uint32_t>(static_cast<float>(native)))
        << x;
    const Ext y = source.next();
    const long double native_y = testing::to_native(y);
    // The outcomes are compared as booleans, so pairs with a NaN are covered as well: both sides
    // must call them unordered.
    ASSERT_EQ(x == y, native == native_y) << x << " " << y;
    ASSERT_EQ(x < y, native < native_y) << x << " " << y;
    ASSERT_EQ(x <= y, native <= native_y) << x << " " << y;
  }
}
#endif

}  // namespace
}  // namespace vist
