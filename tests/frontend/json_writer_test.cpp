#include "frontend/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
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
  json.begin_object(Layout::line);
  json.key("value").number(0.25F);
  json.key("inner").begin_object().key("n").number(7).end_object();  // stays on the line
  json.key("none").null();
  json.key("ok").boolean(false);
  json.end_object();
  json.number(-3);
  json.end_array();
  json.end_object();
  EXPECT_EQ(out,
            "{\n"
            "  \"name\": \"vist\",\n"
            "  \"empty\": [],\n"
            "  \"rows\": [\n"
            "    {\"value\": 0.25, \"inner\": {\"n\": 7}, \"none\": null, \"ok\": false},\n"
            "    -3\n"
            "  ]\n"
            "}\n");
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
      // A C1 control (CSI, U+009B) too; the no-break space after it is text.
      {"\xc2\x9b" "31m\xc2\xa0", "\"\\u009b31m\xc2\xa0\""},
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
