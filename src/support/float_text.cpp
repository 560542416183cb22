#include "support/float_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vist {

namespace {

// The shortest digits come from Ulf Adams's Ryū: the value and the bounds
// of its rounding interval are scaled by a power of ten with one 32 x 64-bit
// multiplication each, against a table of powers of five held to 61 bits
// (and of their inverses to 59 bits), enough for every single; digits are
// then dropped while the bounds still differ above them. The tables are
// worked out here at compile time, from exact whole numbers.

constexpr int pow5_inverse_bits = 59;
constexpr int pow5_bits = 61;
constexpr int inverse_count = 32;  // 5^-q for q up to log10(2^102)
constexpr int power_count = 48;    // 5^i for i up to 151 - log10(5^151) + 1

// ceil(log2(5^e)) for e >= 1, and 1 for e = 0: the bits of 5^e.
constexpr int pow5_bit_length(int e) {
  return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359U) >> 19) + 1;
}
// floor(log10(2^e)) and floor(log10(5^e)), for the exponents of singles.
constexpr std::uint32_t log10_pow2(int e) {
  return (static_cast<std::uint32_t>(e) * 78913U) >> 18;
}
constexpr std::uint32_t log10_pow5(int e) {
  return (static_cast<std::uint32_t>(e) * 732923U) >> 20;
}

// A whole number of 192 bits, for the tables only.
struct Wide {
  std::array<std::uint32_t, 6> limb{};

  constexpr void times(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& part : limb) {
      const std::uint64_t v = static_cast<std::uint64_t>(part) * factor + carry;
      part = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  }
  constexpr int bit(int n) const {
    return static_cast<int>((limb[static_cast<std::size_t>(n / 32)] >> (n % 32)) & 1U);
  }
  constexpr void twice_plus(int low_bit) {
    auto carry = static_cast<std::uint32_t>(low_bit);
    for (std::uint32_t& part : limb) {
      const std::uint32_t next = part >> 31;
      part = (part << 1) | carry;
      carry = next;
    }
  }
  constexpr bool at_least(const Wide& other) const {
    for (std::size_t i = limb.size(); i-- > 0;) {
      if (limb[i] != other.limb[i]) return limb[i] > other.limb[i];
    }
    return true;
  }
  constexpr void minus(const Wide& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limb.size(); ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb[i]) - other.limb[i] - borrow;
      limb[i] = static_cast<std::uint32_t>(v);
      borrow = (v >> 63) & 1U;
    }
  }
};

constexpr Wide power_of_five(int e) {
  Wide w;
  w.limb[0] = 1;
  for (int i = 0; i < e; ++i) w.times(5);
  return w;
}

struct Tables {
  std::array<std::uint64_t, inverse_count> inverse{};  // floor(2^j / 5^q) + 1
  std::array<std::uint64_t, power_count> power{};      // 5^i to its top 61 bits
};

constexpr Tables make_tables() {
  Tables t;
  for (int q = 0; q < inverse_count; ++q) {
    // 2^j / 5^q by long division, one bit of 2^j at a time.
    const Wide divisor = power_of_five(q);
    const int j = pow5_bit_length(q) - 1 + pow5_inverse_bits;
    Wide rest;
    std::uint64_t quotient = 0;
    for (int n = j; n >= 0; --n) {
      rest.twice_plus(n == j ? 1 : 0);
      quotient <<= 1;
      if (rest.at_least(divisor)) {
        rest.minus(divisor);
        quotient |= 1;
      }
    }
    t.inverse[static_cast<std::size_t>(q)] = quotient + 1;
  }
  for (int i = 0; i < power_count; ++i) {
    const Wide p = power_of_five(i);
    const int length = pow5_bit_length(i);
    std::uint64_t top = 0;
    for (int n = length - 1; n >= 0 && n >= length - pow5_bits; --n) {
      top = (top << 1) | static_cast<std::uint64_t>(p.bit(n));
    }
    if (length < pow5_bits) top <<= (pow5_bits - length);
    t.power[static_cast<std::size_t>(i)] = top;
  }
  return t;
}

constexpr Tables tables = make_tables();

// (m x factor) >> shift, for shift > 32, in 32 x 32-bit products.
inline std::uint32_t multiply_shift(std::uint32_t m, std::uint64_t factor, int shift) {
  const auto low = static_cast<std::uint32_t>(factor);
  const auto high = static_cast<std::uint32_t>(factor >> 32);
  const std::uint64_t low_product = static_cast<std::uint64_t>(m) * low;
  const std::uint64_t high_product = static_cast<std::uint64_t>(m) * high;
  const std::uint64_t sum = (low_product >> 32) + high_product;
  return static_cast<std::uint32_t>(sum >> (shift - 32));
}

inline std::uint32_t times_inverse(std::uint32_t m, std::uint32_t q, int shift) {
  return multiply_shift(m, tables.inverse[q], shift);
}
inline std::uint32_t times_power(std::uint32_t m, std::uint32_t i, int shift) {
  return multiply_shift(m, tables.power[i], shift);
}

bool multiple_of_power_of_five(std::uint32_t value, std::uint32_t p) {
  std::uint32_t count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count >= p;
}
bool multiple_of_power_of_two(std::uint32_t value, std::uint32_t p) {
  return (value & ((1U << p) - 1)) == 0;
}

// value = digits x 10^exponent, digits without trailing zeros.
struct Decimal {
  std::uint32_t digits;
  int exponent;
};

// The value's digits and those of its rounding interval's bounds, scaled
// by 10^-e10, and what finding the fewest of them needs to know.
struct Scaled {
  std::uint32_t vr = 0;  // the value
  std::uint32_t vp = 0;  // the upper bound
  std::uint32_t vm = 0;  // the lower bound
  int e10 = 0;
  bool vm_trailing_zeros = false;
  bool vr_trailing_zeros = false;
  std::uint32_t last_removed = 0;  // the digit below vr, for the rounding
};

// The interval of value m x 2^e2 x 4, its bounds mp and mm, for e2 >= 0.
Scaled scaled_up(int e2, std::uint32_t mv, std::uint32_t mp, std::uint32_t mm, bool accept_bounds) {
  Scaled s;
  const std::uint32_t q = log10_pow2(e2);
  s.e10 = static_cast<int>(q);
  const int k = pow5_inverse_bits + pow5_bit_length(static_cast<int>(q)) - 1;
  const int i = -e2 + static_cast<int>(q) + k;
  s.vr = times_inverse(mv, q, i);
  s.vp = times_inverse(mp, q, i);
  s.vm = times_inverse(mm, q, i);
  if (q != 0 && (s.vp - 1) / 10 <= s.vm / 10) {
    // One digit below the loop's first is needed for the rounding.
    const int l = pow5_inverse_bits + pow5_bit_length(static_cast<int>(q - 1)) - 1;
    s.last_removed = times_inverse(mv, q - 1, -e2 + static_cast<int>(q) - 1 + l) % 10;
  }
  if (q <= 9) {
    // At most one of mp, mv and mm is a multiple of 5.
    if (mv % 5 == 0) {
      s.vr_trailing_zeros = multiple_of_power_of_five(mv, q);
    } else if (accept_bounds) {
      s.vm_trailing_zeros = multiple_of_power_of_five(mm, q);
    } else {
      s.vp -= multiple_of_power_of_five(mp, q) ? 1U : 0U;
    }
  }
  return s;
}

// The same for e2 < 0.
Scaled scaled_down(int e2, std::uint32_t mv, std::uint32_t mp, std::uint32_t mm, bool accept_bounds,
                   bool mm_shifted) {
  Scaled s;
  const std::uint32_t q = log10_pow5(-e2);
  s.e10 = static_cast<int>(q) + e2;
  const int i = -e2 - static_cast<int>(q);
  const int k = pow5_bit_length(i) - pow5_bits;
  int j = static_cast<int>(q) - k;
  s.vr = times_power(mv, static_cast<std::uint32_t>(i), j);
  s.vp = times_power(mp, static_cast<std::uint32_t>(i), j);
  s.vm = times_power(mm, static_cast<std::uint32_t>(i), j);
  if (q != 0 && (s.vp - 1) / 10 <= s.vm / 10) {
    j = static_cast<int>(q) - 1 - (pow5_bit_length(i + 1) - pow5_bits);
    s.last_removed = times_power(mv, static_cast<std::uint32_t>(i + 1), j) % 10;
  }
  if (q <= 1) {
    // mv has two trailing zero bits; mm one exactly when it was shifted.
    s.vr_trailing_zeros = true;
    if (accept_bounds) {
      s.vm_trailing_zeros = mm_shifted;
    } else {
      --s.vp;
    }
  } else if (q < 31) {
    s.vr_trailing_zeros = multiple_of_power_of_two(mv, q - 1);
  }
  return s;
}

// Digits dropped while the bounds still differ above them; the last kept
// rounded by the first dropped.
Decimal fewest_digits(Scaled s, bool accept_bounds) {
  int removed = 0;
  std::uint32_t output = 0;
  if (s.vm_trailing_zeros || s.vr_trailing_zeros) {
    // The rare case: a bound or the value itself ends in zeros.
    while (s.vp / 10 > s.vm / 10) {
      s.vm_trailing_zeros &= s.vm % 10 == 0;
      s.vr_trailing_zeros &= s.last_removed == 0;
      s.last_removed = s.vr % 10;
      s.vr /= 10;
      s.vp /= 10;
      s.vm /= 10;
      ++removed;
    }
    if (s.vm_trailing_zeros) {
      while (s.vm % 10 == 0) {
        s.vr_trailing_zeros &= s.last_removed == 0;
        s.last_removed = s.vr % 10;
        s.vr /= 10;
        s.vm /= 10;
        ++removed;
      }
    }
    // Exactly half way: to the even digit.
    if (s.vr_trailing_zeros && s.last_removed == 5 && s.vr % 2 == 0) s.last_removed = 4;
    const bool up = (s.vr == s.vm && (!accept_bounds || !s.vm_trailing_zeros)) || s.last_removed >= 5;
    output = s.vr + (up ? 1U : 0U);
  } else {
    while (s.vp / 10 > s.vm / 10) {
      s.last_removed = s.vr % 10;
      s.vr /= 10;
      s.vp /= 10;
      s.vm /= 10;
      ++removed;
    }
    output = s.vr + (s.vr == s.vm || s.last_removed >= 5 ? 1U : 0U);
  }
  int exponent = s.e10 + removed;
  while (output % 10 == 0) {
    output /= 10;
    ++exponent;
  }
  return {output, exponent};
}

// The shortest digits of a positive finite single (bits without the sign);
// of several, the nearest to it, the even one on a tie.
Decimal shortest_decimal(std::uint32_t bits) {
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  const std::uint32_t biased = bits >> 23;
  // value = m2 x 2^e2, with two bits of room below for the bounds.
  const int e2 = (biased == 0 ? 1 : static_cast<int>(biased)) - 127 - 23 - 2;
  const std::uint32_t m2 = biased == 0 ? fraction : fraction | 0x800000U;
  const bool accept_bounds = m2 % 2 == 0;
  const std::uint32_t mv = 4 * m2;
  const std::uint32_t mp = 4 * m2 + 2;
  // Just above a power of two the gap below is half the gap above.
  const bool mm_shifted = fraction != 0 || biased <= 1;
  const std::uint32_t mm = 4 * m2 - 1 - (mm_shifted ? 1U : 0U);
  return fewest_digits(e2 >= 0 ? scaled_up(e2, mv, mp, mm, accept_bounds)
                               : scaled_down(e2, mv, mp, mm, accept_bounds, mm_shifted),
                       accept_bounds);
}

// The digits of a whole number, two at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(std::uint64_t value) {
  int n = 1;
  for (std::uint64_t limit = 10; n < 20 && value >= limit; limit *= 10) ++n;
  return n;
}

// The same for the shortest digits, 1 to 10^9 - 1: from the bits, about
// log10(2) = 1233 / 4096 digits each, then one fewer below the power.
int digit_count(std::uint32_t value) {
  static constexpr std::array<std::uint32_t, 10> powers = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const auto estimate = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  return static_cast<int>(estimate) + (value < powers[estimate] ? 0 : 1);
}

// The `count` digits of `value` at `out`.
void put_digits(std::uint64_t value, int count, char* out) {
  char* p = out + count;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, digit_pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, digit_pairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
}

// The nine digits of `value` (below 10^9), leading zeros and all: the same
// steps whatever the value, so nothing waits on a guessed branch.
void put_nine_digits(std::uint32_t value, char* out) {
  const std::uint32_t top = value / 100000000;
  const std::uint32_t rest = value - top * 100000000;
  const std::uint32_t high = rest / 10000;
  const std::uint32_t low = rest % 10000;
  out[0] = static_cast<char>('0' + top);
  std::memcpy(out + 1, digit_pairs + 2 * static_cast<std::size_t>(high / 100), 2);
  std::memcpy(out + 3, digit_pairs + 2 * static_cast<std::size_t>(high % 100), 2);
  std::memcpy(out + 5, digit_pairs + 2 * static_cast<std::size_t>(low / 100), 2);
  std::memcpy(out + 7, digit_pairs + 2 * static_cast<std::size_t>(low % 100), 2);
}

}  // namespace

char* shortest_chars(float value, char* out) {
  // The text is put together in a buffer of its own and copied out whole:
  // copies of a fixed size cost a few moves, a copy of any size a call.
  char text[3 * max_float_chars] = {};
  char* at = text;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if ((bits >> 31) != 0) *at++ = '-';
  const std::uint32_t magnitude_bits = bits & 0x7FFFFFFFU;
  const auto finish = [&](const char* end) {
    std::memcpy(out, text, max_float_chars);
    return out + (end - text);
  };
  if (magnitude_bits == 0) {
    *at++ = '0';
    return finish(at);
  }
  const Decimal d = shortest_decimal(magnitude_bits);
  const int count = digit_count(d.digits);
  // value = 0.digits x 10^point.
  const int point = d.exponent + count;

  // The shorter of the two forms; fixed when they tie.
  const int exponent = point - 1;
  const int magnitude_of_exponent = exponent < 0 ? -exponent : exponent;
  const int scientific_length =
      count + (count > 1 ? 1 : 0) + 2 + (magnitude_of_exponent >= 100 ? 3 : 2);
  const int fixed_length =
      point >= count ? point : point > 0 ? count + 1 : 2 - point + count;

  // The digits, and room to copy ten bytes from any of them.
  char nine[32] = {};
  put_nine_digits(d.digits, nine);
  const char* digits = nine + 9 - count;
  if (scientific_length < fixed_length) {
    at[0] = digits[0];
    at[1] = '.';
    std::memcpy(at + 2, digits + 1, 8);
    at += count > 1 ? count + 1 : 1;
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    // Below 100 for a single.
    std::memcpy(at, digit_pairs + 2 * static_cast<std::size_t>(magnitude_of_exponent), 2);
    return finish(at + 2);
  }
  if (point >= count) {
    // Whole: its exact digits, which may differ from the shortest beyond
    // them ("67108872", not the "67108870" that reads back too).
    const auto whole = static_cast<std::uint64_t>(std::bit_cast<float>(magnitude_bits));
    const int whole_count = digit_count(whole);
    put_digits(whole, whole_count, at);
    return finish(at + whole_count);
  }
  if (point > 0) {
    std::memcpy(at, digits, 10);
    at[point] = '.';
    std::memcpy(at + point + 1, digits + point, 10);
    return finish(at + count + 1);
  }
  std::memcpy(at, "0.00000000000000", 16);
  std::memcpy(at + 2 - point, digits, 10);
  return finish(at + 2 - point + count);
}

}  // namespace vist
