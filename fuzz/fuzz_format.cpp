// Formatting of arbitrary finite single values, taken four bytes at a time,
// through both pictures of the report. Each item is its literals around the
// field; the field is either exactly the field's width, a right-aligned
// number rounded to its places and close to the value, or the overflow
// text: "%" and the plain text of the value without its sign blank. The
// plain text itself reads back as the value to 16 significant digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/format.h"

namespace {

void check(bool condition, const char* what, float value) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_format: %s (value %.9g)\n", what, static_cast<double>(value));
    std::abort();
  }
}

struct Item {
  std::string_view before;  // literals before the field
  std::size_t integer_places;
  std::size_t fraction_places;
  std::string_view after;   // literals after it
};

struct Picture {
  std::string_view text;
  Item items[3];
  std::size_t count;
};

constexpr Picture value_picture{" ##.####        ##.## ",
                                {{" ", 2, 4, "        "}, {"", 2, 2, " "}, {}},
                                2};
constexpr Picture contract_picture{"  ##.####   ##.####    ##.##",
                                   {{"  ", 2, 4, "   "}, {"", 2, 4, "    "}, {"", 2, 2, ""}},
                                   3};

long double read_back(const std::string& text) {
  char* end = nullptr;
  const long double v = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return NAN;
  return v;
}

void check_plain(float value) {
  const std::string plain = vist::format_number_plain(vist::Single::exactly(value));
  check(plain.size() >= 3, "plain text too short", value);
  check(plain.front() == (std::signbit(value) && value != 0 ? '-' : ' '), "plain sign position",
        value);
  check(plain.back() == ' ', "plain text without its blank", value);
  const std::string body = plain.substr(1, plain.size() - 2);
  check(body.find_first_not_of("0123456789.E+-") == std::string::npos, "plain text characters",
        value);
  const long double back = read_back(body);
  check(!std::isnan(back), "plain text does not read back", value);
  const long double magnitude = std::fabs(static_cast<long double>(value));
  check(std::fabs(back - magnitude) <= magnitude * 1e-15L, "plain text is not the value", value);
}

void check_item(float value, const Item& item, const std::string& text) {
  const std::string_view t(text);
  check(t.starts_with(item.before) && t.ends_with(item.after) &&
            t.size() >= item.before.size() + item.after.size(),
        "literals around the field", value);
  const std::string field(t.substr(item.before.size(),
                                   t.size() - item.before.size() - item.after.size()));
  const std::size_t width = item.integer_places + 1 + item.fraction_places;
  const long double v = value;

  if (field.front() == '%') {
    std::string plain = vist::format_number_plain(vist::Single::exactly(value));
    if (plain.front() == ' ') plain.erase(0, 1);
    check(field.substr(1) == plain, "overflow text is not the plain text", value);
    // Two integer places, and a minus sign takes one of them: only a value
    // that rounds to 10 (negative) or 100 (positive) overflows.
    check(std::fabs(v) >= 9.99L, "a small value overflowed", value);
    check(v < 0 || v >= 99.99L, "a positive value below 99.99 overflowed", value);
    return;
  }

  check(field.size() == width, "field not of its width", value);
  const std::size_t first = field.find_first_not_of(' ');
  check(first != std::string::npos, "an empty field", value);
  const std::string number = field.substr(first);
  check(number.find_first_not_of("-0123456789.") == std::string::npos, "field characters", value);
  const std::size_t point = number.find('.');
  check(point != std::string::npos && number.size() - point - 1 == item.fraction_places,
        "fraction places", value);
  check(point > 0 && number[point - 1] >= '0' && number[point - 1] <= '9',
        "no digit before the point", value);

  const bool minus = number.front() == '-';
  check(!minus || v < 0, "a minus sign on a value that is not negative", value);
  // Values below about 10^-36 are zero in a field, without a sign.
  check(minus || v >= 0 || std::fabs(v) < 1e-35L, "a negative value without its sign", value);
  const long double shown = read_back(number);
  check(!std::isnan(shown), "field does not read back", value);
  const long double unit = std::pow(10.0L, -static_cast<long double>(item.fraction_places));
  check(std::fabs(shown - v) <= unit / 2 * (1 + 1e-9L) + std::fabs(v) * 1e-15L,
        "field is not the value rounded", value);
}

void check_picture(float value, const Picture& picture) {
  vist::PictureFormatter formatter;
  formatter.set_picture(picture.text);
  for (std::size_t i = 0; i < picture.count; ++i) {
    check_item(value, picture.items[i], formatter.format_picture_item(vist::Single::exactly(value)));
  }
  check(formatter.picture_position() == 0, "picture position not back at the start", value);
}

}  // namespace

// At most this many values per input: longer inputs only repeat the work.
constexpr std::size_t max_values = 64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 4 <= size && at < 4 * max_values; at += 4) {
    float value = 0;
    std::memcpy(&value, data + at, sizeof value);
    if (!std::isfinite(value)) continue;
    check_plain(value);
    check_picture(value, value_picture);
    check_picture(value, contract_picture);
  }
  return 0;
}
