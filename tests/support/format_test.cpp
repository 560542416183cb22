#include "support/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/errors.h"

namespace vist {
namespace {

// The report's figures are single-precision values.
Ext single(float value) { return static_cast<Ext>(value); }

int error_number_of(void (*action)()) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(DecimalFormTest, WholeValuesBelowTwoToThe52AreExact) {
  EXPECT_EQ(decimal_form(7), (DecimalForm{false, "7", 0}));
  EXPECT_EQ(decimal_form(-1000), (DecimalForm{true, "1000", 0}));
  EXPECT_EQ(decimal_form(4503599627370495.0L), (DecimalForm{false, "4503599627370495", 0}));
}

TEST(DecimalFormTest, ZeroOfEitherSignIsNotNegative) {
  EXPECT_EQ(decimal_form(0.0L), (DecimalForm{false, "0", 0}));
  EXPECT_EQ(decimal_form(-0.0L), (DecimalForm{false, "0", 0}));
}

TEST(DecimalFormTest, OtherValuesHaveSixteenDigitsWithTrailingZeros) {
  EXPECT_EQ(decimal_form(0.5L), (DecimalForm{false, "5000000000000000", -16}));
  EXPECT_EQ(decimal_form(single(-12.35F)), (DecimalForm{true, "1235000038146973", -14}));
  // 2^52 is the first whole value that goes through the rounding.
  EXPECT_EQ(decimal_form(4503599627370496.0L), (DecimalForm{false, "4503599627370496", 0}));
  EXPECT_EQ(decimal_form(1e20L), (DecimalForm{false, "1000000000000000", 5}));
  EXPECT_EQ(decimal_form(single(1e-37F)).exponent, -53);
}

TEST(DecimalFormTest, RoundsTiesToEvenOnTheExactValue) {
  // x.5 in the 17th digit, nothing after it: the 16th digit decides.
  EXPECT_EQ(decimal_form(4503599627370495.5L), (DecimalForm{false, "4503599627370496", 0}));
  EXPECT_EQ(decimal_form(2251799813685248.5L), (DecimalForm{false, "2251799813685248", 0}));
  EXPECT_EQ(decimal_form(18014398509481985.0L), (DecimalForm{false, "1801439850948198", 1}));
  // Just above the tie rounds up even though the 16th digit is even.
  EXPECT_EQ(decimal_form(std::nextafter(2251799813685248.5L, 1e20L)),
            (DecimalForm{false, "2251799813685249", 0}));
  // A carry through all sixteen nines adds a place.
  EXPECT_EQ(decimal_form(99999999999999999.0L), (DecimalForm{false, "1000000000000000", 2}));
}

TEST(DecimalFormTest, ExtremeMagnitudes) {
  const Ext largest = std::numeric_limits<Ext>::max();
  EXPECT_EQ(decimal_form(largest), (DecimalForm{false, "1189731495357232", 4917}));
  const Ext tiniest = std::numeric_limits<Ext>::denorm_min();
  EXPECT_EQ(decimal_form(tiniest), (DecimalForm{false, "3645199531882475", -4966}));
}

// decimal_form takes its digits from integer arithmetic where it can; the
// reference asks printf for them. They must agree on every value.
class DecimalFormSameness : public ::testing::Test {
 protected:
  void check(Ext value) {
    ++checked_;
    const DecimalForm fast = decimal_form(value);
    const DecimalForm reference = detail::decimal_form_reference(value);
    if (fast == reference) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " ("
                    << static_cast<double>(value) << "): " << fast.digits << "e" << fast.exponent
                    << " instead of " << reference.digits << "e" << reference.exponent;
    }
  }
  void check_both_signs(Ext value) {
    check(value);
    check(-value);
  }
  void TearDown() override { EXPECT_EQ(mismatches_, 0) << "of " << checked_ << " values"; }

 private:
  long checked_ = 0;
  long mismatches_ = 0;
};

// Every 997th bit pattern, of either sign.
TEST_F(DecimalFormSameness, SweepOfSingleValues) {
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 997) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(value)) check(static_cast<Ext>(value));
  }
  check_both_signs(static_cast<Ext>(std::numeric_limits<float>::max()));
  check_both_signs(static_cast<Ext>(std::numeric_limits<float>::denorm_min()));
}

TEST_F(DecimalFormSameness, FiguresOfTheReport) {
  // Probabilities and prices as singles: four places from 0 to 100.
  for (int i = 0; i <= 1000000; i += 7) check_both_signs(single(static_cast<float>(i) / 10000.0F));
  // Results of extended arithmetic before they are stored.
  for (int i = 1; i <= 2000; ++i) {
    check_both_signs(static_cast<Ext>(i) / 3.0L);
    check_both_signs(1.0L / static_cast<Ext>(i));
    check_both_signs(static_cast<Ext>(single(0.2105F)) * static_cast<Ext>(i) / 7.0L);
  }
}

TEST_F(DecimalFormSameness, Boundaries) {
  constexpr Ext kTwo52 = 4503599627370496.0L;
  for (Ext v : {kTwo52 - 1, kTwo52, kTwo52 + 1, kTwo52 - 0.5L, kTwo52 + 2, kTwo52 * 2 + 1}) {
    check_both_signs(v);
  }
  // Where the integer arithmetic ends: m x 2^j needing 128 bits or more,
  // m x 5^-j near 2^128; and the smallest and largest exponents.
  for (int e = -260; e <= 200; ++e) {
    for (Ext m : {1.0L, 3.0L, 0xFFFFFFp0L, 0x1FFFFFFFFFFFFFp0L, 0xFFFFFFFFFFFFFFFFp0L}) {
      check(std::ldexp(m, e));
    }
  }
  for (Ext v : {std::numeric_limits<Ext>::denorm_min(), std::numeric_limits<Ext>::min(),
                std::numeric_limits<Ext>::max()}) {
    check_both_signs(v);
  }
  // Powers of ten and their neighbours; whole values of 16 and 17 digits.
  for (int k = -40; k <= 40; ++k) {
    const Ext p = std::pow(10.0L, static_cast<Ext>(k));
    for (Ext v : {p, std::nextafter(p, 0.0L), std::nextafter(p, 1e300L)}) check_both_signs(v);
    if (k <= 38) check(static_cast<Ext>(static_cast<float>(p)));
  }
  // Ties at the 16th digit, with an even and an odd digit before them, and
  // carries through sixteen nines.
  for (Ext v : {1234567890123456.5L, 1234567890123457.5L, 12345678901234565.0L,
                12345678901234575.0L, 9999999999999999.5L, 99999999999999995.0L,
                99999999999999994.0L, 999999999999999950.0L, 0.5L, 0.25L, 0.125L}) {
    check_both_signs(v);
    check_both_signs(std::nextafter(v, 0.0L));
    check_both_signs(std::nextafter(v, 1e300L));
  }
  for (std::uint64_t k = 1000000000000000; k < 1000000000000000 + 2000; ++k) {
    check(static_cast<Ext>(k) + 0.5L);   // 17 digits, the last a 5
    check(static_cast<Ext>(10 * k + 5));  // the same as a whole value
  }
}

// Whole values up to 2^52 give every digit pair its turn in every place.
TEST_F(DecimalFormSameness, WholeValues) {
  for (std::uint64_t v = 0; v < 100000; ++v) check(static_cast<Ext>(v));
  constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
  for (std::uint64_t v = 100000; v < kTwo52; v += v / 20000 + 7919) {
    check_both_signs(static_cast<Ext>(v));
  }
}

TEST_F(DecimalFormSameness, RandomExtendedValues) {
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> near_one(-90, 130);
  std::uniform_int_distribution<int> anywhere(-16445, 16383);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    // Significands of 64, 53 and 24 bits, so that shorter ones reach far
    // into the integer path too.
    const int keep = i % 3 == 0 ? 64 : i % 3 == 1 ? 53 : 24;
    const auto m = static_cast<Ext>((bits | std::uint64_t{1} << 63) >> (64 - keep));
    const int e = (i % 256 == 0 ? anywhere(random) : near_one(random)) - keep;
    const Ext v = std::ldexp(m, e);
    if (v != 0 && std::isfinite(v)) check_both_signs(v);
  }
}

struct PlainCase {
  Ext value;
  const char* text;
};

TEST(FormatNumberPlainTest, Texts) {
  const PlainCase cases[] = {
      {7, " 7 "},
      {8, " 8 "},
      {9, " 9 "},
      {10, " 10 "},
      {-3, "-3 "},
      {0.0L, " 0 "},
      {-0.0L, " 0 "},
      {0.5L, " .5 "},
      {2.5L, " 2.5 "},
      {single(0.1F), " .1000000014901161 "},
      {single(123.4F), " 123.4000015258789 "},
      {single(-12.35F), "-12.35000038146973 "},
      {single(0.05F), " 5.000000074505806E-002 "},
      {single(1e20F), " 1.000000020040877E+020 "},
      // Whole digits with zeros after them up to 16 digits, then exponent form.
      {1e15L, " 1000000000000000 "},
      {4503599627370496.0L, " 4503599627370496 "},
      {1e16L, " 1E+016 "},
      {18014398509481985.0L, " 1.801439850948198E+016 "},
      {-0.25L, "-.25 "},
      {1e-3L, " 1E-003 "},
      {std::numeric_limits<Ext>::max(), " 1.189731495357232E+4932 "},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(format_number_plain(c.value), c.text) << static_cast<double>(c.value);
  }
}

TEST(FormatNumberPlainTest, ValueThatIsNotFiniteIsAnOverflow) {
  EXPECT_EQ(error_number_of([] { format_number_plain(std::numeric_limits<Ext>::infinity()); }),
            error::overflow);
  EXPECT_EQ(error_number_of([] { format_number_plain(std::numeric_limits<Ext>::quiet_NaN()); }),
            error::overflow);
}

// One figure alone in a picture that is just the field.
std::string in_field(const char* field, Ext value) {
  PictureFormatter formatter;
  formatter.set_picture(field);
  return formatter.format_picture_item(value);
}

struct FieldCase {
  Ext value;
  const char* four_places;  // "##.####"
  const char* two_places;   // "##.##"
};

TEST(PictureFieldTest, ReportFieldShapes) {
  const FieldCase cases[] = {
      {single(0.12345F), " 0.1235", " 0.12"},
      {single(-0.5F), "-0.5000", "-0.50"},
      {single(12.3456F), "12.3456", "12.35"},
      {single(7.0F), " 7.0000", " 7.00"},
      {0.0L, " 0.0000", " 0.00"},
      {-0.0L, " 0.0000", " 0.00"},
      {single(0.125F), " 0.1250", " 0.13"},
      {single(-0.125F), "-0.1250", "-0.13"},
      {single(0.005F), " 0.0050", " 0.00"},
      {single(0.05F), " 0.0500", " 0.05"},
      {single(-3.5F), "-3.5000", "-3.50"},
      {single(-0.00004F), "-0.0000", "-0.00"},
      {single(-1e-37F), " 0.0000", " 0.00"},
      {single(9.99995F), "10.0000", "10.00"},
      {single(99.99995F), "99.9999", "%99.99994659423828 "},
      {single(123.4F), "%123.4000015258789 ", "%123.4000015258789 "},
      {single(-12.35F), "%-12.35000038146973 ", "%-12.35000038146973 "},
      {single(-9.99995F), "%-9.999950408935547 ", "%-9.999950408935547 "},
      // Whole values above 2^52 and large exponents overflow with their
      // plain text; a magnitude just above 10^-36 is still shown.
      {1e20L, "%1E+020 ", "%1E+020 "},
      {-1e-36L, "-0.0000", "-0.00"},
  };
  for (const FieldCase& c : cases) {
    const double shown = static_cast<double>(c.value);
    EXPECT_EQ(in_field("##.####", c.value), c.four_places) << shown;
    EXPECT_EQ(in_field("##.##", c.value), c.two_places) << shown;
  }
}

TEST(PictureFieldTest, OtherShapes) {
  EXPECT_EQ(in_field("###", 2.5L), "  3");       // no point written
  EXPECT_EQ(in_field("##", 99.5L), "%99.5 ");    // rounds to 100
  EXPECT_EQ(in_field(".##", 0.996L), "%.996 ");  // carry into an integer digit
  EXPECT_EQ(in_field(".##", 0.25L), ".25");      // no integer places, no "0"
  EXPECT_EQ(in_field("#.#", 0.95L), "1.0");
  EXPECT_EQ(in_field("####", -999), "-999");
  EXPECT_EQ(in_field("###", -999), "%-999 ");  // the sign needs a place
  EXPECT_EQ(in_field("#.##.#", 1.5L), " 1.500");  // P counts every "#" after the first "."
}

std::vector<std::string> items_of(const char* picture, std::vector<Ext> values,
                                  std::vector<std::size_t>* positions = nullptr) {
  PictureFormatter formatter;
  formatter.set_picture(picture);
  std::vector<std::string> items;
  for (Ext value : values) {
    items.push_back(formatter.format_picture_item(value));
    if (positions != nullptr) positions->push_back(formatter.picture_position());
  }
  return items;
}

constexpr const char* kValuePicture = " ##.####        ##.## ";
constexpr const char* kContractPicture = "  ##.####   ##.####    ##.##";

TEST(PictureItemTest, ValuePictureItemsAndPositions) {
  std::vector<std::size_t> positions;
  const auto items = items_of(kValuePicture, {single(0.12345F), single(-3.5F)}, &positions);
  EXPECT_EQ(items, (std::vector<std::string>{"  0.1235        ", "-3.50 "}));
  EXPECT_EQ(positions, (std::vector<std::size_t>{16, 0}));
  EXPECT_EQ((items[0] + items[1]).size(), 22U);
}

TEST(PictureItemTest, OverflowLengthensTheLine) {
  const auto items = items_of(kValuePicture, {single(123.4F), single(5.0F)});
  EXPECT_EQ(items,
            (std::vector<std::string>{" %123.4000015258789         ", " 5.00 "}));
  EXPECT_EQ((items[0] + items[1]).size(), 34U);
}

TEST(PictureItemTest, ContractPictureItemsAndPositions) {
  std::vector<std::size_t> positions;
  const auto items =
      items_of(kContractPicture, {single(0.2105F), 0.0L, single(-1.25F)}, &positions);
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
  formatter.format_picture_item(1);
  formatter.set_picture(kValuePicture);
  EXPECT_EQ(formatter.picture_position(), 0U);
  EXPECT_EQ(formatter.format_picture_item(1), "  1.0000        ");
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
  EXPECT_EQ(formatter.format_picture_item(5).size(), 255U);
  EXPECT_EQ(error_number_of([] {
              PictureFormatter refused;
              refused.set_picture(std::string(256, ' '));
            }),
            error::illegal_function_call);
}

}  // namespace
}  // namespace vist
