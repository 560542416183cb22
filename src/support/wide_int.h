// The wide integers of the numeric code: exact 64 x 64 -> 128 bit
// multiplication and 128 / 64 bit division, the two integer steps the
// extended type needs beyond plain 64-bit arithmetic, and whole numbers of
// 128 bits, in which the decimal digits of a single are found. Where the
// compiler has a 128-bit integer they use it; the portable forms, on
// 32-bit halves and 64-bit words, give the same results (the tests check
// the two against each other) for compilers and targets without one, the
// 32-bit ones.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <type_traits>

namespace vist::wide {

struct Product {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

struct Quotient {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

constexpr Product multiply_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kHalf = 0xFFFF'FFFF;
  const std::uint64_t a_low = a & kHalf;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & kHalf;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_high = a_high * b_high;
  // The middle column: no carry is lost, each term is below 2^32.
  const std::uint64_t middle = (low_low >> 32) + (high_low & kHalf) + (low_high & kHalf);
  return {high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
          (middle << 32) | (low_low & kHalf)};
}

// (high:low) / divisor for high < divisor, so that the quotient fits in 64
// bits: long division in base 2^32 of the dividend and divisor shifted
// until the divisor's top bit is set, each quotient digit estimated from
// the divisor's top half and corrected at most twice (Knuth's algorithm D).
constexpr Quotient divide_portable(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  constexpr std::uint64_t kHalf = kBase - 1;
  const int shift = std::countl_zero(divisor);
  if (shift != 0) {
    divisor <<= shift;
    high = (high << shift) | (low >> (64 - shift));
    low <<= shift;
  }
  const std::uint64_t d_high = divisor >> 32;
  const std::uint64_t d_low = divisor & kHalf;

  // One digit of the quotient of (upper:next) by the divisor, where
  // upper < divisor: the digit and what remains, below the divisor.
  auto digit = [&](std::uint64_t upper, std::uint64_t next) {
    std::uint64_t q = upper / d_high;
    std::uint64_t r = upper - q * d_high;
    while (q >= kBase || q * d_low > ((r << 32) | next)) {
      --q;
      r += d_high;
      if (r >= kBase) break;
    }
    return Quotient{q, ((upper << 32) | next) - q * divisor};  // wraps to the true rest
  };
  const Quotient first = digit(high, low >> 32);
  const Quotient second = digit(first.remainder, low & kHalf);
  return {(first.quotient << 32) | second.quotient, second.remainder >> shift};
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Native128;  // NOLINT(modernize-use-using)

constexpr Product multiply(std::uint64_t a, std::uint64_t b) {
  const Native128 p = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr Quotient divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    std::uint64_t q = 0;
    std::uint64_t r = 0;
    asm("divq %4" : "=a"(q), "=d"(r) : "0"(low), "1"(high), "rm"(divisor));
    return {q, r};
  }
#endif
  const Native128 n = (static_cast<Native128>(high) << 64) | low;
  const auto q = static_cast<std::uint64_t>(n / divisor);
  return {q, low - q * divisor};
}
#else
constexpr Product multiply(std::uint64_t a, std::uint64_t b) { return multiply_portable(a, b); }

constexpr Quotient divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  return divide_portable(high, low, divisor);
}
#endif

// An unsigned whole number of 128 bits. Arithmetic wraps modulo 2^128, as
// an unsigned integer's does; the callers keep their numbers below it.
// Uint128Portable holds two words; Uint128 is the compiler's own integer
// where it has one (its comparisons and subtractions are single carry
// chains: the shortest digits' loop measures a tenth fewer instructions
// with it), the portable one elsewhere.
class Uint128Portable {
 public:
  constexpr Uint128Portable() = default;
  constexpr Uint128Portable(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}
  constexpr explicit Uint128Portable(std::uint64_t low) : low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  // The number of bits up to the highest one set; 0 for 0.
  constexpr int bit_width() const {
    return high_ != 0 ? 64 + static_cast<int>(std::bit_width(high_))
                      : static_cast<int>(std::bit_width(low_));
  }

  // For 0 <= bits < 128.
  friend constexpr Uint128Portable operator<<(Uint128Portable a, int bits) {
    if (bits >= 64) return {a.low_ << (bits - 64), 0};
    if (bits == 0) return a;
    return {(a.high_ << bits) | (a.low_ >> (64 - bits)), a.low_ << bits};
  }
  friend constexpr Uint128Portable operator+(Uint128Portable a, Uint128Portable b) {
    const std::uint64_t sum = a.low_ + b.low_;
    return {a.high_ + b.high_ + (sum < a.low_ ? 1 : 0), sum};
  }
  friend constexpr Uint128Portable operator-(Uint128Portable a, Uint128Portable b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  friend constexpr Uint128Portable operator*(Uint128Portable a, std::uint64_t factor) {
    const Product product = multiply(a.low_, factor);
    return {a.high_ * factor + product.high, product.low};
  }
  constexpr Uint128Portable& operator+=(Uint128Portable b) { return *this = *this + b; }
  constexpr Uint128Portable& operator-=(Uint128Portable b) { return *this = *this - b; }
  constexpr Uint128Portable& operator*=(std::uint64_t factor) { return *this = *this * factor; }

  friend constexpr bool operator==(Uint128Portable, Uint128Portable) = default;
  friend constexpr std::strong_ordering operator<=>(Uint128Portable a, Uint128Portable b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
class Uint128 {
 public:
  constexpr Uint128() = default;
  constexpr Uint128(std::uint64_t high, std::uint64_t low)
      : value_((static_cast<Native128>(high) << 64) | low) {}
  constexpr explicit Uint128(std::uint64_t low) : value_(low) {}

  constexpr std::uint64_t high() const { return static_cast<std::uint64_t>(value_ >> 64); }
  constexpr std::uint64_t low() const { return static_cast<std::uint64_t>(value_); }
  constexpr int bit_width() const {
    return high() != 0 ? 64 + static_cast<int>(std::bit_width(high()))
                       : static_cast<int>(std::bit_width(low()));
  }

  friend constexpr Uint128 operator<<(Uint128 a, int bits) { return of(a.value_ << bits); }
  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) { return of(a.value_ + b.value_); }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) { return of(a.value_ - b.value_); }
  friend constexpr Uint128 operator*(Uint128 a, std::uint64_t factor) {
    return of(a.value_ * factor);
  }
  constexpr Uint128& operator+=(Uint128 b) { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) { return *this = *this - b; }
  constexpr Uint128& operator*=(std::uint64_t factor) { return *this = *this * factor; }

  friend constexpr bool operator==(Uint128, Uint128) = default;
  friend constexpr std::strong_ordering operator<=>(Uint128 a, Uint128 b) {
    return a.value_ <=> b.value_;
  }

 private:
  static constexpr Uint128 of(Native128 value) {
    Uint128 n;
    n.value_ = value;
    return n;
  }
  Native128 value_ = 0;
};
#else
using Uint128 = Uint128Portable;
#endif

}  // namespace vist::wide
