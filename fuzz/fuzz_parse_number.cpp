// parse_number on arbitrary bytes. It must stay inside the text (the buffer
// libFuzzer hands over is exactly `size` bytes, so AddressSanitizer catches
// a read past it), report no more characters used than there are, give a
// value that is finite or makes the single-precision store overflow, never
// give -0, and keep "&" numbers to 16-bit integers. On every input it must
// agree with the parser as computed with the x87's own long double, bit for
// bit and in the characters used. Where the accepted text is a decimal
// number whose scale is an exact power of ten, the one rounding of
// parse_number must agree with strtold's correctly rounded result.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/arith.h"
#include "support/ext_testing.h"
#include "support/number_parse.h"
#include "support/x87_number_parse.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_parse_number: %s\n", what);
    std::abort();
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is, as a whole, a decimal number of the accepted syntax:
// sign, digits and point with 1 to 18 digits, optional exponent with digits.
// Gives the scale (exponent minus fraction digits) and whether the
// mantissa is zero. The exponent's value is capped well past any scale of
// interest, so it cannot overflow.
bool whole_decimal(std::string_view text, int& scale, bool& zero) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0;
  int fraction_digits = 0;
  zero = true;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) zero = zero && text[i] == '0';
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits, ++fraction_digits)
      zero = zero && text[i] == '0';
  }
  if (digits == 0 || digits > 18) return false;
  int exponent = 0;
  if (i < text.size()) {
    const char letter = text[i];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
      if (!is_digit(text[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  scale = exponent - fraction_digits;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vist::ParsedNumber parsed = vist::parse_number(text);

  check(parsed.used <= size, "used beyond the text");
  const vist::testing::X87Parsed x87 = vist::testing::x87_parse_number(text);
  check(parsed.used == x87.used, "used differs from the x87 parser's");
  check(parsed.value.bits() == vist::testing::native_bits(x87.value),
        "value differs from the x87 parser's");
  check(!parsed.value.is_nan(), "value is not a number");
  check(!(parsed.value == 0 && parsed.value.signbit()), "negative zero");

  vist::Arith arith;
  (void)arith.store(parsed.value);
  const int fault = arith.pending_arith_error();
  check(fault == 0 || fault == vist::error::overflow, "store recorded something but overflow");
  check(parsed.value.is_finite() || fault == vist::error::overflow,
        "infinite value stored without overflow");

  if (size > 0 && text[0] == '&') {
    // Whole numbers of 16 bits are exact in a single.
    const float single = parsed.value.to_float();
    check(parsed.value == single && single == std::trunc(single) && single >= -32768 &&
              single <= 32767,
          "radix value is not a 16-bit integer");
    return 0;
  }

  // A decimal text the parse accepted ends where nothing could continue it.
  // A refused exponent stops on a letter, a sign or a digit, and a refused
  // mantissa is longer than 18 digits, so none of them reaches the compare.
  if (size > 64) return 0;
  const std::string_view accepted = text.substr(0, parsed.used);
  if (parsed.used < size) {
    const char next = text[parsed.used];
    if (is_digit(next) || next == '.' || next == 'E' || next == 'e' || next == 'D' ||
        next == 'd')
      return 0;
  }
  int scale = 0;
  bool zero = false;
  if (!whole_decimal(accepted, scale, zero)) return 0;
  if (zero) {
    check(parsed.value == 0, "zero mantissa gave a value");
    return 0;
  }
  if (scale < -18 || scale > 18) return 0;  // the power of ten is not exact there

  std::string c_text(accepted);
  for (char& c : c_text) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  char* end = nullptr;
  const long double expected = std::strtold(c_text.c_str(), &end);
  check(end == c_text.c_str() + c_text.size(), "strtold did not take the whole number");
  check(parsed.value.bits() == vist::testing::native_bits(expected), "value differs from strtold");
  return 0;
}
