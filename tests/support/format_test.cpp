#include "support/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/big_number.h"
#include "support/errors.h"

namespace vist {
namespace {

// The report's figures are single-precision values.
Single single(float value) { return Single::exactly(value); }

int error_number_of(void (*action)()) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(DecimalFormTest, WholeValuesBelowTwoToThe52AreExact) {
  EXPECT_EQ(decimal_form(single(7)), (DecimalForm{false, "7", 0}));
  EXPECT_EQ(decimal_form(single(-1000)), (DecimalForm{true, "1000", 0}));
  // The largest single below 2^52: (2^24 - 1) x 2^28.
  EXPECT_EQ(decimal_form(single(4503599090499584.0F)), (DecimalForm{false, "4503599090499584", 0}));
}

TEST(DecimalFormTest, ZeroOfEitherSignIsNotNegative) {
  EXPECT_EQ(decimal_form(single(0.0F)), (DecimalForm{false, "0", 0}));
  EXPECT_EQ(decimal_form(single(-0.0F)), (DecimalForm{false, "0", 0}));
}

TEST(DecimalFormTest, OtherValuesHaveSixteenDigitsWithTrailingZeros) {
  EXPECT_EQ(decimal_form(single(0.5F)), (DecimalForm{false, "5000000000000000", -16}));
  EXPECT_EQ(decimal_form(single(-12.35F)), (DecimalForm{true, "1235000038146973", -14}));
  // 2^52 is the first whole value that goes through the rounding.
  EXPECT_EQ(decimal_form(single(4503599627370496.0F)), (DecimalForm{false, "4503599627370496", 0}));
  // 2^70 = 1180591620717411303424.
  EXPECT_EQ(decimal_form(single(0x1p70F)), (DecimalForm{false, "1180591620717411", 6}));
  EXPECT_EQ(decimal_form(single(1e-37F)).exponent, -53);
}

TEST(DecimalFormTest, RoundsTiesToEvenOnTheExactValue) {
  // A 5 as the 17th and last digit: the 16th digit decides.
  // (2^24 - 1) x 2^-13 = 2047.9998779296875, (2^24 - 3) x 2^-13 = 2047.9996337890625.
  EXPECT_EQ(decimal_form(single(2047.9998779296875F)), (DecimalForm{false, "2047999877929688", -12}));
  EXPECT_EQ(decimal_form(single(2047.9996337890625F)), (DecimalForm{false, "2047999633789062", -12}));
  // Just above the tie rounds up even though the 16th digit is even:
  // 16777189 x 2^-17 = 127.99979400634765625.
  EXPECT_EQ(decimal_form(single(127.99979400634765625F)),
            (DecimalForm{false, "1279997940063477", -13}));
  // 2^54 = 18014398509481984: the 17th digit 4 rounds down.
  EXPECT_EQ(decimal_form(single(0x1p54F)), (DecimalForm{false, "1801439850948198", 1}));
}

TEST(DecimalFormTest, ExtremeMagnitudes) {
  const float largest = std::numeric_limits<float>::max();
  EXPECT_EQ(decimal_form(single(largest)), (DecimalForm{false, "3402823466385289", 23}));
  const float tiniest = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(decimal_form(single(tiniest)), (DecimalForm{false, "1401298464324817", -60}));
}

// The decimal form of a single from its exact value m x 2^j, in whole
// numbers of any size: the digits of m x 2^j, or of m x 5^-j (times 10^j);
// a whole value below 2^52 as it is, any other cut to sixteen digits and
// rounded to nearest even on every digit after them.
DecimalForm exact_decimal_form(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t m = (bits & 0x7F'FFFF) | (biased != 0 ? 0x80'0000 : 0);
  if (m == 0) return {false, "0", 0};
  const int j = (biased != 0 ? biased : 1) - 150;
  testing::BigNumber n(m);
  int exponent = 0;
  if (j >= 0) {
    n.times_power_of_two(j);
  } else {
    n.times_power_of_five(-j);
    exponent = j;
  }
  std::string digits = n.decimal();
  const bool negative = (bits >> 31) != 0;
  // The zeros after the point go; a whole value comes out with exponent 0.
  while (exponent < 0 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  const bool below_two_to_52 =
      digits.size() < 16 || (digits.size() == 16 && digits < "4503599627370496");
  if (exponent == 0 && below_two_to_52) return {negative, digits, 0};
  if (digits.size() <= 16) {
    exponent -= static_cast<int>(16 - digits.size());
    digits.append(16 - digits.size(), '0');
    return {negative, digits, exponent};
  }
  const std::string after = digits.substr(16);
  digits.resize(16);
  exponent += static_cast<int>(after.size());
  const bool beyond_half = after.find_first_not_of('0', 1) != std::string::npos;
  const bool up = after[0] > '5' || (after[0] == '5' && (beyond_half || (digits.back() - '0') % 2 != 0));
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits = "1000000000000000";
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  return {negative, digits, exponent};
}

// decimal_form takes its digits from 128-bit integer arithmetic where it
// can and from printf elsewhere (below about 10^-6, above 10^38): on every
// value both must give the exact digits.
class DecimalFormIsExact : public ::testing::Test {
 protected:
  void check(float value) {
    ++checked_;
    const DecimalForm got = decimal_form(single(value));
    const DecimalForm want = exact_decimal_form(value);
    if (got == want) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value
                    << "): " << got.digits << "e" << got.exponent << " instead of "
                    << want.digits << "e" << want.exponent;
    }
  }
  void check_both_signs(float value) {
    check(value);
    check(-value);
  }
  void TearDown() override { EXPECT_EQ(mismatches_, 0) << "of " << checked_ << " values"; }

 private:
  long checked_ = 0;
  long mismatches_ = 0;
};

// Every 997th bit pattern, of either sign.
TEST_F(DecimalFormIsExact, SweepOfSingleValues) {
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 997) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(value)) check(value);
  }
  check_both_signs(std::numeric_limits<float>::max());
  check_both_signs(std::numeric_limits<float>::denorm_min());
}

TEST_F(DecimalFormIsExact, FiguresOfTheReport) {
  // Probabilities and prices as singles: four places from 0 to 100.
  for (int i = 0; i <= 1000000; i += 7) check_both_signs(static_cast<float>(i) / 10000.0F);
  // Results of extended arithmetic as they are stored.
  Arith arith;
  for (int i = 1; i <= 2000; ++i) {
    check_both_signs(arith.store(Ext(i) / 3).value());
    check_both_signs(arith.store(1 / Ext(i)).value());
    check_both_signs(arith.store(single(0.2105F) * i / 7).value());
  }
}

TEST_F(DecimalFormIsExact, Boundaries) {
  constexpr float kTwo52 = 0x1p52F;
  for (float v : {kTwo52, std::nextafter(kTwo52, 0.0F), std::nextafter(kTwo52, 1e30F)}) {
    check_both_signs(v);
  }
  // Where the integer arithmetic ends: m x 5^-j near 2^128; and the
  // smallest and largest exponents, subnormals included.
  for (int e = -180; e <= 128; ++e) {
    for (float m : {1.0F, 3.0F, 0xFFFFFFp0F, 0xAAAAABp0F}) {
      const float v = std::ldexp(m, e);
      if (std::isfinite(v)) check(v);
    }
  }
  for (float v : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::max()}) {
    check_both_signs(v);
  }
  // Powers of ten and their neighbours.
  for (int k = -45; k <= 38; ++k) {
    const auto p = static_cast<float>(std::pow(10.0, k));
    for (float v : {p, std::nextafter(p, 0.0F), std::nextafter(p, 1e30F)}) check_both_signs(v);
  }
  // Ties at the 16th digit, with an even and an odd digit before them, and
  // their neighbours.
  for (float v : {2047.9998779296875F, 2047.9996337890625F, 127.99979400634765625F, 0.5F, 0.25F,
                  0.125F}) {
    check_both_signs(v);
    check_both_signs(std::nextafter(v, 0.0F));
    check_both_signs(std::nextafter(v, 1e30F));
  }
}

// Whole values up to 2^52 give every digit pair its turn in every place.
TEST_F(DecimalFormIsExact, WholeValues) {
  for (int v = 0; v < 100000; ++v) check(static_cast<float>(v));
  constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
  for (std::uint64_t v = 100000; v < kTwo52; v += v / 20000 + 7919) {
    check_both_signs(static_cast<float>(v));
  }
}

TEST_F(DecimalFormIsExact, RandomSingleValues) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 300000; ++i) {
    const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) check(value);
  }
}

struct PlainCase {
  Single value;
  const char* text;
};

TEST(FormatNumberPlainTest, Texts) {
  const PlainCase cases[] = {
      {single(7), " 7 "},
      {single(8), " 8 "},
      {single(9), " 9 "},
      {single(10), " 10 "},
      {single(-3), "-3 "},
      {single(0.0F), " 0 "},
      {single(-0.0F), " 0 "},
      {single(0.5F), " .5 "},
      {single(2.5F), " 2.5 "},
      {single(0.1F), " .1000000014901161 "},
      {single(123.4F), " 123.4000015258789 "},
      {single(-12.35F), "-12.35000038146973 "},
      {single(0.05F), " 5.000000074505806E-002 "},
      {single(1e20F), " 1.000000020040877E+020 "},
      // Whole digits up to 2^52, then exponent form.
      {single(0x1p49F), " 562949953421312 "},
      {single(0x1p52F), " 4503599627370496 "},
      {single(1e16F), " 1.000000027256422E+016 "},
      {single(0x1p54F), " 1.801439850948198E+016 "},
      {single(-0.25F), "-.25 "},
      {single(0x1p-10F), " 9.765625E-004 "},
      {single(std::numeric_limits<float>::max()), " 3.402823466385289E+038 "},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(format_number_plain(c.value), c.text) << c.value.value();
  }
  // Whole numbers: the labels, error numbers and places.
  EXPECT_EQ(format_number_plain(10), " 10 ");
  EXPECT_EQ(format_number_plain(-53), "-53 ");
  EXPECT_EQ(format_number_plain(0), " 0 ");
}

TEST(FormatNumberPlainTest, ValueThatIsNotFiniteIsAnOverflow) {
  EXPECT_EQ(error_number_of(
                [] { format_number_plain(single(std::numeric_limits<float>::infinity())); }),
            error::overflow);
  EXPECT_EQ(error_number_of(
                [] { format_number_plain(single(std::numeric_limits<float>::quiet_NaN())); }),
            error::overflow);
}

// One figure alone in a picture that is just the field.
std::string in_field(const char* field, float value) {
  PictureFormatter formatter;
  formatter.set_picture(field);
  return formatter.format_picture_item(single(value));
}

struct FieldCase {
  float value;
  const char* four_places;  // "##.####"
  const char* two_places;   // "##.##"
};

TEST(PictureFieldTest, ReportFieldShapes) {
  const FieldCase cases[] = {
      {0.12345F, " 0.1235", " 0.12"},
      {-0.5F, "-0.5000", "-0.50"},
      {12.3456F, "12.3456", "12.35"},
      {7.0F, " 7.0000", " 7.00"},
      {0.0F, " 0.0000", " 0.00"},
      {-0.0F, " 0.0000", " 0.00"},
      {0.125F, " 0.1250", " 0.13"},
      {-0.125F, "-0.1250", "-0.13"},
      {0.005F, " 0.0050", " 0.00"},
      {0.05F, " 0.0500", " 0.05"},
      {-3.5F, "-3.5000", "-3.50"},
      {-0.00004F, "-0.0000", "-0.00"},
      {-1e-37F, " 0.0000", " 0.00"},
      {9.99995F, "10.0000", "10.00"},
      {99.99995F, "99.9999", "%99.99994659423828 "},
      {123.4F, "%123.4000015258789 ", "%123.4000015258789 "},
      {-12.35F, "%-12.35000038146973 ", "%-12.35000038146973 "},
      {-9.99995F, "%-9.999950408935547 ", "%-9.999950408935547 "},
      // Whole values above 2^52 and large exponents overflow with their
      // plain text; a magnitude just above 10^-36 (1.0000000359e-36) is
      // still shown.
      {1e20F, "%1.000000020040877E+020 ", "%1.000000020040877E+020 "},
      {-1e-36F, "-0.0000", "-0.00"},
  };
  for (const FieldCase& c : cases) {
    const float shown = c.value;
    EXPECT_EQ(in_field("##.####", c.value), c.four_places) << shown;
    EXPECT_EQ(in_field("##.##", c.value), c.two_places) << shown;
  }
}

TEST(PictureFieldTest, OtherShapes) {
  EXPECT_EQ(in_field("###", 2.5F), "  3");             // no point written
  EXPECT_EQ(in_field("##", 99.5F), "%99.5 ");          // rounds to 100
  EXPECT_EQ(in_field(".##", 0.99609375F), "%.99609375 ");  // carry into an integer digit
  EXPECT_EQ(in_field(".##", 0.25F), ".25");            // no integer places, no "0"
  EXPECT_EQ(in_field("#.#", 0.96875F), "1.0");
  EXPECT_EQ(in_field("####", -999), "-999");
  EXPECT_EQ(in_field("###", -999), "%-999 ");  // the sign needs a place
  EXPECT_EQ(in_field("#.##.#", 1.5F), " 1.500");  // P counts every "#" after the first "."
}

TEST(PictureFieldTest, FieldsBeyondTheIntegerWayTakeTheDigits) {
  // Twenty places: more than an integer of 64 bits holds.
  const std::string field = "#." + std::string(20, '#');
  EXPECT_FALSE(detail::field_by_integer(single(0.1F), field).has_value());
  EXPECT_EQ(in_field(field.c_str(), 0.1F), "0.10000000149011610000");
  EXPECT_EQ(in_field(field.c_str(), -7.0F), "%-7 ");
  // A whole value too large for the integer way at four places.
  EXPECT_EQ(in_field("####################.####", 0x1p60F), " 1152921504606847000.0000");
}

// The two ways of writing a field agree wherever the integer way applies.
TEST(PictureFieldTest, IntegerAndDigitWaysAgree) {
  const char* const fields[] = {"##.####", "##.##", "###", "##", ".##", "#.#", "####", "#.##.#",
                                "#", ".", "#.", "##########.########", "#.#################",
                                "###################"};
  std::mt19937_64 random(20240611);
  std::vector<float> values;
  for (int i = 0; i <= 2000; ++i) values.push_back(static_cast<float>(i) / 1000.0F - 1.0F);
  for (float v : {0.0F, -0.0F, 0.125F, 9.99995F, 99.99995F, 99.995F, 0.05F, 1e-37F, 1e-36F,
                  0x1p52F, 0x1p60F, 123456.789F, 1e30F}) {
    values.push_back(v);
    values.push_back(-v);
  }
  for (int i = 0; i < 20000; ++i) {
    const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(v)) values.push_back(v);
  }
  int compared = 0;
  for (const char* field : fields) {
    for (float v : values) {
      const std::optional<std::string> by_integer = detail::field_by_integer(single(v), field);
      if (!by_integer) continue;
      ++compared;
      ASSERT_EQ(*by_integer, detail::field_by_digits(single(v), field))
          << field << " " << std::hexfloat << v;
    }
  }
  EXPECT_GT(compared, 200000);
}

std::vector<std::string> items_of(const char* picture, std::vector<float> values,
                                  std::vector<std::size_t>* positions = nullptr) {
  PictureFormatter formatter;
  formatter.set_picture(picture);
  std::vector<std::string> items;
  for (float value : values) {
    items.push_back(formatter.format_picture_item(single(value)));
    if (positions != nullptr) positions->push_back(formatter.picture_position());
  }
  return items;
}

constexpr const char* kValuePicture = " ##.####        ##.## ";
constexpr const char* kContractPicture = "  ##.####   ##.####    ##.##";

TEST(PictureItemTest, ValuePictureItemsAndPositions) {
  std::vector<std::size_t> positions;
  const auto items = items_of(kValuePicture, {0.12345F, -3.5F}, &positions);
  EXPECT_EQ(items, (std::vector<std::string>{"  0.1235        ", "-3.50 "}));
  EXPECT_EQ(positions, (std::vector<std::size_t>{16, 0}));
  EXPECT_EQ((items[0] + items[1]).size(), 22U);
}

TEST(PictureItemTest, OverflowLengthensTheLine) {
  const auto items = items_of(kValuePicture, {123.4F, 5.0F});
  EXPECT_EQ(items,
            (std::vector<std::string>{" %123.4000015258789         ", " 5.00 "}));
  EXPECT_EQ((items[0] + items[1]).size(), 34U);
}

TEST(PictureItemTest, ContractPictureItemsAndPositions) {
  std::vector<std::size_t> positions;
  const auto items =
      items_of(kContractPicture, {0.2105F, 0.0F, -1.25F}, &positions);
  EXPECT_EQ(items, (std::vector<std::string>{"   0.2105   ", " 0.0000    ", "-1.25"}));
  EXPECT_EQ(positions, (std::vector<std::size_t>{12, 23, 0}));
  EXPECT_EQ(items[0] + items[1] + items[2], "   0.2105    0.0000    -1.25");
}

TEST(PictureItemTest, AfterTheLastFieldTheLeadingLiteralsComeAgain) {
  const auto items = items_of("<##>", {1, 2});
  EXPECT_EQ(items, (std::vector<std::string>{"< 1>", "< 2>"}));
}

TEST(PictureItemTest, SetPictureStartsOver) {
  PictureFormatter formatter;
  formatter.set_picture(kContractPicture);
  formatter.format_picture_item(single(1));
  formatter.set_picture(kValuePicture);
  EXPECT_EQ(formatter.picture_position(), 0U);
  EXPECT_EQ(formatter.format_picture_item(single(1)), "  1.0000        ");
}

TEST(PictureItemTest, PictureWithoutFieldGivesItsLiterals) {
  std::vector<std::size_t> positions;
  EXPECT_EQ(items_of("ab c", {1, 2}, &positions), (std::vector<std::string>{"ab c", "ab c"}));
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(items_of("", {1}), (std::vector<std::string>{""}));
}

TEST(PictureItemTest, PictureOf256CharactersIsRefused) {
  PictureFormatter formatter;
  formatter.set_picture(std::string(255, '#'));
  EXPECT_EQ(formatter.format_picture_item(single(5)).size(), 255U);
  EXPECT_EQ(error_number_of([] {
              PictureFormatter refused;
              refused.set_picture(std::string(256, ' '));
            }),
            error::illegal_function_call);
}

}  // namespace
}  // namespace vist
