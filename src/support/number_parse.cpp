#include "support/number_parse.h"

#include <cstdint>

#include "support/power_of_ten.h"

namespace vist {

namespace {

// A mantissa of at most 18 digits is below 10^18 < 2^64, so it is exact in
// the 64-bit significand of `Ext`.
constexpr std::size_t kMaxMantissaDigits = 18;
// The exponent digits are read only while their value stays within this;
// with up to 18 fraction digits it still allows a scale of 306.
constexpr int kMaxExponent = 324;
constexpr int kMaxScale = kMaxPowerOfTen;
constexpr unsigned kNotADigit = 36;

// Reads forward through the text; never looks past its end.
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  // The character under the cursor, or '\0' at the end (which matches
  // nothing the syntax looks for).
  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
  void advance() { ++pos; }
  bool take(char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  }
};

ParsedNumber not_a_number(std::size_t used) { return {0, used, false}; }

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of any radix up to 16, or kNotADigit.
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return kNotADigit;
}

// mantissa * 10^scale: one multiplication or division by the power of ten.
Ext scale_by_power_of_ten(std::uint64_t mantissa, int scale) {
  const Ext m = mantissa;
  const Ext power = power_of_ten(scale < 0 ? -scale : scale);
  return scale < 0 ? m / power : m * power;
}

// Sign, digits with an optional point, then an optional exponent.
ParsedNumber parse_decimal(Cursor c) {
  const bool negative = c.take('-');
  if (!negative) c.take('+');

  std::uint64_t mantissa = 0;
  std::size_t digits = 0;
  // Adds a run of digits to the mantissa; gives how many there were.
  auto take_digits = [&] {
    std::size_t taken = 0;
    while (is_decimal_digit(c.peek())) {
      // Past 18 digits the text is refused below; stop accumulating so
      // the mantissa cannot wrap.
      if (digits < kMaxMantissaDigits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c.peek() - '0');
      }
      ++digits;
      ++taken;
      c.advance();
    }
    return taken;
  };
  take_digits();
  std::size_t fraction_digits = 0;
  if (c.take('.')) fraction_digits = take_digits();

  // Leading zeros count towards the 18: the limit is on characters.
  if (digits == 0 || digits > kMaxMantissaDigits) return not_a_number(c.pos);

  int scale = -static_cast<int>(fraction_digits);
  const char letter = c.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    c.advance();
    const bool exponent_negative = c.take('-');
    if (!exponent_negative) c.take('+');
    // A refused exponent leaves `used` one character short of where its
    // scan stopped: the letter, the sign, or the last digit read.
    if (!is_decimal_digit(c.peek())) return not_a_number(c.pos - 1);
    int exponent = 0;
    while (is_decimal_digit(c.peek())) {
      exponent = exponent * 10 + (c.peek() - '0');
      c.advance();
      if (exponent > kMaxExponent) return not_a_number(c.pos - 1);
    }
    scale += exponent_negative ? -exponent : exponent;
    if (scale < -kMaxScale || scale > kMaxScale) return not_a_number(c.pos - 1);
  }

  // A zero mantissa gives +0 whatever the sign.
  if (mantissa == 0) return {0, c.pos};
  const Ext magnitude = scale_by_power_of_ten(mantissa, scale);
  return {negative ? -magnitude : magnitude, c.pos};
}

// "&", an optional radix letter, then digits of that radix forming a
// 16-bit word that is read as signed.
ParsedNumber parse_radix(Cursor c) {
  c.advance();  // the '&'
  unsigned radix = 8;
  switch (c.peek()) {
    case 'B': case 'b': radix = 2; c.advance(); break;
    case 'H': case 'h': radix = 16; c.advance(); break;
    case 'O': case 'o': case 'Q': case 'q': c.advance(); break;
    default: break;  // octal, and this character starts the digits
  }

  std::uint32_t word = 0;
  bool any_digit = false;
  for (unsigned d = digit_value(c.peek()); d < radix; d = digit_value(c.peek())) {
    word = word * radix + d;
    c.advance();
    if (word > 0xFFFF) return not_a_number(c.pos);
    any_digit = true;
  }
  if (!any_digit) return not_a_number(c.pos);

  // The 16 bits as a signed integer.
  const auto signed_word = static_cast<std::int16_t>(static_cast<std::uint16_t>(word));
  return {Ext(signed_word), c.pos};
}

}  // namespace

ParsedNumber parse_number(std::string_view text) {
  const Cursor start{text, 0};
  return start.peek() == '&' ? parse_radix(start) : parse_decimal(start);
}

}  // namespace vist
