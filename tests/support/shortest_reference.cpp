#include "support/shortest_reference.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/wide_int.h"

namespace vist::testing {

namespace {

// A whole number of up to 256 bits, for the singles whose scaled value,
// bounds and power of ten do not fit 128 bits (the largest need about
// 2^180). It has just the operations the digit generation uses, kept out
// of line: this path is rare, and its code would otherwise be copied into
// every use.
class Big {
 public:
  explicit Big(std::uint64_t value = 0) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
  }

  [[gnu::noinline]] friend Big operator<<(const Big& a, int bits) {
    Big out;
    const int whole = bits / 32;
    const int rest = bits % 32;
    for (int i = whole; i < count; ++i) {
      std::uint64_t v = static_cast<std::uint64_t>(a.limb(i - whole)) << rest;
      if (rest != 0 && i - whole >= 1) v |= a.limb(i - whole - 1) >> (32 - rest);
      out.limb(i) = static_cast<std::uint32_t>(v);
    }
    return out;
  }

  [[gnu::noinline]] Big& operator*=(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& part : limbs_) {
      const std::uint64_t v = static_cast<std::uint64_t>(part) * factor + carry;
      part = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    return *this;
  }

  [[gnu::noinline]] friend Big operator+(Big a, const Big& b) {
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(a.limb(i)) + b.limb(i) + carry;
      a.limb(i) = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    return a;
  }

  // For a >= b.
  [[gnu::noinline]] Big& operator-=(const Big& b) {
    std::uint32_t borrow = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb(i)) - b.limb(i) - borrow;
      limb(i) = static_cast<std::uint32_t>(v);
      borrow = static_cast<std::uint32_t>(v >> 63);
    }
    return *this;
  }

  [[gnu::noinline]] friend std::strong_ordering operator<=>(const Big& a, const Big& b) {
    for (int i = count - 1; i >= 0; --i) {
      if (a.limb(i) != b.limb(i)) return a.limb(i) <=> b.limb(i);
    }
    return std::strong_ordering::equal;
  }
  friend bool operator==(const Big& a, const Big& b) = default;

 private:
  static constexpr int count = 8;
  std::uint32_t& limb(int i) { return limbs_[static_cast<std::size_t>(i)]; }
  std::uint32_t limb(int i) const { return limbs_[static_cast<std::size_t>(i)]; }
  std::array<std::uint32_t, count> limbs_{};
};

// The shortest digits of a positive finite single come from the free-format
// algorithm of Steele and White as Burger and Dybvig state it: digits of
// the value are generated until the number so far, or the one above it in
// its last digit, lies inside the single's rounding interval, whose bounds
// count as inside when the significand is even (reading rounds ties to
// even).
struct Digits {
  std::string digits;  // no leading or trailing zeros
  int point = 0;       // value = 0.digits x 10^point
};

// The single split into its significand and binary exponent.
struct Binary {
  std::uint32_t m;  // value = m x 2^e
  int e;
  bool inclusive;   // m even: a decimal on a bound reads back as this single
  bool uneven;      // just above a power of two: the gap below is half the gap above
  int point;        // an estimate of the decimal exponent, at most one too small
};

Binary binary_of(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const auto biased = static_cast<int>((bits >> 23) & 0xFFu);
  Binary b{};
  b.m = biased == 0 ? fraction : fraction | 0x800000u;
  b.e = biased == 0 ? -149 : biased - 150;
  b.inclusive = b.m % 2 == 0;
  b.uneven = fraction == 0 && biased > 1;
  // From the binary exponent: 78913 / 2^18 is just under log10(2).
  const int binary_exponent = b.e + static_cast<int>(std::bit_width(b.m)) - 1;
  b.point = ((binary_exponent * 78913) >> 18) + 1;
  return b;
}

// The digit generation in exact whole numbers: value = r / s, its rounding
// interval (r - m_minus) / s to (r + m_plus) / s.
template <class Number>
class Generation {
 public:
  explicit Generation(const Binary& b) : inclusive_(b.inclusive), point_(b.point) {
    const int shift = b.uneven ? 2 : 1;
    if (b.e >= 0) {
      r_ = Number(b.m) << (b.e + shift);
      s_ = Number(b.uneven ? 4 : 2);
      m_plus_ = Number(1) << (b.e + shift - 1);
      m_minus_ = Number(1) << b.e;
    } else {
      r_ = Number(b.m) << shift;
      s_ = Number(1) << (shift - b.e);
      m_plus_ = Number(b.uneven ? 2 : 1);
      m_minus_ = Number(1);
    }
    scale();
  }

  Digits digits() {
    Digits out;
    out.point = point_;
    for (;;) {
      times_ten();
      int digit = 0;
      while (r_ >= s_) {
        r_ -= s_;
        ++digit;
      }
      const bool low = inclusive_ ? r_ <= m_minus_ : r_ < m_minus_;
      const bool high = above_one(r_ + m_plus_);
      if (low && high) {
        // Both ends are inside: the nearer one, the even digit on a tie.
        const Number twice = r_ + r_;
        if (twice > s_ || (twice == s_ && digit % 2 != 0)) ++digit;
      } else if (high) {
        ++digit;
      }
      out.digits.push_back(static_cast<char>('0' + digit));
      if (low || high) return out;
    }
  }

 private:
  // By the estimate, then set right: afterwards the upper bound lies in
  // [0.1, 1) in units of 10^point.
  void scale() {
    if (point_ >= 0) {
      for (int i = 0; i < point_; ++i) s_ *= 10U;
    } else {
      for (int i = 0; i < -point_; ++i) times_ten();
    }
    while (above_one(r_ + m_plus_)) {
      s_ *= 10U;
      ++point_;
    }
    for (;;) {
      Number high = r_ + m_plus_;
      high *= 10U;
      if (above_one(high)) return;
      times_ten();
      --point_;
    }
  }

  bool above_one(const Number& high) const { return inclusive_ ? high >= s_ : high > s_; }
  void times_ten() {
    r_ *= 10U;
    m_plus_ *= 10U;
    m_minus_ *= 10U;
  }

  bool inclusive_;
  int point_;
  Number r_{}, s_{}, m_plus_{}, m_minus_{};  // NOLINT(readability-isolate-declaration)
};

// A last digit rounded up to 10 carries into the ones before it; trailing
// zeros go.
Digits tidy(Digits d) {
  for (std::size_t i = d.digits.size(); i-- > 0;) {
    if (d.digits[i] <= '9') break;
    d.digits[i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
      break;
    }
    ++d.digits[i - 1];
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace

std::string reference_shortest_text(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  const float magnitude = std::fabs(value);
  // 128 bits hold every number of the generation unless an exponent is far
  // out. Bits of r (a significand of 24 bits, doubled, a binary scale, the
  // powers of ten it takes, 4 bits each) and of s likewise, then 16 bits for
  // the fix-ups, a sum and the factor 10 of a digit.
  const Binary b = binary_of(magnitude);
  const int r_bits = 26 + std::max(b.e, 0) + 4 * std::max(-b.point, 0);
  const int s_bits = 3 + std::max(-b.e, 0) + 4 * std::max(b.point, 0);
  const int bits_needed = std::max(r_bits, s_bits) + 16;
  const Digits d = tidy(bits_needed < 128 ? Generation<wide::Uint128>(b).digits() : Generation<Big>(b).digits());
  const auto count = static_cast<int>(d.digits.size());

  // The two forms' lengths decide which is written.
  const int exponent = d.point - 1;
  const int magnitude_of_exponent = exponent < 0 ? -exponent : exponent;
  const int scientific_length =
      count + (count > 1 ? 1 : 0) + 2 + (magnitude_of_exponent >= 100 ? 3 : 2);
  const int fixed_length = d.point >= count ? d.point : d.point > 0 ? count + 1 : 2 - d.point + count;

  std::string out = sign;
  if (scientific_length < fixed_length) {
    out += d.digits[0];
    if (count > 1) out.append(".").append(d.digits, 1);
    out += exponent < 0 ? "e-" : "e+";
    if (magnitude_of_exponent < 10) out += '0';
    out += std::to_string(magnitude_of_exponent);
  } else if (d.point >= count) {
    // Whole: its exact digits, as long as the shortest ("67108872", not
    // the "67108870" that reads back too).
    out += std::to_string(static_cast<std::uint64_t>(magnitude));
  } else if (d.point > 0) {
    out.append(d.digits, 0, static_cast<std::size_t>(d.point)).append(".").append(d.digits, static_cast<std::size_t>(d.point));
  } else {
    out.append("0.").append(static_cast<std::size_t>(-d.point), '0').append(d.digits);
  }
  return out;
}

}  // namespace vist::testing
