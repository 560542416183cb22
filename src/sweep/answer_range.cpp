/*
 * Reads a typed number or a from:to:step range, and writes a range's points back as decimal text.
 * Each part becomes an integer times a power of ten; `from` and `step` are then brought to one
 * scale, so that point i is first_ + i x step_units_ in whole units and no rounding error builds
 * up along the range. A number must be accepted whole both by the reading here and by
 * parse_number. Only point_value leaves integers for floating point.
 */
#include "sweep/answer_range.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/number_parse.h"
#include "support/power_of_ten.h"

namespace vist {

namespace {

// What the dialogue's number reading takes: 18 digits in the mantissa, an
// exponent whose digits stay within 324, a scale within the powers of ten.
constexpr int max_digits = 18;
constexpr int max_exponent = 324;
constexpr int max_scale = kMaxPowerOfTen;
constexpr std::int64_t digits_limit = 1'000'000'000'000'000'000;  // 10^18

// A decimal number exactly: (negative ? -1 : 1) x digits x 10^exponent,
// digits without trailing zeros (0 for zero).
struct Decimal {
  bool negative = false;
  std::int64_t digits = 0;
  int exponent = 0;
  std::int64_t value() const { return negative ? -digits : digits; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives the number in lowest form, so equal values compare alike: "-1.50E2" reads digits 150 with
// two of them in the fraction, scale 2 - 2 = 0, and ends as -15 x 10^1. `problem` is written only
// on failure.
std::optional<Decimal> read_decimal(std::string_view text, std::string& problem) {
  std::size_t pos = 0;
  // The '\0' past the end is no digit, sign or letter, so the loops below stop there without a
  // bounds check of their own.
  const auto peek = [&] { return pos < text.size() ? text[pos] : '\0'; };
  Decimal d;
  if (peek() == '-' || peek() == '+') d.negative = text[pos++] == '-';
  int digits = 0;
  int fraction_digits = 0;
  bool in_fraction = false;
  for (;; ++pos) {
    const char c = peek();
    if (c == '.' && !in_fraction) {
      in_fraction = true;
      continue;
    }
    if (!is_digit(c)) break;
    // Digits past the 18th are counted for the message but not added, which keeps the int64 from
    // overflowing. Leading zeros count too.
    if (++digits <= max_digits) d.digits = d.digits * 10 + (c - '0');
    if (in_fraction) ++fraction_digits;
  }
  if (digits == 0) {
    problem = "'" + std::string(text) + "' is not a number";
    return std::nullopt;
  }
  if (digits > max_digits) {
    problem = "'" + std::string(text) + "' has more than 18 digits, which the dialogue does not read as a number";
    return std::nullopt;
  }
  int scale = -fraction_digits;
  const char letter = peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++pos;
    bool exponent_negative = false;
    if (peek() == '-' || peek() == '+') exponent_negative = text[pos++] == '-';
    if (!is_digit(peek())) {
      problem = "'" + std::string(text) + "' is not a number: no digits after the exponent's letter";
      return std::nullopt;
    }
    int exponent = 0;
    while (is_digit(peek())) {
      exponent = exponent * 10 + (text[pos++] - '0');
      // Leaving at the first excess keeps a long row of exponent digits from overflowing the int.
      if (exponent > max_exponent) break;
    }
    scale += exponent_negative ? -exponent : exponent;
    // The limit holds for the scale after the fraction is counted: 1E-306 passes, while 1.5E-306
    // has scale -307 and is refused. Without an exponent the scale is at least -18 and needs no
    // check.
    if (exponent > max_exponent || scale < -max_scale || scale > max_scale) {
      problem = "'" + std::string(text) + "' is out of the range of numbers the dialogue reads";
      return std::nullopt;
    }
  }
  if (pos != text.size()) {
    problem = "'" + std::string(text) + "' is not a number";
    return std::nullopt;
  }
  d.exponent = scale;
  // Zero loses its sign and exponent here; the loop below would never end on it.
  if (d.digits == 0) {
    d = Decimal{};
  } else {
    while (d.digits % 10 == 0) {
      d.digits /= 10;
      ++d.exponent;
    }
  }
  return d;
}

// Expects text[0] to be '&'. Without a letter the digits are octal, so "&17" is 15; at least one
// digit must follow, and the value must fit in 16 bits.
bool read_radix(std::string_view text) {
  std::size_t pos = 1;  // past the '&'
  unsigned radix = 8;
  if (pos < text.size()) {
    switch (text[pos]) {
      case 'B': case 'b': radix = 2; ++pos; break;
      case 'H': case 'h': radix = 16; ++pos; break;
      case 'O': case 'o': case 'Q': case 'q': ++pos; break;
      default: break;
    }
  }
  std::uint32_t word = 0;
  const std::size_t first_digit = pos;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    // 99 is above every radix, so a character that is no digit fails the same test as a digit too
    // large.
    unsigned d = 99;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    if (d >= radix) return false;
    word = word * radix + d;
    // Tested after each digit, so the next step starts from at most 0xFFFF and cannot overflow 32
    // bits.
    if (word > 0xFFFF) return false;
  }
  return pos > first_digit;
}

// value x 10^times, or nothing beyond what an int64 holds.
std::optional<std::int64_t> scaled_up(std::int64_t value, int times) {
  for (int i = 0; i < times; ++i) {
    if (value > std::numeric_limits<std::int64_t>::max() / 10 ||
        value < std::numeric_limits<std::int64_t>::min() / 10)
      return std::nullopt;
    value *= 10;
  }
  return value;
}

// value / 10^times rounded down (towards minus infinity) or up.
std::int64_t scaled_down(std::int64_t value, int times, bool round_up) {
  std::int64_t q = value;
  bool inexact = false;
  // Stopping at 0 loses nothing: every nonzero digit has been dropped by then and is noted in
  // `inexact`. With times 1, 25 gives 2 or, rounded up, 3; -25 gives -3 or, rounded up, -2.
  for (int i = 0; i < times && q != 0; ++i) {
    inexact |= q % 10 != 0;
    q /= 10;
  }
  // Division truncated towards zero; move to the side asked for.
  if (inexact) {
    if (round_up && value > 0) ++q;
    if (!round_up && value < 0) --q;
  }
  return q;
}

// Writes no terminating null. 20 places hold the largest 64-bit value, and the do loop gives "0"
// for 0.
char* write_whole(std::uint64_t value, char* out) {
  char reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = reversed[--n];
  return out;
}

}  // namespace

char* write_decimal_text(std::int64_t units, int scale, char* out) {
  if (units == 0) {
    *out++ = '0';
    return out;
  }
  if (units < 0) *out++ = '-';
  auto m = static_cast<std::uint64_t>(units < 0 ? -units : units);
  int k = scale;
  while (m % 10 == 0) {
    m /= 10;
    ++k;
  }
  char digits[20];
  const int c = static_cast<int>(write_whole(m, digits) - digits);
  // The digits a plain decimal would show: trailing zeros added, a point among the digits, or "0."
  // and leading zeros. 15 x 10^-2 takes 1 + 2 = 3 ("0.15"); 15 x 10^-31 would take 32 and becomes
  // "1.5E-30".
  const int plain_digits = k >= 0 ? c + k : c > -k ? c : 1 - k;
  if (plain_digits <= max_digits) {
    if (k >= 0) {
      std::memcpy(out, digits, static_cast<std::size_t>(c));
      out += c;
      for (int i = 0; i < k; ++i) *out++ = '0';
    } else if (c > -k) {
      // 1234 with k = -2 has 4 - 2 = 2 whole digits: "12.34".
      const int whole = c + k;
      std::memcpy(out, digits, static_cast<std::size_t>(whole));
      out += whole;
      *out++ = '.';
      std::memcpy(out, digits + whole, static_cast<std::size_t>(-k));
      out += -k;
    } else {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -k - c; ++i) *out++ = '0';
      std::memcpy(out, digits, static_cast<std::size_t>(c));
      out += c;
    }
    return out;
  }
  *out++ = digits[0];
  if (c > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(c - 1));
    out += c - 1;
  }
  *out++ = 'E';
  // The point now stands after the first digit, which moves the exponent up by the c - 1 digits
  // behind it.
  const int exponent = k + c - 1;
  if (exponent < 0) *out++ = '-';
  return write_whole(static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), out);
}

bool is_typed_number(std::string_view text, std::string& problem) {
  if (!text.empty() && text[0] == '&') {
    if (read_radix(text) && parse_number(text).used == text.size()) return true;
    problem = "'" + std::string(text) + "' is not a number";
    return false;
  }
  if (!read_decimal(text, problem)) return false;
  // The dialogue's own reading takes the whole text too.
  if (parse_number(text).used != text.size()) {
    problem = "'" + std::string(text) + "' is not a number";
    return false;
  }
  return true;
}

std::optional<AnswerRange> AnswerRange::parse(std::string_view text, bool range_allowed,
                                              std::string& problem) {
  AnswerRange answer;
  answer.text_ = text;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    if (!is_typed_number(text, problem)) return std::nullopt;
    return answer;
  }
  if (!range_allowed) {
    problem = "'" + std::string(text) + "' is a range; this answer takes one number";
    return std::nullopt;
  }
  const std::size_t second = text.find(':', colon + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
    problem = "'" + std::string(text) + "' is not a range from:to:step";
    return std::nullopt;
  }
  answer.is_range_ = true;
  answer.from_ = text.substr(0, colon);
  answer.to_ = text.substr(colon + 1, second - colon - 1);
  answer.step_ = text.substr(second + 1);
  for (const std::string* part : {&answer.from_, &answer.to_, &answer.step_}) {
    if (!part->empty() && (*part)[0] == '&') {
      problem = "the range '" + std::string(text) + "' takes decimal numbers, not '" + *part + "'";
      return std::nullopt;
    }
    if (!is_typed_number(*part, problem)) return std::nullopt;
  }
  // These cannot be empty: the loop above refused '&' parts, and is_typed_number accepts any other
  // part only after read_decimal has read it.
  const Decimal from = *read_decimal(answer.from_, problem);
  const Decimal to = *read_decimal(answer.to_, problem);
  const Decimal step = *read_decimal(answer.step_, problem);
  if (step.digits == 0) {
    problem = "the range '" + std::string(text) + "' has a step of 0";
    return std::nullopt;
  }

  const std::string too_long = "the points of '" + std::string(text) +
                               "' would need more than 18 digits, which the dialogue does not read";
  // Every point a whole number of units of 10^scale.
  const int scale = from.digits == 0 ? step.exponent : std::min(from.exponent, step.exponent);
  // With at most 18 digits on top of this scale, every point stays below 10^306.
  if (scale > max_scale - max_digits) {
    problem = "the range '" + std::string(text) + "' goes beyond the numbers the dialogue reads";
    return std::nullopt;
  }
  // 0.5:2:0.25 has scale -2, so first is 50, the step 25 and the end 200: 150 / 25 = 6 steps, 7
  // points. A `from` of zero stays 0 whatever its exponent.
  const auto first = scaled_up(from.value(), from.exponent - scale);
  const auto step_units = scaled_up(step.value(), step.exponent - scale);
  if (!first || !step_units || *first >= digits_limit || *first <= -digits_limit) {
    problem = too_long;
    return std::nullopt;
  }
  // `to` in units, rounded towards `from`: the last point may not pass it.
  const bool upwards = *step_units > 0;
  constexpr std::int64_t far = 4 * digits_limit;  // beyond any point, still far from overflow
  std::int64_t last_units = 0;
  if (to.digits == 0) {
    last_units = 0;
  } else if (to.exponent >= scale) {
    const auto up = scaled_up(to.value(), to.exponent - scale);
    last_units = up ? std::clamp(*up, -far, far) : (to.negative ? -far : far);
  } else {
    // 0:0.25:0.1 counts in tenths, and its end of 2.5 units becomes 2; rounded the other way, 0.3
    // would be taken as a point.
    last_units = scaled_down(to.value(), scale - to.exponent, !upwards);
  }
  // An end equal to `from` is accepted and gives a single point.
  if (upwards ? last_units < *first : last_units > *first) {
    problem = "the range '" + std::string(text) + "' steps away from its end: the step has the wrong sign";
    return std::nullopt;
  }
  // The difference is at most 4 x 10^18 + 10^18, which an int64 holds, and has the step's sign or
  // is 0, so steps is never negative. Truncation drops a partial last step: 0:1:0.3 gives 10 / 3 =
  // 3 and ends at 0.9.
  const std::int64_t steps = (last_units - *first) / *step_units;
  const std::int64_t last = *first + steps * *step_units;
  // Checking the last point is enough: the first was checked above and the others lie between the
  // two.
  if (last >= digits_limit || last <= -digits_limit) {
    problem = too_long;
    return std::nullopt;
  }
  answer.first_ = *first;
  answer.step_units_ = *step_units;
  answer.scale_ = scale;
  answer.count_ = static_cast<std::uint64_t>(steps) + 1;
  return answer;
}

// A single number is copied as typed, so "&H1F" keeps its radix form. No terminating null is
// written; the caller uses the returned end.
char* AnswerRange::point_text(std::uint64_t i, char* out) const {
  if (!is_range_) {
    std::memcpy(out, text_.data(), text_.size());
    return out + text_.size();
  }
  const std::int64_t units = first_ + static_cast<std::int64_t>(i) * step_units_;
  return write_decimal_text(units, scale_, out);
}

// Gives 0 for a single number, not its typed value. For a range the power of ten and the product
// are rounded, so the typed value of a point comes from point_text.
double AnswerRange::point_value(std::uint64_t i) const {
  if (!is_range_) return 0;
  const auto units = static_cast<double>(first_ + static_cast<std::int64_t>(i) * step_units_);
  return units * std::pow(10.0, scale_);
}

}  // namespace vist
