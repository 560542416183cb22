#include "console/cp866.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace vist::cp866 {
namespace {

// The texts of the dialogue and the report, and the bytes they must become.
struct ProgramText {
  std::string_view utf8;
  std::string_view bytes;
};

constexpr ProgramText program_texts[] = {
    {"ВВЕДИТЕ p(n), p(n+2) И KKK ",
     "\x82\x82\x85\x84\x88\x92\x85 p(n), p(n+2) \x88 KKK "},
    {"СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) ",
     "\x91\x88\x91\x92\x85\x8C\x80 \x91\x8E\x97\x88/\x8B\x85\x8D\x88\x8D\x83\x90\x80\x84 (1),"
     "\x90\x8E\x91\x92\x8E\x82 (2),\x91\x8E\x97\x88 \x91 \x8D\x84\x83 (3),"
     "\x8A\x8E\x8D\x92\x90\x80\x8A\x92 (n+1) "},
    {"  n+1     4 ИГРОКА      MO(n+1)     n+1     3 ИГРОКА      MO(n+1)",
     "  n+1     4 \x88\x83\x90\x8E\x8A\x80      MO(n+1)     n+1     3 \x88\x83\x90\x8E\x8A\x80"
     "      MO(n+1)"},
    {"П О Л У О Т В Е Т С Т В Е Н Н Ы Й      В И С Т",
     "\x8F \x8E \x8B \x93 \x8E \x92 \x82 \x85 \x92 \x91 \x92 \x82 \x85 \x8D \x8D \x9B \x89      "
     "\x82 \x88 \x91 \x92"},
    {"   Kвист     p'(n+2)   MO(n)", "   K\xA2\xA8\xE1\xE2     p'(n+2)   MO(n)"},
};

TEST(Cp866Test, ProgramTextsRoundTrip) {
  for (const auto& text : program_texts) {
    SCOPED_TRACE(text.utf8);
    EXPECT_EQ(from_utf8(text.utf8), text.bytes);
    EXPECT_EQ(to_utf8(text.bytes), text.utf8);
  }
}

// Each letter by its position in the alphabet, the way the page lays them
// out: А..П, Р..Я at 0x80; а..п at 0xA0; р..я at 0xE0.
TEST(Cp866Test, CyrillicAlphabetBothWays) {
  struct Run {
    std::string_view letters;
    int first_byte;
  };
  const Run runs[] = {
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", 0x80},
      {"абвгдежзийклмноп", 0xA0},
      {"рстуфхцчшщъыьэюя", 0xE0},
      {"ЁёЄєЇїЎў", 0xF0},
  };
  for (const auto& run : runs) {
    const std::string bytes = from_utf8(run.letters);
    ASSERT_EQ(bytes.size() * 2, run.letters.size()) << run.letters;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto expected = static_cast<std::uint8_t>(run.first_byte + static_cast<int>(i));
      const std::string letter(run.letters.substr(i * 2, 2));
      EXPECT_EQ(static_cast<std::uint8_t>(bytes[i]), expected) << letter;
      EXPECT_EQ(utf8_of(to_unicode(expected)), letter);
    }
  }
}

TEST(Cp866Test, SymbolsOfTheUpperHalf) {
  struct Case {
    std::uint8_t byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xC4, U'─'}, {0xC5, U'┼'},
      {0xCD, U'═'}, {0xCE, U'╬'}, {0xD9, U'┘'}, {0xDA, U'┌'}, {0xDB, U'█'},
      {0xDF, U'▀'}, {0xF8, U'°'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFB, U'√'},
      {0xFC, U'№'}, {0xFD, U'¤'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_unicode(c.byte), c.code_point) << int{c.byte};
    EXPECT_EQ(from_unicode(c.code_point), c.byte) << int{c.byte};
  }
}

// The page is a one-to-one map: every byte comes back, and no two bytes
// share a code point.
TEST(Cp866Test, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t cp = to_unicode(byte);
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b;
    EXPECT_EQ(from_unicode(cp), byte) << "byte " << b;
    EXPECT_EQ(utf8_of_byte(byte), utf8_of(cp)) << "byte " << b;
    if (b < 128) {
      EXPECT_EQ(cp, static_cast<char32_t>(b));
    }
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(from_utf8(to_utf8(all)), all);
}

TEST(Cp866Test, UnmappedCodePointsBecomeQuestionMarks) {
  for (char32_t cp : {U'€', U'ä', U'Ω', U'ґ', U'中', U'\U0001F600', char32_t{0x80}, char32_t{0xFFFD}})
    EXPECT_EQ(from_unicode(cp), '?') << static_cast<std::uint32_t>(cp);
  EXPECT_EQ(from_utf8("a€b中c😀"), "a?b?c?");
}

TEST(Cp866Test, MalformedUtf8BecomesOneQuestionMarkPerBadSequence) {
  struct Case {
    std::string_view utf8;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"a\x80z", "a?z"},              // lone continuation byte
      {"a\xD0", "a?"},                // cut off at the end
      {"a\xD0z", "a?z"},              // cut off by an ASCII byte
      {"\xD0\xD0\x90", "?\x80"},      // cut off by a new lead byte
      {"\xC0\xAF", "??"},             // overlong: C0 is never a lead
      {"\xE0\x80\x80", "???"},        // overlong three-byte form
      {"\xED\xA0\x80", "???"},        // a surrogate
      {"\xF4\x90\x80\x80", "????"},   // above U+10FFFF
      {"\xE2\x94", "?"},              // two of three bytes
      {"\xFF\xFE", "??"},             // bytes that are never UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(from_utf8(c.utf8), c.bytes) << testing::PrintToString(c.utf8);
}

TEST(Cp866Test, Utf8OfEncodesEveryLength) {
  EXPECT_EQ(utf8_of(U'A'), "A");
  EXPECT_EQ(utf8_of(U'Я'), "\xD0\xAF");
  EXPECT_EQ(utf8_of(U'№'), "\xE2\x84\x96");
  EXPECT_EQ(utf8_of(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_of(char32_t{0xD800}), "\xEF\xBF\xBD");  // no surrogates out
  EXPECT_EQ(utf8_of(char32_t{0x110000}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vist::cp866
