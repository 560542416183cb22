#include "support/number_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "support/ext_testing.h"
#include "support/x87_number_parse.h"

namespace vist {
namespace {

using testing::ratio;
using testing::same_bits;

// Parses a copy of `text` held in a heap block of exactly its length, with
// no terminator, so a read past the end shows up under AddressSanitizer.
ParsedNumber parse_exact(const std::string& text) {
  auto buffer = std::make_unique<char[]>(text.size());
  std::memcpy(buffer.get(), text.data(), text.size());
  return parse_number(std::string_view(buffer.get(), text.size()));
}

std::string show(Ext value) { return to_string(value); }

struct Case {
  const char* label;
  std::string text;
  Ext value;
  std::size_t used;
};

// Values here are exact, or the decimal fraction rounded once, so they are
// compared bit for bit.
const Case kExactCases[] = {
    {"plain fraction", "0.1885", ratio(1885, 10000), 6},
    {"integer", "12", 12, 2},
    {"sign, point and exponent", "-12.5e2", -1250, 7},
    {"plus and leading point", "+.5", 0.5, 3},
    {"trailing point", "5.", 5, 2},
    {"second point ends it", "1.2.3", ratio(12, 10), 3},
    {"leading zeros", "007", 7, 3},
    {"D exponent", "1d3", 1000, 3},
    {"signed exponent then letter", "2E+3x", 2000, 4},
    {"exponent then letter", "1E5x", 100000, 3},
    {"comma ends it", "1,5", 1, 1},
    {"type suffix not used", "1.5!", 1.5, 3},
    {"percent not used", "7%", 7, 1},
    {"ampersand not used", "7&", 7, 1},
    {"tab after number", "5\t", 5, 1},
    {"negative exponent", "25E-1", 2.5, 5},
    {"exponent of zero", "3e-0", 3, 4},
    {"fraction digits cancel exponent", "0.125E3", 125, 7},
    {"empty", "", 0, 0},
    {"leading blank", " 5", 0, 0},
    {"leading tab", "\t5", 0, 0},
    {"lone point", ".", 0, 1},
    {"letters", "abc", 0, 0},
    {"exponent alone", "E5", 0, 0},
    {"minus then letter", "-x", 0, 1},
    {"plus, point, letter", "+.x", 0, 2},
    {"sign before radix form", "-&H10", 0, 1},
    {"two signs", "+-1", 0, 1},
    {"cp866 letter", "\xA0" "1", 0, 0},
    {"exponent letter without digits", "1E", 0, 1},
    {"exponent letter then letter", "1Ex", 0, 1},
    {"exponent sign without digits", "1E+", 0, 2},
    {"exponent sign then letter", "1E-x", 0, 2},
    {"exponent past 324", "1E3250", 0, 4},
    {"exponent past 324 with leading zero", "1E0400", 0, 5},
    {"scale above 306", "1E310", 0, 4},
    {"scale 307", "1E307", 0, 4},
    {"scale below -306", "1E-307", 0, 5},
    {"fraction pushes scale below -306", "0.5E-306", 0, 7},
    {"exponent 324 passes the scan, not the scale", "1E324", 0, 4},
    {"zero with huge exponent still checked", "0E400", 0, 4},
    {"zero", "0", 0, 1},
    {"zero with exponent", "0.0E300", 0, 7},
    {"hex", "&H1F", 31, 4},
    {"hex lower case", "&hff", 255, 4},
    {"hex all ones", "&HFFFF", -1, 6},
    {"hex top bit", "&H8000", -32768, 6},
    {"hex largest positive", "&H7FFF", 32767, 6},
    {"hex past 16 bits", "&H10000", 0, 7},
    {"hex past 16 bits stops at that digit", "&H123456", 0, 7},
    {"hex leading zeros", "&H000000001", 1, 11},
    {"hex without digits", "&Hx", 0, 2},
    {"octal without letter", "&17", 15, 3},
    {"octal O, 8 ends it", "&O78", 7, 3},
    {"octal Q", "&q777", 511, 5},
    {"octal past 16 bits", "&200000", 0, 7},
    {"octal largest", "&177777", -1, 7},
    {"binary", "&B101", 5, 5},
    {"binary, 2 not a digit", "&B2", 0, 2},
    {"binary, hex letter not a digit", "&b1A", 1, 3},
    {"ampersand alone", "&", 0, 1},
    {"ampersand, letter", "&x", 0, 1},
    {"ampersand, 8", "&8", 0, 1},
    {"octal, hex letter ends it", "&7F", 7, 2},
    {"radix form with sign after", "&H-1", 0, 2},
};

TEST(NumberParseTest, TableOfTexts) {
  for (const Case& c : kExactCases) {
    const ParsedNumber got = parse_exact(c.text);
    EXPECT_TRUE(same_bits(got.value, c.value))
        << c.label << " \"" << c.text << "\": got " << show(got.value) << ", want "
        << show(c.value);
    EXPECT_EQ(got.used, c.used) << c.label << " \"" << c.text << "\"";
  }
}

constexpr std::int64_t kTenTo18 = 1'000'000'000'000'000'000;

TEST(NumberParseTest, EighteenDigitsAreExactNineteenAreRefused) {
  const Case cases[] = {
      {"18 digits", "999999999999999999", 999999999999999999, 18},
      {"18 digits, odd", "123456789012345678", 123456789012345678, 18},
      {"18 digits negative", "-100000000000000001", -100000000000000001, 19},
      {"18 digits behind a point", ".000000000000000001", ratio(1, kTenTo18), 19},
      {"18 digits across a point", "12345678.9012345678",
       ratio(123456789012345678, 10'000'000'000), 19},
      {"19 digits", "1234567890123456789", 0, 19},
      {"19 digits, exponent not looked at", "1234567890123456789E5", 0, 19},
      {"19 digits, bad exponent not looked at", "1234567890123456789E", 0, 19},
      {"leading zero makes 19", "0.000000000000000001", 0, 20},
      {"leading zeros count", "0000000000000000001", 0, 19},
      {"trailing zeros count", "1.000000000000000000", 0, 20},
      {"signed, many digits", "-" + std::string(40, '7') + ".5x", 0, 43},
  };
  for (const Case& c : cases) {
    const ParsedNumber got = parse_exact(c.text);
    EXPECT_EQ(got.used, c.used) << c.label;
    EXPECT_TRUE(same_bits(got.value, c.value)) << c.label << ": got " << show(got.value);
  }
}

TEST(NumberParseTest, NegativeZeroReadsAsPlusZero) {
  for (const char* text : {"-0", "-0.000", "-0E5", "-.0"}) {
    const ParsedNumber got = parse_exact(text);
    EXPECT_EQ(got.value, 0) << text;
    EXPECT_FALSE(got.value.signbit()) << text;
    EXPECT_EQ(got.used, std::strlen(text)) << text;
  }
}

// Beyond 10^18 the power of ten is formed through log2 10, so its last bits
// may be off; the value must still be within a few units of the last place.
// The expected values are doubles, themselves within 2^-53 of the decimal.
TEST(NumberParseTest, LargeScalesAreCloseToThePowerOfTen) {
  struct Scaled {
    std::string text;
    double expected;
    std::size_t used;
  };
  const Scaled cases[] = {
      {"1E306", 1e306, 5},
      {"1E-306", 1e-306, 6},
      {"1E19", 1e19, 4},
      {"1E-19", 1e-19, 5},
      {"-4.5E38", -4.5e38, 7},
      {"123456789012345678E288", 123456789012345678e288, 22},
      {"0.5E-305", 0.5e-305, 8},
      {"3E39x", 3e39, 4},
      // 18 fraction digits allow the largest exponent: a scale of 306.
      {".000000000000000001E324", 1e306, 23},
  };
  for (const Scaled& c : cases) {
    const ParsedNumber got = parse_exact(c.text);
    EXPECT_EQ(got.used, c.used) << c.text;
    const Ext relative = got.value / c.expected - 1;
    EXPECT_LT(relative < 0 ? -relative : relative, 1e-15) << c.text << ": got " << show(got.value);
  }
  // The exact powers below the limit are not approximated.
  EXPECT_TRUE(same_bits(parse_exact("1E18").value, kTenTo18));
  EXPECT_TRUE(same_bits(parse_exact("1E-18").value, ratio(1, kTenTo18)));
}

TEST(NumberParseTest, StopsAtTheEndOfTheView) {
  const std::string line = "1E5&H1F 2.5e3";
  struct Prefix {
    std::size_t length;
    Ext value;
    std::size_t used;
  };
  // Cut at every position of the leading "1E5": a cut reads as the end.
  const Prefix decimal[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 1}, {3, 100000, 3}};
  for (const Prefix& p : decimal) {
    const ParsedNumber got = parse_number(std::string_view(line).substr(0, p.length));
    EXPECT_TRUE(same_bits(got.value, p.value)) << p.length;
    EXPECT_EQ(got.used, p.used) << p.length;
  }
  const Prefix radix[] = {{1, 0, 1}, {2, 0, 2}, {3, 1, 3}, {4, 31, 4}};
  for (const Prefix& p : radix) {
    const ParsedNumber got = parse_number(std::string_view(line).substr(3, p.length));
    EXPECT_TRUE(same_bits(got.value, p.value)) << p.length;
    EXPECT_EQ(got.used, p.used) << p.length;
  }
}

// Where the scale is within 18 the power of ten is exact and the value is
// rounded once, so it must agree with a correctly rounding strtold: where
// long double is the x87's type, the C library's.
TEST(NumberParseTest, SmallScalesMatchStrtoldBitForBit) {
#if !VIST_NATIVE_X87
  GTEST_SKIP() << "long double is not the x87's extended type here";
#else
  std::mt19937_64 random(20240611);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char letters[] = {'E', 'e', 'D', 'd'};

  for (int i = 0; i < 5000; ++i) {
    const int digit_count = 1 + below(18);
    std::string digits;
    for (int d = 0; d < digit_count; ++d) digits += static_cast<char>('0' + below(10));
    // A point anywhere, or none.
    const int point = below(digit_count + 2) - 1;  // -1: no point
    const int fraction_digits = point < 0 ? 0 : digit_count - point;

    std::string text;
    const int sign = below(3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    text += point < 0 ? digits : digits.substr(0, static_cast<std::size_t>(point)) + "." +
                                     digits.substr(static_cast<std::size_t>(point));
    if (below(3) != 0) {
      const int scale = below(37) - 18;
      const int exponent = scale + fraction_digits;
      text += letters[below(4)];
      if (exponent < 0) {
        text += '-';
      } else if (below(2) != 0) {
        text += '+';
      }
      text += std::to_string(std::abs(exponent));
    }

    std::string for_strtold = text;
    for (char& c : for_strtold) {
      if (c == 'D' || c == 'd') c = 'e';
    }
    Ext expected = testing::from_native(std::strtold(for_strtold.c_str(), nullptr));
    if (expected == 0) expected = 0;  // a zero mantissa reads as +0

    const ParsedNumber got = parse_exact(text);
    ASSERT_EQ(got.used, text.size()) << text;
    ASSERT_TRUE(same_bits(got.value, expected))
        << text << ": got " << show(got.value) << ", strtold " << show(expected);
  }
#endif
}

#if VIST_NATIVE_X87
// Every scale, the refused ones too, against the parser as it was computed
// with the x87's own long double: the same characters used, the same bits.
TEST(NumberParseTest, RandomTextsParseAsOnTheX87) {
  std::mt19937_64 random(20240612);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const pieces[] = {"0", "1", "9", "5", ".", "-", "+", "E", "e", "D", "d",
                                "&", "H", "B", "O", "F", " ", "x", "00000", "99999"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (below(2) == 0) {
      // A mantissa of up to 18 digits with a point somewhere, and an
      // exponent anywhere up to the limits.
      const int digits = 1 + below(18);
      for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + below(10));
      if (below(2) == 0) text.insert(static_cast<std::size_t>(below(digits + 1)), 1, '.');
      text += below(2) == 0 ? "E" : "d";
      text += std::to_string(below(700) - 350);
    } else {
      const int count = 1 + below(8);
      for (int p = 0; p < count; ++p) text += pieces[below(std::size(pieces))];
    }
    const ParsedNumber got = parse_exact(text);
    const testing::X87Parsed want = testing::x87_parse_number(text);
    ASSERT_EQ(got.used, want.used) << text;
    ASSERT_EQ(got.value.bits(), testing::native_bits(want.value)) << text;
  }
}
#endif

}  // namespace
}  // namespace vist
