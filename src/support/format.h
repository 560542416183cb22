// Number formatting: the plain format (sign position, digits, one blank)
// and pictures of "#" and "." fields, both from one decimal form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The text of one picture item, held in place: it reads as a string_view
// (and converts to a string where one is wanted).
class PictureItem {
 public:
  std::string_view view() const { return {text_.data(), size_}; }
  std::size_t size() const { return size_; }
  // NOLINTBEGIN(google-explicit-constructor): an item is its text.
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  // NOLINTEND(google-explicit-constructor)
  friend bool operator==(const PictureItem& item, std::string_view text) {
    return item.view() == text;
  }

 private:
  friend class PictureFormatter;
  // A whole picture of literals and one field's overflow text.
  static constexpr std::size_t kCapacity = 288;
  std::array<char, kCapacity> text_;
  std::size_t size_ = 0;
};

// One picture statement: set_picture, then one item per figure.
class PictureFormatter {
 public:
  // A picture of 256 characters or more raises error 5.
  void set_picture(std::string_view picture);
  // The literals before the next field (first item only), the value in the
  // field, and the literals after it up to the following field.
  PictureItem format_picture_item(Single value);
  std::size_t picture_position() const { return picture_position_; }

 private:
  // A field: its place in the picture and its "#" before and after the
  // first "."; a picture holds at most 128 of them.
  struct Field {
    std::uint8_t start = 0;
    std::uint8_t end = 0;
    std::uint8_t integer_places = 0;
    std::uint8_t fraction_places = 0;
  };
  struct Parsed {
    std::string picture;
    std::array<Field, 128> fields{};
    std::size_t field_count = 0;
  };
  // The picture in use and the one before it, whose fields are kept: the
  // report's lines alternate between two pictures.
  std::array<Parsed, 2> parsed_;
  std::size_t current_ = 0;
  std::size_t next_field_ = 0;  // the field the next item takes
  std::size_t picture_position_ = 0;
};

namespace detail {
// decimal_form by way of printf's exact digits: the slow, plainly correct
// path, which decimal_form falls back on for values its integer arithmetic
// cannot hold. Exposed for the benchmark that measures the two.
DecimalForm decimal_form_reference(Single value);

// A value in a picture of one field (without literals), written from the
// digits of its decimal form (any field) or from it as an integer (fields
// whose rounded value times 10^P is below 10^18; nullopt for others). The
// formatter takes the second where it can. Exposed for the same tests.
std::string field_by_digits(Single value, std::string_view field);
std::optional<std::string> field_by_integer(Single value, std::string_view field);
}  // namespace detail

}  // namespace vist
