/*
 * Holds JsonWriter to exact output text. The writer appends to a string it is given, through
 * chained calls, so each test makes a fresh string, writes into it and compares the whole. The
 * cases cover layout and commas, the shortest digits for a single, and the escaping of text,
 * including bytes that are not UTF-8.
 */
#include "platform/json_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace vist {
namespace {

using Layout = JsonWriter::Layout;

TEST(JsonWriter, NestsBlocksAndLinesWithCommasBetweenMembers) {
  std::string out;
  JsonWriter json(out);
  json.begin_object();
  json.key("name").string("vist");
  json.key("empty").begin_array().end_array();
  json.key("rows").begin_array();
  // Layout::line keeps the object and what is nested in it on one line, while the array around it
  // still puts each element on its own.
  json.begin_object(Layout::line);
  json.key("value").number(0.25F);
  json.key("inner").begin_object().key("n").number(7).end_object();  // stays on the line
  json.key("none").null();
  json.end_object();
  json.number(-3);
  json.end_array();
  json.end_object();
  EXPECT_EQ(out,
            "{\n"
            "  \"name\": \"vist\",\n"
            "  \"empty\": [],\n"
            "  \"rows\": [\n"
            "    {\"value\": 0.25, \"inner\": {\"n\": 7}, \"none\": null},\n"
            "    -3\n"
            "  ]\n"
            "}\n");
}

TEST(JsonWriter, NumbersAreTheShortestTextThatReadsBackAsTheSameSingle) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0F, "0"},
      {-0.0F, "-0"},
      {0.2105F, "0.2105"},  // not 0.21050000190734863, the single's exact value
      {0.3F, "0.3"},
      {1.0F / 3.0F, "0.33333334"},
      {1e20F, "1e+20"},
      {-1.5e-7F, "-1.5e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    std::string out;
    // A lone value gets no line end, unlike the closed outer object above.
    JsonWriter(out).number(c.value);
    EXPECT_EQ(out, c.text);
    // Reading the text back must give the same single. As -0 equals 0 here, the sign of zero is
    // checked by the text alone.
    EXPECT_EQ(std::strtof(out.c_str(), nullptr), c.value) << out;
  }
}

TEST(JsonWriter, StringsAreEscapedAndAlwaysValidUtf8) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"Сочи с НДГ", "\"Сочи с НДГ\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\""},
      // Escape sequences of a crafted file name cannot reach a terminal.
      {"\x1b[2J\x7f", "\"\\u001b[2J\\u007f\""},
      {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
      {"€𝄞", "\"€𝄞\""},
      // Not UTF-8: a Latin-1 é, a lone continuation byte, an overlong "/",
      // a surrogate, beyond U+10FFFF, a sequence cut short at the end.
      {"caf\xe9", "\"caf\\ufffd\""},
      {"\x80x", "\"\\ufffdx\""},
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) {
    std::string out;
    JsonWriter(out).string(c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

}  // namespace
}  // namespace vist
