#include "support/format.h"

#include <cmath>
#include <cstdio>

#include "support/errors.h"

namespace vist {

namespace {

constexpr std::size_t kSignificantDigits = 16;
constexpr std::size_t kMaxPictureLength = 255;
// A first significant digit below 10^-36 is shown as zero in a field.
constexpr int kSmallestFieldExponent = -36;

// All the decimal digits of a finite, positive `magnitude`, exactly, and the
// decimal exponent of the first of them. A long double is M x 2^j with M
// below 2^64; with j < 0 its exact decimal has at most 21 + 0.7 * (-j)
// significant digits, with j >= 0 at most 0.31 * (j + 64) + 1. Asking printf
// for at least that many leaves it nothing to round, so the result does not
// depend on the rounding mode.
void exact_digits(Ext magnitude, std::string& digits, int& first_exponent) {
  int binary_exponent = 0;
  std::frexp(magnitude, &binary_exponent);
  const int j = binary_exponent - 64;
  const int bound = j < 0 ? 22 + (-j) * 7 / 10 : (j + 64) * 31 / 100 + 2;
  const int precision = bound < 20 ? 20 : bound;

  std::string text(static_cast<std::size_t>(precision) + 32, '\0');
  const int length = std::snprintf(text.data(), text.size(), "%.*Le", precision, magnitude);
  text.resize(static_cast<std::size_t>(length));

  // text is "d.ddd...de[+-]x".
  const std::size_t e_pos = text.find('e');
  digits.assign(1, text[0]);
  digits.append(text, 2, e_pos - 2);
  first_exponent = std::stoi(text.substr(e_pos + 1));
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

std::string plain_text(const DecimalForm& form) {
  const auto n = static_cast<int>(form.digits.size());
  const int x = form.exponent;
  const int f = -x;
  std::string body;
  std::size_t digits_end = 0;  // end of the run of digits after the point
  if (x == 0) {
    body = form.digits;
  } else if (x > 0 && n + x <= static_cast<int>(kSignificantDigits)) {
    body = form.digits + std::string(static_cast<std::size_t>(x), '0');
  } else if (x < 0 && f <= static_cast<int>(kSignificantDigits) && n > f) {
    const auto whole = static_cast<std::size_t>(n - f);
    body = form.digits.substr(0, whole) + "." + form.digits.substr(whole);
  } else if (x < 0 && f <= static_cast<int>(kSignificantDigits)) {
    body = "." + std::string(static_cast<std::size_t>(f - n), '0') + form.digits;
  } else {
    // Exponent form; the exponent of the first digit is never 0 here.
    body = form.digits.substr(0, 1);
    if (n > 1) body += "." + form.digits.substr(1);
    digits_end = body.size();
    const int first = n - 1 + x;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%03d", first < 0 ? '-' : '+',
                  first < 0 ? -first : first);
    body += exponent;
  }
  if (digits_end == 0) digits_end = body.size();
  strip_fraction_zeros(body, digits_end);
  return (form.negative ? "-" : " ") + body + " ";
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

struct Field {
  std::size_t integer_places = 0;   // I: "#" before the first "."
  std::size_t fraction_places = 0;  // P: "#" after the first "."
  std::size_t width = 0;            // W
};

bool is_field_char(char c) { return c == '#' || c == '.'; }

// The value in the field, or the overflow text when it does not fit.
std::string format_field(Ext value, const Field& field) {
  DecimalForm form = decimal_form(value);
  const auto n = static_cast<int>(form.digits.size());
  if (n - 1 + form.exponent < kSmallestFieldExponent) form = DecimalForm{false, "0", 0};

  // Integer and fraction digits of the magnitude, then rounded to P places
  // on these decimal digits (not on the binary value).
  std::string integer;
  std::string fraction;
  if (form.exponent >= 0) {
    integer = form.digits + std::string(static_cast<std::size_t>(form.exponent), '0');
  } else {
    const auto f = static_cast<std::size_t>(-form.exponent);
    const std::size_t size = form.digits.size();
    if (size > f) {
      integer = form.digits.substr(0, size - f);
      fraction = form.digits.substr(size - f);
    } else {
      fraction = std::string(f - size, '0') + form.digits;
    }
  }
  integer.erase(0, integer.find_first_not_of('0'));  // "0" for zero -> none

  const std::size_t places = field.fraction_places;
  if (fraction.size() > places) {
    const bool round_up = fraction[places] >= '5';
    fraction.resize(places);
    if (round_up && increment_digits(fraction) && increment_digits(integer)) {
      integer.insert(0, 1, '1');
    }
  } else {
    fraction.append(places - fraction.size(), '0');
  }

  bool fits = integer.size() <= field.integer_places;
  std::string text;
  if (fits) {
    if (form.negative) text += '-';
    if (!integer.empty()) {
      text += integer;
    } else if (field.integer_places > 0) {
      text += '0';
    }
    if (places > 0) text += "." + fraction;
    fits = text.size() <= field.width;
  }
  if (!fits) {
    // The plain digits, unrounded; the sign-position blank is dropped, a
    // minus sign kept, and the text is neither cut nor padded.
    const std::string plain = plain_text(form);
    return "%" + (form.negative ? plain : plain.substr(1));
  }
  return std::string(field.width - text.size(), ' ') + text;
}

}  // namespace

DecimalForm decimal_form(Ext value) {
  if (!std::isfinite(value)) raise_error(error::overflow);
  DecimalForm form;
  if (value == 0) {
    form.digits = "0";
    return form;
  }
  form.negative = std::signbit(value);
  const Ext magnitude = std::fabs(value);

  // 2^52: below it every whole value has at most 16 digits, written exactly.
  constexpr Ext kExactWholeLimit = 4503599627370496.0L;
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.0Lf", magnitude);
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

std::string format_number_plain(Ext value) {
  if (!std::isfinite(value)) raise_error(error::overflow);
  return plain_text(decimal_form(value));
}

void PictureFormatter::set_picture(std::string_view picture) {
  if (picture.size() > kMaxPictureLength) raise_error(error::illegal_function_call);
  picture_.assign(picture);
  picture_position_ = 0;
}

// Only "#" and "." make fields; any other character is copied as a literal.
// When no field is left after the position (a picture without fields), the
// item is the literals up to the end, the value is not shown, and the
// position goes back to 0.
std::string PictureFormatter::format_picture_item(Ext value) {
  const std::size_t end = picture_.size();
  std::size_t pos = picture_position_;
  std::string item;
  while (pos < end && !is_field_char(picture_[pos])) item += picture_[pos++];
  if (pos == end) {
    picture_position_ = 0;
    return item;
  }

  Field field;
  bool after_point = false;
  const std::size_t field_start = pos;
  for (; pos < end && is_field_char(picture_[pos]); ++pos) {
    if (picture_[pos] == '.') {
      after_point = true;
    } else if (after_point) {
      ++field.fraction_places;
    } else {
      ++field.integer_places;
    }
  }
  field.width = pos - field_start;
  item += format_field(value, field);

  while (pos < end && !is_field_char(picture_[pos])) item += picture_[pos++];
  picture_position_ = pos == end ? 0 : pos;
  return item;
}

}  // namespace vist
