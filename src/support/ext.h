// Ext: the extended precision in which every expression is evaluated, as
// the x87 unit evaluates it with 64-bit precision and rounding to nearest:
// a 64-bit significand, the x87's exponent range with its subnormals, each
// operation rounded once to nearest, ties to even, overflow to infinity
// and an invalid operation to the x87's default NaN. The same integer code
// on every processor, so the figures never depend on the machine.
//
// Conversions from single and double precision and from integers of up to
// 64 bits are exact and implicit; there is none from long double, whose
// format differs between processors. Arith::store rounds to single.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

#include "support/wide_int.h"

// The fast paths are small enough to be worth inlining at every use.
#if defined(__GNUC__)
#define VIST_EXT_INLINE [[gnu::always_inline]] inline
#else
#define VIST_EXT_INLINE inline
#endif

namespace vist {

// An x87 extended value as its 80 bits: the sign and the 15-bit biased
// exponent, then the 64-bit significand with its integer bit.
struct X87Bits {
  std::uint16_t sign_exponent = 0;
  std::uint64_t significand = 0;
  friend bool operator==(const X87Bits&, const X87Bits&) = default;
};

class Ext {
 public:
  constexpr Ext() = default;  // +0
  // Implicit, since they are exact, like the x87's loads.
  // NOLINTBEGIN(google-explicit-constructor)
  constexpr Ext(float value);   // cppcheck-suppress noExplicitConstructor
  constexpr Ext(double value);  // cppcheck-suppress noExplicitConstructor
  template <std::integral Integer>
  constexpr Ext(Integer value);  // cppcheck-suppress noExplicitConstructor
  // NOLINTEND(google-explicit-constructor)
  Ext(long double) = delete;

  // The value of an encoding the x87 gives as a result: a zero, a
  // subnormal (biased exponent 0, integer bit clear), a normal value
  // (integer bit set), an infinity or a NaN (biased exponent 0x7FFF,
  // integer bit set). None for the other patterns the format holds, which
  // the x87 loads but never makes, and which this type does not model:
  // pseudo-infinities, pseudo-NaNs and unnormals (integer bit clear in a
  // nonzero exponent), which the x87's arithmetic refuses as invalid
  // operands, and pseudo-denormals (biased exponent 0, integer bit set),
  // whose encoding the x87 keeps through a negation.
  static constexpr std::optional<Ext> from_bits(X87Bits bits);
  // The encoding, always one that from_bits takes back.
  constexpr X87Bits bits() const;

  static constexpr Ext infinity() { return special(0, kInfinity); }
  // The x87's "real indefinite": what an invalid operation gives.
  static constexpr Ext default_nan() { return special(1, kDefaultNan); }
  static constexpr Ext largest() { return finite(0, kMaxExponent, ~std::uint64_t{0}); }
  static constexpr Ext smallest_normal() { return finite(0, kMinNormalExponent, kTopBit); }
  static constexpr Ext smallest_subnormal() { return finite(0, kMinExponent, kTopBit); }

  constexpr bool is_nan() const { return exponent_ == kSpecialExponent && significand_ != kTopBit; }
  constexpr bool is_infinite() const {
    return exponent_ == kSpecialExponent && significand_ == kTopBit;
  }
  constexpr bool is_finite() const { return exponent_ != kSpecialExponent; }
  constexpr bool is_zero() const { return significand_ == 0; }
  constexpr bool signbit() const { return negative_ != 0; }

  // Rounded once to single precision as the x87 stores it: to nearest,
  // ties to even, subnormal or zero below the single range, infinity above;
  // a NaN keeps its sign and the top of its payload, and is quiet.
  float to_float() const {
    if (static_cast<std::uint32_t>(exponent_ + 126) <= 126 + 127) [[likely]] {
      // The top 24 bits, rounded on the 40 after them.
      auto kept = static_cast<std::uint32_t>(significand_ >> 40);
      const std::uint64_t rest = significand_ << 24;
      kept += static_cast<std::uint32_t>((rest >> 63) & (((rest << 1) != 0 ? 1 : 0) | (kept & 1)));
      // A carry to 2^24 steps into the exponent field by itself.
      const auto biased = static_cast<std::uint32_t>(exponent_ + 126);
      return std::bit_cast<float>((negative_ << 31) + (biased << 23) + kept);
    }
    return to_float_outside();
  }

  friend constexpr Ext operator-(Ext x) {
    x.negative_ ^= 1;
    return x;
  }
  friend Ext operator+(Ext a, Ext b);
  friend Ext operator-(Ext a, Ext b);
  friend Ext operator*(Ext a, Ext b);
  friend Ext operator/(Ext a, Ext b);
  friend constexpr bool operator==(Ext a, Ext b);
  friend constexpr bool operator<(Ext a, Ext b);
  friend constexpr bool operator<=(Ext a, Ext b);

  // a x b, a + b and a - b of two singles, the same as through Ext(a) and
  // Ext(b). A product of two singles always fits in 64 bits, and so does a
  // sum of two within 2^40 of each other: those are found without rounding.
  static Ext product_of_singles(float a, float b);
  static Ext sum_of_singles(float a, float b);
  static Ext difference_of_singles(float a, float b);

  Ext& operator+=(Ext other) { return *this = *this + other; }
  Ext& operator-=(Ext other) { return *this = *this - other; }
  Ext& operator*=(Ext other) { return *this = *this * other; }
  Ext& operator/=(Ext other) { return *this = *this / other; }

 private:
  // A finite nonzero value is significand x 2^(exponent - 63) with the
  // significand's top bit set; those below the x87's normal range keep
  // this form, holding only the bits an x87 subnormal has. Zero has a
  // significand of 0; infinity and NaN have kSpecialExponent and keep the
  // x87's significand.
  static constexpr std::int32_t kMaxExponent = 16383;
  static constexpr std::int32_t kMinNormalExponent = -16382;
  static constexpr std::int32_t kMinExponent = kMinNormalExponent - 63;
  static constexpr std::int32_t kZeroExponent = -0x4000'0000;
  static constexpr std::int32_t kSpecialExponent = 0x4000'0000;
  static constexpr std::int32_t kExponentBias = 16383;
  static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kInfinity = kTopBit;
  static constexpr std::uint64_t kDefaultNan = kTopBit | kQuietBit;

  static constexpr Ext finite(std::uint32_t negative, std::int32_t exponent,
                              std::uint64_t significand) {
    Ext x;
    x.negative_ = negative;
    x.exponent_ = exponent;
    x.significand_ = significand;
    return x;
  }
  static constexpr Ext zero(std::uint32_t negative) { return finite(negative, kZeroExponent, 0); }
  static constexpr Ext special(std::uint32_t negative, std::uint64_t significand) {
    return finite(negative, kSpecialExponent, significand);
  }
  // A nonzero magnitude, exactly: `magnitude` x 2^scale.
  static constexpr Ext exact(std::uint32_t negative, std::uint64_t magnitude, std::int32_t scale) {
    const int shift = std::countl_zero(magnitude);
    return finite(negative, scale + 63 - shift, magnitude << shift);
  }

  // Finite and nonzero.
  constexpr bool ordinary() const {
    return static_cast<std::uint32_t>(exponent_ - kMinExponent) <=
           static_cast<std::uint32_t>(kMaxExponent - kMinExponent);
  }
  // Finite, nonzero and within 2^(+-kSafeExponent): two such operands give
  // a result in the normal range whatever the operation, so the fast paths
  // take these only and need no range check.
  static constexpr std::int32_t kSafeExponent = 8190;
  constexpr bool safe() const {
    return static_cast<std::uint32_t>(exponent_ + kSafeExponent) <=
           static_cast<std::uint32_t>(2 * kSafeExponent);
  }

  // The exact result high:low x 2^(exponent - 127), high's top bit set,
  // with any bits beyond `low` folded into its lowest bit, rounded; with
  // `Checked`, for an exponent anywhere, otherwise one in the normal range.
  template <bool Checked>
  static Ext round(std::uint32_t negative, std::int32_t exponent, std::uint64_t high,
                   std::uint64_t low);
  static Ext round_outside_normal(std::uint32_t negative, std::int32_t exponent,
                                  std::uint64_t high, std::uint64_t low);
  static Ext round_carried(std::uint32_t negative, std::int32_t exponent);

  // The operations on finite nonzero operands; the general forms, out of
  // line, take every operand.
  template <bool Checked>
  static Ext add_finite(Ext a, Ext b);
  template <bool Checked>
  static Ext multiply_finite(Ext a, Ext b);
  template <bool Checked>
  static Ext divide_finite(Ext a, Ext b);
  static Ext add_far_apart(Ext a, Ext b);
  static Ext add_general(Ext a, Ext b);
  static Ext multiply_general(Ext a, Ext b);
  static Ext divide_general(Ext a, Ext b);
  static Ext nan_result(Ext a, Ext b);
  float to_float_outside() const;

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = kZeroExponent;
  std::uint32_t negative_ = 0;  // 0 or 1
};

// Exactly, as hexadecimal: "-0x8000000000000000p-63", "inf", "nan(0x...)".
std::string to_string(Ext value);

// --- Conversions -----------------------------------------------------------

constexpr Ext::Ext(double value) {
  const auto raw = std::bit_cast<std::uint64_t>(value);
  const auto negative = static_cast<std::uint32_t>(raw >> 63);
  const auto biased = static_cast<std::int32_t>((raw >> 52) & 0x7FF);
  const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    // A signalling NaN is quieted on the way in, as the x87 loads it.
    *this = special(negative, fraction == 0 ? kInfinity : kTopBit | kQuietBit | fraction << 11);
  } else if (biased == 0) {
    *this = fraction == 0 ? zero(negative) : exact(negative, fraction, -1074);
  } else {
    *this = finite(negative, biased - 1023, kTopBit | fraction << 11);
  }
}

constexpr Ext::Ext(float value) {
  const auto raw = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t negative = raw >> 31;
  const auto biased = static_cast<std::int32_t>((raw >> 23) & 0xFF);
  if (static_cast<std::uint32_t>(biased - 1) < 0xFE) [[likely]] {
    // The exponent bits shifted up are covered by the integer bit or gone.
    *this = finite(negative, biased - 127, kTopBit | std::uint64_t{raw} << 40);
    return;
  }
  const std::uint64_t fraction = raw & ((std::uint32_t{1} << 23) - 1);
  if (biased == 0xFF) {
    *this = special(negative, fraction == 0 ? kInfinity : kTopBit | kQuietBit | fraction << 40);
  } else {
    *this = fraction == 0 ? zero(negative) : exact(negative, fraction, -149);
  }
}

template <std::integral Integer>
constexpr Ext::Ext(Integer value) {
  std::uint32_t negative = 0;
  auto magnitude = static_cast<std::uint64_t>(value);
  if constexpr (std::is_signed_v<Integer>) {
    if (value < 0) {
      negative = 1;
      magnitude = 0 - magnitude;
    }
  }
  *this = magnitude == 0 ? zero(0) : exact(negative, magnitude, 0);
}

constexpr std::optional<Ext> Ext::from_bits(X87Bits bits) {
  const std::uint32_t negative = bits.sign_exponent >> 15;
  const std::int32_t biased = bits.sign_exponent & 0x7FFF;
  const std::uint64_t m = bits.significand;
  const bool integer_bit = (m & kTopBit) != 0;
  if (biased == 0) {
    if (integer_bit) return std::nullopt;
    return m == 0 ? zero(negative) : exact(negative, m, kMinNormalExponent - 63);
  }
  if (!integer_bit) return std::nullopt;
  if (biased == 0x7FFF) return special(negative, m);
  return finite(negative, biased - kExponentBias, m);
}

constexpr X87Bits Ext::bits() const {
  const auto sign = static_cast<std::uint16_t>(negative_ << 15);
  if (significand_ == 0) return {sign, 0};
  if (exponent_ == kSpecialExponent) {
    return {static_cast<std::uint16_t>(sign | 0x7FFF), significand_};
  }
  if (exponent_ < kMinNormalExponent) {
    return {sign, significand_ >> (kMinNormalExponent - exponent_)};
  }
  return {static_cast<std::uint16_t>(sign | (exponent_ + kExponentBias)), significand_};
}

// --- Operations ---------------------------------------------------------------
// The fast paths, inline: both operands finite and nonzero, the result in
// the normal range. Everything else goes to the out-of-line special cases.

template <bool Checked>
VIST_EXT_INLINE Ext Ext::round(std::uint32_t negative, std::int32_t exponent, std::uint64_t high,
                               std::uint64_t low) {
  if constexpr (Checked) {
    if (static_cast<std::uint32_t>(exponent - kMinNormalExponent) >
        static_cast<std::uint32_t>(kMaxExponent - kMinNormalExponent)) {
      return round_outside_normal(negative, exponent, high, low);
    }
  }
  // Up when above half a unit, or at half with an odd last bit.
  const bool up = low > kTopBit - (high & 1);
  high += up ? 1 : 0;
  if (high == 0) [[unlikely]] return round_carried(negative, exponent);
  return finite(negative, exponent, high);
}

template <bool Checked>
VIST_EXT_INLINE Ext Ext::add_finite(Ext a, Ext b) {
  if (a.exponent_ < b.exponent_) {
    const Ext t = a;
    a = b;
    b = t;
  }
  // b aligned to a in 128 bits; beyond 63 places apart, out of line.
  const auto distance = static_cast<std::uint32_t>(a.exponent_ - b.exponent_);
  if (distance > 63) [[unlikely]] return add_far_apart(a, b);
  const std::uint64_t b_high = b.significand_ >> distance;
  const std::uint64_t b_low = (b.significand_ << (63 - distance)) << 1;
  std::int32_t exponent = a.exponent_;

  if (a.negative_ == b.negative_) {
    std::uint64_t high = a.significand_ + b_high;
    std::uint64_t low = b_low;
    if (high < b_high) {  // carried out: one place to the right
      low = (low >> 1) | (low & 1) | (high << 63);
      high = (high >> 1) | kTopBit;
      ++exponent;
    }
    return round<Checked>(a.negative_, exponent, high, low);
  }

  std::uint32_t negative = a.negative_;
  std::uint64_t high = a.significand_ - b_high - (b_low != 0 ? 1 : 0);
  std::uint64_t low = 0 - b_low;
  if (distance == 0 && a.significand_ <= b.significand_) {
    if (a.significand_ == b.significand_) return zero(0);  // x - x is +0
    high = b.significand_ - a.significand_;
    negative = b.negative_;
  }
  // Cancellation of more than one place happens only when the operands
  // were at most one place apart, and then the difference is exact.
  if (high == 0) {
    high = low;
    low = 0;
    exponent -= 64;
  }
  const int shift = std::countl_zero(high);
  if (shift != 0) {
    high = (high << shift) | (low >> (64 - shift));
    low <<= shift;
    exponent -= shift;
  }
  return round<Checked>(negative, exponent, high, low);
}

template <bool Checked>
VIST_EXT_INLINE Ext Ext::multiply_finite(Ext a, Ext b) {
  const wide::Product p = wide::multiply(a.significand_, b.significand_);
  std::int32_t exponent = a.exponent_ + b.exponent_;
  std::uint64_t high = p.high;
  std::uint64_t low = p.low;
  if ((high & kTopBit) != 0) {
    ++exponent;
  } else {
    high = (high << 1) | (low >> 63);
    low <<= 1;
  }
  return round<Checked>(a.negative_ ^ b.negative_, exponent, high, low);
}

template <bool Checked>
VIST_EXT_INLINE Ext Ext::divide_finite(Ext a, Ext b) {
  // 64 bits of the quotient and the next one, and whether a rest is left.
  std::int32_t exponent = a.exponent_ - b.exponent_;
  const std::uint64_t d = b.significand_;
  std::uint64_t high = 0;
  bool round_bit = false;
  bool rest = false;
  if (a.significand_ >= d) {  // quotient in [1, 2): 1, then 64 bits
    const wide::Quotient q = wide::divide(a.significand_ - d, 0, d);
    high = kTopBit | (q.quotient >> 1);
    round_bit = (q.quotient & 1) != 0;
    rest = q.remainder != 0;
  } else {  // quotient in [1/2, 1): 64 bits, then one more
    const wide::Quotient q = wide::divide(a.significand_, 0, d);
    high = q.quotient;
    round_bit = q.remainder >= d - q.remainder;
    rest = q.remainder != (round_bit ? d - q.remainder : 0);
    --exponent;
  }
  const std::uint64_t low = (round_bit ? kTopBit : 0) | (rest ? 1 : 0);
  return round<Checked>(a.negative_ ^ b.negative_, exponent, high, low);
}

VIST_EXT_INLINE Ext operator+(Ext a, Ext b) {
  if (a.safe() && b.safe()) [[likely]] return Ext::add_finite<false>(a, b);
  // A zero beside a finite value leaves that value, exactly.
  if (a.is_zero() && b.ordinary()) return b;
  if (b.is_zero() && a.ordinary()) return a;
  return Ext::add_general(a, b);
}

VIST_EXT_INLINE Ext operator-(Ext a, Ext b) {
  // A NaN is passed on as it is, not negated.
  if (!b.is_nan()) b.negative_ ^= 1;
  return a + b;
}

VIST_EXT_INLINE Ext operator*(Ext a, Ext b) {
  if (a.safe() && b.safe()) [[likely]] {
    // By a power of two (the model's switches): exact, only the exponent moves.
    if (b.significand_ == Ext::kTopBit) {
      return Ext::finite(a.negative_ ^ b.negative_, a.exponent_ + b.exponent_, a.significand_);
    }
    return Ext::multiply_finite<false>(a, b);
  }
  // Zero times a finite value: zero, of the two signs' product.
  if ((a.is_zero() && b.is_finite()) || (b.is_zero() && a.is_finite())) {
    return Ext::zero(a.negative_ ^ b.negative_);
  }
  return Ext::multiply_general(a, b);
}

VIST_EXT_INLINE Ext operator/(Ext a, Ext b) {
  if (a.safe() && b.safe()) [[likely]] return Ext::divide_finite<false>(a, b);
  return Ext::divide_general(a, b);
}

// --- Two singles ---------------------------------------------------------------

namespace detail {
// A normal single's sign, exponent and 24-bit significand; false for zero,
// subnormals, infinities and NaNs.
struct SingleParts {
  std::uint32_t negative;
  std::int32_t exponent;  // of the significand's top bit
  std::uint64_t significand;
};
VIST_EXT_INLINE bool normal_single(float value, SingleParts& parts) {
  const auto raw = std::bit_cast<std::uint32_t>(value);
  const auto biased = static_cast<std::int32_t>((raw >> 23) & 0xFF);
  if (static_cast<std::uint32_t>(biased - 1) >= 0xFE) return false;
  parts = {raw >> 31, biased - 127, (raw & 0x7F'FFFF) | 0x80'0000};
  return true;
}
}  // namespace detail

VIST_EXT_INLINE Ext Ext::product_of_singles(float a, float b) {
  detail::SingleParts x{};
  detail::SingleParts y{};
  if (!detail::normal_single(a, x) || !detail::normal_single(b, y)) [[unlikely]] {
    return Ext(a) * Ext(b);
  }
  // 24 x 24 bits: 47 or 48.
  const std::uint64_t p = x.significand * y.significand;
  const int top = p >> 47 != 0 ? 1 : 0;
  return finite(x.negative ^ y.negative, x.exponent + y.exponent + top, p << (17 - top));
}

VIST_EXT_INLINE Ext Ext::sum_of_singles(float a, float b) {
  detail::SingleParts x{};
  detail::SingleParts y{};
  if (!detail::normal_single(a, x) || !detail::normal_single(b, y)) [[unlikely]] {
    return Ext(a) + Ext(b);
  }
  if (x.exponent < y.exponent) {
    const detail::SingleParts t = x;
    x = y;
    y = t;
  }
  // In units of y's last bit: x shifted up by the distance, at most 39, so
  // that the sum keeps all its bits in 64.
  const auto distance = static_cast<std::uint32_t>(x.exponent - y.exponent);
  if (distance > 39) [[unlikely]] return Ext(a) + Ext(b);
  const std::uint64_t big = x.significand << distance;
  std::uint64_t n = 0;
  std::uint32_t negative = x.negative;
  if (x.negative == y.negative) {
    n = big + y.significand;
  } else if (big >= y.significand) {
    n = big - y.significand;
    if (n == 0) return zero(0);  // x - x is +0
  } else {
    n = y.significand - big;
    negative = y.negative;
  }
  const int shift = std::countl_zero(n);
  // n x 2^(y.exponent - 23): its top bit at 63 - shift.
  return finite(negative, y.exponent - 23 + 63 - shift, n << shift);
}

VIST_EXT_INLINE Ext Ext::difference_of_singles(float a, float b) {
  if (std::isnan(b)) [[unlikely]] return Ext(a) - Ext(b);  // a NaN is not negated
  return sum_of_singles(a, -b);
}

// --- Comparisons: -0 equals +0; a NaN is unordered, equal to nothing. -----

constexpr bool operator==(Ext a, Ext b) {
  if (a.is_nan() || b.is_nan()) return false;
  if (a.significand_ == 0 && b.significand_ == 0) return true;
  return a.negative_ == b.negative_ && a.exponent_ == b.exponent_ &&
         a.significand_ == b.significand_;
}

constexpr bool operator<(Ext a, Ext b) {
  if (a.is_nan() || b.is_nan()) return false;
  if (a.negative_ != b.negative_) {
    return a.negative_ != 0 && (a.significand_ != 0 || b.significand_ != 0);
  }
  // Same sign: compare magnitudes, the order reversed for negatives.
  if (a.negative_ != 0) {
    const Ext t = a;
    a = b;
    b = t;
  }
  return a.exponent_ < b.exponent_ ||
         (a.exponent_ == b.exponent_ && a.significand_ < b.significand_);
}

constexpr bool operator<=(Ext a, Ext b) { return a == b || a < b; }
constexpr bool operator>(Ext a, Ext b) { return b < a; }
constexpr bool operator>=(Ext a, Ext b) { return b <= a; }

}  // namespace vist
