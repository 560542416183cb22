/*
 * Feeds the decoder texts with and without a byte order mark and compares the UTF-8 that comes
 * out. Most tests hand a whole string to decode_text, which returns the text and reports the
 * encoding and the count of malformed places through pointers. The last test drives a TextDecoder
 * byte by byte instead, to see when each byte is released. Marked inputs come from saved_as, or
 * are spelled out in bytes where they must be broken.
 */
#include "support/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/saved_text.h"

namespace vist {
namespace {

using testing::SavedAs;
using testing::saved_as;

TEST(TextDecoderTest, BytesWithoutAMarkPassUnchanged) {
  // Bytes that begin a mark but do not finish one, a mark that is not at
  // the start, an old code page's letters: all as they are.
  const std::string cases[] = {
      "",           "1 2\r\n",         "\xEF",         "\xEF\xBB",       "\xEF" "1",
      "\xEF\xBB" "1", "\xEF\xBF\xBB", "\xFF",         "\xFE",            "\xFF\xFF",
      "\xFE\xFE",   "\xFF" "1",       "\xFE" "1",     "1\xEF\xBB\xBF",  "1\xFF\xFE" "2",
      "\xa0\xe0",   std::string("\0" "1", 2),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    // Both results start at values the test does not expect, so a decode_text that left them
    // unwritten would fail.
    TextEncoding encoding = TextEncoding::utf16le;
    std::size_t malformed = 9;
    EXPECT_EQ(decode_text(bytes, &encoding, &malformed), bytes);
    EXPECT_EQ(encoding, TextEncoding::bytes);
    EXPECT_EQ(malformed, 0U);
  }
}

TEST(TextDecoderTest, MarkedTextsComeOutAsUtf8) {
  // The characters take one to four bytes in UTF-8, and the clef lies above U+FFFF, so UTF-16
  // needs a surrogate pair for it. The \x1a has to come through like any other character.
  const std::string text = "2, -4.5\r\n\t\x1a Ростов 𝄞 €";
  const struct {
    SavedAs as;
    TextEncoding encoding;
  } cases[] = {
      {SavedAs::utf8_with_bom, TextEncoding::utf8_with_bom},
      {SavedAs::utf16le, TextEncoding::utf16le},
      {SavedAs::utf16be, TextEncoding::utf16be},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::saving_name(c.as));
    TextEncoding encoding = TextEncoding::bytes;
    std::size_t malformed = 9;
    EXPECT_EQ(decode_text(saved_as(c.as, text), &encoding, &malformed), text);
    EXPECT_EQ(encoding, c.encoding);
    EXPECT_EQ(malformed, 0U);
    // Only the mark at the start counts: a second one is a character.
    EXPECT_EQ(decode_text(saved_as(c.as, "\xEF\xBB\xBF" "1")), "\xEF\xBB\xBF" "1");
  }
}

TEST(TextDecoderTest, BrokenUtf16BecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string le;  // after the mark; the big-endian form is made by swapping
    std::string text;
    std::size_t malformed;
  } cases[] = {
      {"odd last byte", std::string("1\0" "2", 3), "1" + fffd, 1},
      {"lone high surrogate before a character", std::string("\x34\xD8" "A\0", 4), fffd + "A", 1},
      {"lone high surrogate at the end", std::string("A\0\x34\xD8", 4), "A" + fffd, 1},
      {"lone low surrogate", std::string("\x1E\xDD" "A\0", 4), fffd + "A", 1},
      {"two high surrogates, then a low one", std::string("\x34\xD8\x34\xD8\x1E\xDD", 6),
       fffd + "\xF0\x9D\x84\x9E", 1},
      {"high surrogate and an odd byte", std::string("\x34\xD8" "A", 3), fffd + fffd, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string be = c.le;
    // The bound leaves an odd last byte where it is: "1\0" "2" becomes "\0" "1" "2", still one
    // whole unit and a half.
    for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    for (const std::string& bytes : {"\xFF\xFE" + c.le, "\xFE\xFF" + be}) {
      std::size_t malformed = 0;
      EXPECT_EQ(decode_text(bytes, nullptr, &malformed), c.text);
      EXPECT_EQ(malformed, c.malformed);
    }
  }
}

TEST(TextDecoderTest, HoldsOnlyWhatMayBeAMark) {
  TextDecoder decoder;
  std::string out;
  decoder.feed('1', out);  // no mark can start so: given at once
  EXPECT_EQ(out, "1");

  TextDecoder marked;
  out.clear();
  marked.feed(0xFF, out);
  EXPECT_EQ(out, "");
  // One 0xFF may yet turn out to be plain data, so the encoding stays at bytes until 0xFE
  // completes the mark.
  EXPECT_EQ(marked.encoding(), TextEncoding::bytes);
  marked.feed(0xFE, out);
  EXPECT_EQ(marked.encoding(), TextEncoding::utf16le);
  marked.feed('7', out);
  EXPECT_EQ(out, "");  // half a character
  marked.feed(0, out);
  EXPECT_EQ(out, "7");
}

}  // namespace
}  // namespace vist
