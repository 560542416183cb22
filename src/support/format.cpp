#include "support/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "support/errors.h"
#include "support/wide_int.h"

// The report's way of writing a field, inlined where the report calls it.
#if defined(__GNUC__)
#define VIST_FORMAT_INLINE [[gnu::always_inline]] inline
#else
#define VIST_FORMAT_INLINE inline
#endif

namespace vist {

namespace {

constexpr std::size_t kSignificantDigits = 16;
constexpr std::size_t kMaxPictureLength = 255;
// A first significant digit below 10^-36 is shown as zero in a field.
constexpr int kSmallestFieldExponent = -36;

// --- The reference path: printf's exact digits ------------------------------

// All the decimal digits of a finite, positive `magnitude`, exactly, and the
// decimal exponent of the first of them. A single is exact in a double. It
// is M x 2^j with M below 2^24; with j < 0 its exact decimal has at most
// 9 + 0.7 * (-j) significant digits, with j >= 0 at most 0.31 * (j + 24) + 1.
// Asking printf for at least that many leaves it nothing to round, so the
// result does not depend on the rounding mode.
void exact_digits(double magnitude, std::string& digits, int& first_exponent) {
  int binary_exponent = 0;
  std::frexp(magnitude, &binary_exponent);
  const int j = binary_exponent - 24;
  const int bound = j < 0 ? 10 + (-j) * 7 / 10 : (j + 24) * 31 / 100 + 2;
  const int precision = bound < 20 ? 20 : bound;

  std::string text(static_cast<std::size_t>(precision) + 32, '\0');
  const int length = std::snprintf(text.data(), text.size(), "%.*e", precision, magnitude);
  text.resize(static_cast<std::size_t>(length));

  // text is "d.ddd...de[+-]x".
  const std::size_t e_pos = text.find('e');
  digits.assign(1, text[0]);
  digits.append(text, 2, e_pos - 2);
  first_exponent = std::stoi(text.substr(e_pos + 1));
}

// Adds one unit in the last place of a string of decimal digits; true when
// the carry runs out of the first digit (all were nines, now zeros).
bool increment_digits(std::string& digits) {
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return false;
    }
    digits[i - 1] = '0';
  }
  return true;
}

// --- The fast path: exact digits from a 128-bit integer ------------------

// In two words whatever the compiler: each number here is formed, compared
// and divided once, by its words (wide::divide), and the words measure
// faster than the compiler's own 128-bit integer.
using Uint128 = wide::Uint128Portable;

// base^k for k = 0 .. Count - 1, all below 2^128.
template <std::size_t Count>
constexpr std::array<Uint128, Count> powers_of(std::uint64_t base) {
  std::array<Uint128, Count> powers{};
  powers[0] = Uint128(1);
  for (std::size_t k = 1; k < Count; ++k) powers[k] = powers[k - 1] * base;
  return powers;
}

constexpr auto kPowersOfFive = powers_of<56>(5);  // 5^55 < 2^128
constexpr auto kPowersOfTen = powers_of<39>(10);  // 10^38 < 2^128

constexpr std::uint64_t ten_to(int k) { return kPowersOfTen[static_cast<std::size_t>(k)].low(); }

// "00", "01", ... "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The number of decimal digits of n > 0: log10(2) is about 1233 / 4096.
int decimal_length(Uint128 n) {
  const int guess = n.bit_width() * 1233 >> 12;
  return guess + (n < kPowersOfTen[static_cast<std::size_t>(guess)] ? 0 : 1);
}

// The 8 decimal digits of n < 10^8, zero padded, to out[0, 8). n becomes a
// fraction of 10^6 in 32.32 fixed point; each multiplication by 100 then
// brings the next pair of digits above the point. The factor, 2^48 / 10^6
// rounded up, and the 1 added make every n below 10^8 come out exactly
// (checked over all of them).
void write_8_digits(std::uint64_t n, char* out) {
  std::uint64_t fixed = ((n * 281'474'977) >> 16) + 1;
#pragma GCC unroll 4
  for (std::size_t i = 0; i < 8; i += 2) {
    std::memcpy(out + i, &kDigitPairs[2 * static_cast<std::size_t>(fixed >> 32)], 2);
    fixed = (fixed & 0xFFFF'FFFF) * 100;
  }
}

// The 16 decimal digits of n < 10^16, zero padded, to out[0, 16).
void write_16_digits(std::uint64_t n, char* out) {
  constexpr std::uint64_t kTenTo8 = 100'000'000;
  write_8_digits(n / kTenTo8, out);
  write_8_digits(n % kTenTo8, out + 8);
}

// The last `count` decimal digits of n, zero padded, to out[0, count).
void write_digits(std::uint64_t n, std::size_t count, char* out) {
  for (; count >= 2; count -= 2, n /= 100) {
    std::memcpy(out + count - 2, &kDigitPairs[2 * static_cast<std::size_t>(n % 100)], 2);
  }
  if (count == 1) out[0] = static_cast<char>('0' + n % 10);
}

// A value as exactly n x 10^exponent.
struct ExactDecimal {
  Uint128 n;
  int exponent = 0;
};

// The magnitude of a finite, nonzero single as an ExactDecimal, when n is
// below 10^38. With magnitude = m x 2^j, m odd: for j >= 0 n is m x 2^j
// itself, for j < 0 it is m x 5^-j, with exponent j. That holds every
// single from about 10^-6 up, and every whole one below 10^38. False
// otherwise.
bool exact_decimal(Single value, ExactDecimal& exact) {
  // The single's fields: 23 bits of fraction and 8 of exponent, biased by
  // 127; subnormals have 0 there, no integer bit, and scale as 1 does.
  const std::uint32_t bits = value.bits();
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t m = bits & 0x7F'FFFF;
  if (biased != 0) m |= 0x80'0000;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  const int j = std::max(biased, 1) - 127 - 23 + zeros;
  if (j >= 0) {  // m has at most 24 bits and j is at most 104
    exact.n = Uint128(m) << j;
    exact.exponent = 0;
  } else {
    const auto k = static_cast<std::size_t>(-j);
    if (k >= kPowersOfFive.size() ||
        static_cast<int>(std::bit_width(m)) + kPowersOfFive[k].bit_width() > 128) {
      return false;
    }
    exact.n = kPowersOfFive[k] * m;
    exact.exponent = j;
  }
  return exact.n < kPowersOfTen[38];
}

// A DecimalForm held without allocating: D as an integer of at most 16
// digits, its digits written out only where text needs them.
struct CompactForm {
  bool negative = false;
  std::uint64_t value = 0;  // D
  std::size_t size = 1;     // its number of digits
  int exponent = 0;
};

struct Digits {
  char text[kSignificantDigits];
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};

Digits digits_of(const CompactForm& form) {
  Digits digits;
  digits.size = form.size;
  if (form.size == kSignificantDigits) {
    write_16_digits(form.value, digits.text);
  } else {
    char padded[kSignificantDigits];
    write_16_digits(form.value, padded);
    std::copy_n(padded + kSignificantDigits - form.size, form.size, digits.text);
  }
  return digits;
}

// The decimal form (see decimal_form) of a nonzero exact decimal.
void set_digits(const ExactDecimal& exact, CompactForm& form) {
  constexpr std::uint64_t kExactWholeLimit = std::uint64_t{1} << 52;
  const Uint128 n = exact.n;
  int exponent = exact.exponent;
  const int length = decimal_length(n);
  if (exponent == 0 && n < Uint128(kExactWholeLimit)) {
    form.value = n.low();
    form.size = static_cast<std::size_t>(length);
    return;
  }

  // Sixteen digits, to nearest, ties to even; fewer are padded with zeros.
  // Up to 10^19 the unit is one word; beyond, it is 10^19 and then 10^1 to
  // 10^3, the rest compared in the same two steps.
  constexpr auto kPlaces = static_cast<int>(kSignificantDigits);
  constexpr int kOneWord = 19;
  const int shift = length - kPlaces;
  std::uint64_t q = n.low();
  if (shift < 0) {
    q = n.low() * ten_to(-shift);
  } else if (shift > 0) {
    const int first = std::min(shift, kOneWord);
    const std::uint64_t unit = ten_to(first);
    const wide::Quotient step = wide::divide(n.high(), n.low(), unit);
    q = step.quotient;
    // rest against half the whole unit: above, exactly at it, or below.
    int rest_vs_half = step.remainder > unit / 2 ? 1 : step.remainder == unit / 2 ? 0 : -1;
    if (shift > first) {
      const std::uint64_t unit2 = ten_to(shift - first);
      const std::uint64_t rest2 = q % unit2;
      q /= unit2;
      const bool rest1_zero = step.remainder == 0;
      rest_vs_half = rest2 > unit2 / 2 ? 1
                     : rest2 < unit2 / 2 ? -1
                     : rest1_zero        ? 0
                                         : 1;
    }
    if (rest_vs_half > 0 || (rest_vs_half == 0 && (q & 1) != 0)) ++q;
  }
  exponent += shift;
  if (q == ten_to(kPlaces)) {  // all nines rounded up: one more place
    q = ten_to(kPlaces - 1);
    ++exponent;
  }
  form.value = q;
  form.size = kSignificantDigits;
  form.exponent = exponent;
}

CompactForm compact_form(Single value) {
  const float v = value.value();
  if (!std::isfinite(v)) raise_error(error::overflow);
  CompactForm form;
  if (v == 0) return form;
  form.negative = std::signbit(v);

  ExactDecimal exact;
  if (exact_decimal(value, exact)) {
    set_digits(exact, form);
  } else {
    const DecimalForm slow = detail::decimal_form_reference(value);
    form.value = 0;
    for (const char c : slow.digits) form.value = form.value * 10 + static_cast<unsigned>(c - '0');
    form.size = slow.digits.size();
    form.exponent = slow.exponent;
  }
  return form;
}

// Removes the zeros at the end of the digits that follow the point (those
// before `digits_end`), and the point itself if no digit is left after it.
void strip_fraction_zeros(std::string& body, std::size_t digits_end) {
  const std::size_t point = body.find('.');
  if (point == std::string::npos || point > digits_end) return;
  std::size_t last = digits_end;
  while (last > point + 1 && body[last - 1] == '0') --last;
  if (last == point + 1) last = point;
  body.erase(last, digits_end - last);
}

std::string plain_text(const CompactForm& form) {
  const Digits all = digits_of(form);
  const std::string_view digits = all.view();
  const auto n = static_cast<int>(form.size);
  const int x = form.exponent;
  const int f = -x;
  std::string body(1, form.negative ? '-' : ' ');
  std::size_t digits_end = 0;  // end of the run of digits after the point
  if (x >= 0 && n + x <= static_cast<int>(kSignificantDigits)) {
    body += digits;
    body.append(static_cast<std::size_t>(x), '0');
  } else if (x < 0 && f <= static_cast<int>(kSignificantDigits) && n > f) {
    const auto whole = static_cast<std::size_t>(n - f);
    body += digits.substr(0, whole);
    body += '.';
    body += digits.substr(whole);
  } else if (x < 0 && f <= static_cast<int>(kSignificantDigits)) {
    body += '.';
    body.append(static_cast<std::size_t>(f - n), '0');
    body += digits;
  } else {
    // Exponent form; the exponent of the first digit is never 0 here.
    body += digits[0];
    if (n > 1) {
      body += '.';
      body += digits.substr(1);
    }
    digits_end = body.size();
    const int first = n - 1 + x;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%03d", first < 0 ? '-' : '+',
                  first < 0 ? -first : first);
    body += exponent;
  }
  if (digits_end == 0) digits_end = body.size();
  strip_fraction_zeros(body, digits_end);
  body += ' ';
  return body;
}

// A field's shape.
struct FieldShape {
  std::size_t integer_places = 0;   // I: "#" before the first "."
  std::size_t fraction_places = 0;  // P: "#" after the first "."
  std::size_t width = 0;            // W
};

bool is_field_char(char c) { return c == '#' || c == '.'; }

// The first field character at or after `pos`, or the end.
std::size_t next_field(std::string_view picture, std::size_t pos) {
  while (pos < picture.size() && !is_field_char(picture[pos])) ++pos;
  return pos;
}

// The decimal form a field shows: a tiny magnitude as zero.
CompactForm field_form(Single value) {
  const CompactForm form = compact_form(value);
  const bool tiny = static_cast<int>(form.size) - 1 + form.exponent < kSmallestFieldExponent;
  return tiny ? CompactForm{} : form;
}

// The value in its field, right-aligned in out[0, W); false when it does not
// fit. From the digits of the form: any field.
bool write_field_by_digits(const CompactForm& form, const FieldShape& field, char* out) {
  const auto n = static_cast<int>(form.size);
  const Digits all = digits_of(form);
  const char* const digits = all.text;

  // The digits of the magnitude from its first integer digit to P places
  // after the point, rounded on the next decimal digit (not on the binary
  // value). Rounding only lengthens the integer part, so one already longer
  // than I places does not fit.
  const int integer_places = static_cast<int>(field.integer_places);
  const int places = static_cast<int>(field.fraction_places);
  const bool zero = form.value == 0;
  const int whole = zero ? 0 : std::max(0, n + form.exponent);
  if (whole > integer_places) return false;

  // rounded[0] takes a carry out of the first digit; rounded[1 + i] shows
  // digits[first + i].
  char rounded[kMaxPictureLength + 2];
  const int first = n + form.exponent - whole;
  const auto digit = [&](int i) {
    return i >= 0 && i < n ? digits[i] : '0';
  };
  const int count = whole + places;
  rounded[0] = '0';
  for (int i = 0; i < count; ++i) rounded[1 + i] = digit(first + i);
  bool carried = false;
  if (digit(first + count) >= '5') {
    int i = count;
    while (rounded[i] == '9') rounded[i--] = '0';
    ++rounded[i];
    carried = i == 0;
  }
  const char* const integer = rounded + (carried ? 0 : 1);
  const auto integer_size = static_cast<std::size_t>(whole) + (carried ? 1 : 0);
  const char* const fraction = rounded + 1 + whole;

  const bool shows_zero = integer_size == 0 && integer_places > 0;
  const std::size_t length = (form.negative ? 1 : 0) + integer_size + (shows_zero ? 1 : 0) +
                             (places > 0 ? 1 + field.fraction_places : 0);
  if (integer_size > field.integer_places || length > field.width) return false;
  char* p = std::fill_n(out, field.width - length, ' ');
  if (form.negative) *p++ = '-';
  p = std::copy_n(integer, integer_size, p);
  if (shows_zero) *p++ = '0';
  if (places > 0) {
    *p++ = '.';
    std::copy_n(fraction, field.fraction_places, p);
  }
  return true;
}

// The same from D as an integer, when the rounded magnitude times 10^P is
// below 10^18: every field of the report. nullopt when it is not.
VIST_FORMAT_INLINE std::optional<bool> write_field_by_integer(const CompactForm& form,
                                                             const FieldShape& field, char* out) {
  constexpr int kLargestPlaces = 17;
  const auto places = static_cast<int>(field.fraction_places);
  if (places > kLargestPlaces) return std::nullopt;

  // v: the magnitude times 10^P, rounded half up on the first digit cut off.
  const int cut = -form.exponent - places;
  std::uint64_t v = 0;
  if (cut <= 0) {
    if (-cut > 18 || form.value >= ten_to(18 + cut)) return std::nullopt;
    v = form.value * ten_to(-cut);
  } else if (cut <= static_cast<int>(kSignificantDigits)) {
    v = (form.value + 5 * ten_to(cut - 1)) / ten_to(cut);
  }
  const std::uint64_t unit = ten_to(places);
  std::uint64_t integer = v / unit;
  std::uint64_t fraction = v % unit;
  std::size_t integer_size = 0;
  while (integer_size < 19 && integer >= ten_to(static_cast<int>(integer_size))) ++integer_size;

  const bool shows_zero = integer_size == 0 && field.integer_places > 0;
  const std::size_t length = (form.negative ? 1 : 0) + integer_size + (shows_zero ? 1 : 0) +
                             (places > 0 ? 1 + field.fraction_places : 0);
  if (integer_size > field.integer_places || length > field.width) return false;
  char* p = std::fill_n(out, field.width - length, ' ');
  if (form.negative) *p++ = '-';
  write_digits(integer, integer_size, p);
  p += integer_size;
  if (shows_zero) *p++ = '0';
  if (places > 0) {
    *p++ = '.';
    write_digits(fraction, field.fraction_places, p);
  }
  return true;
}

bool write_field(const CompactForm& form, const FieldShape& field, char* out) {
  const std::optional<bool> written = write_field_by_integer(form, field, out);
  return written ? *written : write_field_by_digits(form, field, out);
}

// What a field shows when the value does not fit: "%" and the plain digits,
// unrounded; the sign-position blank is dropped, a minus sign kept, and the
// text is neither cut nor padded.
std::string overflow_text(const CompactForm& form) {
  std::string text = plain_text(form);
  if (form.negative) {
    text.insert(0, 1, '%');
  } else {
    text[0] = '%';
  }
  return text;
}

}  // namespace

DecimalForm decimal_form(Single value) {
  const CompactForm compact = compact_form(value);
  return DecimalForm{compact.negative, std::string(digits_of(compact).view()), compact.exponent};
}

DecimalForm detail::decimal_form_reference(Single value) {
  const double v = value.value();
  if (!std::isfinite(v)) raise_error(error::overflow);
  DecimalForm form;
  if (v == 0) {
    form.digits.assign(1, '0');  // filled: GCC 12 at -O3 sees a literal's copy overlap
    return form;
  }
  form.negative = std::signbit(v);
  const double magnitude = std::fabs(v);

  // 2^52: below it every whole value has at most 16 digits, written exactly.
  constexpr double kExactWholeLimit = 4503599627370496.0;
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.0f", magnitude);
    form.digits.assign(text, static_cast<std::size_t>(length));
    return form;
  }

  // Round the exact digits to 16, to nearest, ties to even.
  std::string digits;
  int first_exponent = 0;
  exact_digits(magnitude, digits, first_exponent);
  const char cut = digits[kSignificantDigits];
  const bool beyond = digits.find_first_not_of('0', kSignificantDigits + 1) != std::string::npos;
  digits.resize(kSignificantDigits);
  const bool odd = (digits.back() - '0') % 2 != 0;
  if (cut > '5' || (cut == '5' && (beyond || odd))) {
    if (increment_digits(digits)) {
      digits.front() = '1';  // all nines became 10...0: one more place
      ++first_exponent;
    }
  }
  form.digits = digits;
  form.exponent = first_exponent - static_cast<int>(kSignificantDigits - 1);
  return form;
}

namespace {

// The shape of a picture that is one field.
FieldShape shape_of(std::string_view field) {
  FieldShape shape;
  shape.width = field.size();
  const std::size_t point = field.find('.');
  shape.integer_places = std::min(point, field.size());
  for (std::size_t i = shape.integer_places; i < field.size(); ++i) {
    if (field[i] == '#') ++shape.fraction_places;
  }
  return shape;
}

std::string field_text(const CompactForm& form, bool written, const char* text,
                       std::size_t width) {
  return written ? std::string(text, width) : overflow_text(form);
}

}  // namespace

std::string detail::field_by_digits(Single value, std::string_view field) {
  const FieldShape shape = shape_of(field);
  const CompactForm form = field_form(value);
  char text[kMaxPictureLength];
  return field_text(form, write_field_by_digits(form, shape, text), text, shape.width);
}

std::optional<std::string> detail::field_by_integer(Single value, std::string_view field) {
  const FieldShape shape = shape_of(field);
  const CompactForm form = field_form(value);
  char text[kMaxPictureLength];
  const std::optional<bool> written = write_field_by_integer(form, shape, text);
  if (!written) return std::nullopt;
  return field_text(form, *written, text, shape.width);
}

std::string format_number_plain(Single value) { return plain_text(compact_form(value)); }

std::string format_number_plain(int whole) {
  return format_number_plain(Single::exactly(static_cast<float>(whole)));
}

// The fields are found once per picture; a line drawn with the picture in
// use or the one before it keeps them.
void PictureFormatter::set_picture(std::string_view picture) {
  if (picture.size() > kMaxPictureLength) raise_error(error::illegal_function_call);
  picture_position_ = 0;
  next_field_ = 0;
  if (picture == parsed_[current_].picture) return;
  current_ ^= 1;
  Parsed& parsed = parsed_[current_];
  if (picture == parsed.picture) return;
  parsed.picture.assign(picture);
  parsed.field_count = 0;
  for (std::size_t pos = next_field(picture, 0); pos < picture.size();
       pos = next_field(picture, pos)) {
    // Every "#" after the first "." is a fraction place.
    Field& field = parsed.fields[parsed.field_count++];
    field = Field{};
    field.start = static_cast<std::uint8_t>(pos);
    while (pos < picture.size() && picture[pos] == '#') ++pos;
    field.integer_places = static_cast<std::uint8_t>(pos - field.start);
    for (; pos < picture.size() && is_field_char(picture[pos]); ++pos) {
      if (picture[pos] == '#') ++field.fraction_places;
    }
    field.end = static_cast<std::uint8_t>(pos);
  }
}

// Only "#" and "." make fields; any other character is copied as a literal.
// When no field is left after the position (a picture without fields), the
// item is the literals up to the end, the value is not shown, and the
// position goes back to 0.
PictureItem PictureFormatter::format_picture_item(Single value) {
  const Parsed& parsed = parsed_[current_];
  const std::string_view picture = parsed.picture;
  const std::size_t start = picture_position_;
  PictureItem item;
  char* const out = item.text_.data();
  if (parsed.field_count == 0) {
    picture_position_ = 0;
    item.size_ = picture.copy(out, picture.size() - start, start);
    return item;
  }

  const Field& f = parsed.fields[next_field_];
  const bool last = next_field_ + 1 == parsed.field_count;
  const std::size_t next = last ? picture.size() : parsed.fields[next_field_ + 1].start;
  next_field_ = last ? 0 : next_field_ + 1;
  picture_position_ = last ? 0 : next;

  const FieldShape shape{f.integer_places, f.fraction_places,
                         static_cast<std::size_t>(f.end - f.start)};
  const CompactForm form = field_form(value);
  char* p = out + picture.copy(out, f.start - start, start);
  if (write_field(form, shape, p)) {
    p += shape.width;
  } else {
    const std::string overflow = overflow_text(form);
    p = std::copy(overflow.begin(), overflow.end(), p);
  }
  p += picture.copy(p, next - f.end, f.end);
  item.size_ = static_cast<std::size_t>(p - out);
  return item;
}

}  // namespace vist
