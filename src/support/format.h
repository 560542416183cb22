// Number formatting: the plain format (sign position, digits, one blank)
// and pictures of "#" and "." fields, both from one decimal form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/arith.h"

namespace vist {

// |value| = digits x 10^exponent; digits has no leading zeros ("0" for 0).
struct DecimalForm {
  bool negative = false;
  std::string digits;
  int exponent = 0;
  friend bool operator==(const DecimalForm&, const DecimalForm&) = default;
};

// Whole numbers 1 <= |v| < 2^52 exactly, anything else to 16 significant
// digits, rounded to nearest even. `value` must be finite.
DecimalForm decimal_form(Single value);

// " 7 ", "-3 ", " .5 ", " 1.000000020040877E+020 ". A value that is not
// finite raises error 6.
std::string format_number_plain(Single value);
// A whole number below 2^24 in magnitude (a label, an error number or
// place), which a single holds exactly.
std::string format_number_plain(int whole);

// One picture statement: set_picture, then one item per figure.
class PictureFormatter {
 public:
  // A picture of 256 characters or more raises error 5.
  void set_picture(std::string_view picture);
  // The literals before the next field (first item only), the value in the
  // field, and the literals after it up to the following field.
  std::string format_picture_item(Single value);
  std::size_t picture_position() const { return picture_position_; }

 private:
  std::string picture_;
  std::size_t picture_position_ = 0;
};

namespace detail {
// decimal_form by way of printf's exact digits: the slow, plainly correct
// path, which decimal_form falls back on for values its integer arithmetic
// cannot hold. Exposed for the tests that check the two agree.
DecimalForm decimal_form_reference(Single value);
}  // namespace detail

}  // namespace vist
