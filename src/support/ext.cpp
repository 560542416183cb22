#include "support/ext.h"

#include <cstdio>

namespace vist {

namespace {

// high:low shifted right by `shift` places, the bits shifted out folded
// into the lowest bit, so that rounding still sees whether any were set.
void shift_right_folding(std::uint64_t& high, std::uint64_t& low, std::int32_t shift) {
  if (shift >= 128) {
    low = (high | low) != 0 ? 1 : 0;
    high = 0;
  } else if (shift >= 64) {
    const int s = shift - 64;
    const bool lost = low != 0 || (s != 0 && (high << (64 - s)) != 0);
    low = (s == 0 ? high : high >> s) | (lost ? 1 : 0);
    high = 0;
  } else if (shift > 0) {
    const bool lost = (low << (64 - shift)) != 0;
    low = (low >> shift) | (high << (64 - shift)) | (lost ? 1 : 0);
    high >>= shift;
  }
}

}  // namespace

// Above the range: infinity. Below the normal range the x87 rounds the
// exact value once, at the place of its subnormals' last bit.
Ext Ext::round_outside_normal(std::uint32_t negative, std::int32_t exponent, std::uint64_t high,
                              std::uint64_t low) {
  if (exponent > kMaxExponent) return special(negative, kInfinity);
  shift_right_folding(high, low, kMinNormalExponent - exponent);
  const bool up = (low > kTopBit) || (low == kTopBit && (high & 1) != 0);
  if (up) ++high;  // high < 2^63 here: no carry out
  if (high == 0) return zero(negative);
  return exact(negative, high, kMinNormalExponent - 63);
}

// Rounding carried out of the significand: the next power of two.
Ext Ext::round_carried(std::uint32_t negative, std::int32_t exponent) {
  if (exponent == kMaxExponent) return special(negative, kInfinity);
  return finite(negative, exponent + 1, kTopBit);
}

// a at least 64 places above b: b is folded into the lowest bit of a 128-bit
// window below a, which keeps the rounding of the sum or difference right.
Ext Ext::add_far_apart(Ext a, Ext b) {
  const std::uint32_t distance = static_cast<std::uint32_t>(a.exponent_ - b.exponent_) - 64;
  std::uint64_t b_low = 1;
  if (distance == 0) {
    b_low = b.significand_;
  } else if (distance < 64) {
    b_low = (b.significand_ >> distance) | ((b.significand_ << (64 - distance)) != 0 ? 1 : 0);
  }
  if (a.negative_ == b.negative_) {
    return round<true>(a.negative_, a.exponent_, a.significand_, b_low);
  }
  // a - b: a borrow from a, then at most one place to the left.
  std::uint64_t high = a.significand_ - 1;
  std::uint64_t low = 0 - b_low;
  std::int32_t exponent = a.exponent_;
  if ((high & kTopBit) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return round<true>(a.negative_, exponent, high, low);
}

// The x87's choice when an operand is a NaN: of two NaNs the quiet one; of
// two of a kind the one with the larger significand, and of two with the
// same significand the positive one, whichever operand it is; the result
// quiet.
Ext Ext::nan_result(Ext a, Ext b) {
  Ext chosen = a;
  if (a.is_nan() && b.is_nan()) {
    const bool a_quiet = (a.significand_ & kQuietBit) != 0;
    const bool b_quiet = (b.significand_ & kQuietBit) != 0;
    if (a_quiet != b_quiet) {
      chosen = a_quiet ? a : b;
    } else if (b.significand_ != a.significand_) {
      chosen = b.significand_ > a.significand_ ? b : a;
    } else {
      chosen = b.negative_ == 0 ? b : a;
    }
  } else if (b.is_nan()) {
    chosen = b;
  }
  chosen.significand_ |= kQuietBit;
  return chosen;
}

Ext Ext::add_general(Ext a, Ext b) {
  if (a.ordinary() && b.ordinary()) return add_finite<true>(a, b);
  if (a.is_nan() || b.is_nan()) return nan_result(a, b);
  if (a.is_infinite()) {
    return b.is_infinite() && b.negative_ != a.negative_ ? default_nan() : a;
  }
  if (b.is_infinite()) return b;
  if (a.is_zero()) return b.is_zero() ? zero(a.negative_ & b.negative_) : b;
  return a;  // b is zero
}

Ext Ext::multiply_general(Ext a, Ext b) {
  if (a.ordinary() && b.ordinary()) return multiply_finite<true>(a, b);
  if (a.is_nan() || b.is_nan()) return nan_result(a, b);
  const std::uint32_t negative = a.negative_ ^ b.negative_;
  if (a.is_infinite() || b.is_infinite()) {
    return a.is_zero() || b.is_zero() ? default_nan() : special(negative, kInfinity);
  }
  return zero(negative);
}

Ext Ext::divide_general(Ext a, Ext b) {
  if (a.ordinary() && b.ordinary()) return divide_finite<true>(a, b);
  if (a.is_nan() || b.is_nan()) return nan_result(a, b);
  const std::uint32_t negative = a.negative_ ^ b.negative_;
  if (a.is_infinite()) return b.is_infinite() ? default_nan() : special(negative, kInfinity);
  if (b.is_infinite()) return zero(negative);
  if (a.is_zero()) return b.is_zero() ? default_nan() : zero(negative);
  return special(negative, kInfinity);  // b is zero: the x87's masked result
}

float Ext::to_float_outside() const {
  const std::uint32_t sign = negative_ << 31;
  constexpr std::uint32_t kFloatInfinity = 0x7F80'0000;
  if (exponent_ == kSpecialExponent) {
    // A NaN keeps the top 22 bits of its payload and comes out quiet.
    constexpr std::uint32_t kFloatQuietBit = 0x40'0000;
    const auto payload = static_cast<std::uint32_t>((significand_ >> 40) & 0x7F'FFFF);
    return std::bit_cast<float>(sign | kFloatInfinity | (is_nan() ? payload | kFloatQuietBit : 0));
  }
  if (significand_ == 0) return std::bit_cast<float>(sign);
  if (exponent_ > 127) return std::bit_cast<float>(sign | kFloatInfinity);

  // The 24 bits kept (fewer below the normal range) and the rest after them.
  std::int32_t exponent = exponent_;
  const int shift = exponent >= -126 ? 40 : -86 - exponent;
  if (shift > 64) return std::bit_cast<float>(sign);  // below half the smallest subnormal
  auto kept = static_cast<std::uint32_t>(shift == 64 ? 0 : significand_ >> shift);
  const std::uint64_t rest = significand_ << (64 - shift);
  if (rest > kTopBit || (rest == kTopBit && (kept & 1) != 0)) ++kept;
  if (exponent < -126) return std::bit_cast<float>(sign | kept);  // 2^23 is the smallest normal
  if (kept == std::uint32_t{1} << 24) {
    kept >>= 1;
    if (++exponent > 127) return std::bit_cast<float>(sign | kFloatInfinity);
  }
  const auto biased = static_cast<std::uint32_t>(exponent + 127);
  return std::bit_cast<float>(sign | biased << 23 | (kept & 0x7F'FFFF));
}

std::string to_string(Ext value) {
  const X87Bits bits = value.bits();
  const char* sign = value.signbit() ? "-" : "";
  char text[64];
  if (value.is_infinite()) {
    std::snprintf(text, sizeof text, "%sinf", sign);
  } else if (value.is_nan()) {
    std::snprintf(text, sizeof text, "%snan(0x%016llx)", sign,
                  static_cast<unsigned long long>(bits.significand));
  } else {
    // significand x 2^(biased - 16383 - 63), subnormals scaled as biased 1.
    const int biased = bits.sign_exponent & 0x7FFF;
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    std::snprintf(text, sizeof text, "%s0x%016llxp%+d", sign,
                  static_cast<unsigned long long>(bits.significand),
                  bits.significand == 0 ? 0 : exponent);
  }
  return text;
}

}  // namespace vist
