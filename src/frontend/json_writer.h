// A JSON text written front to back into a string: objects, arrays and
// scalars, each container laid out over several lines or on one. Only what
// the program's documents need; the caller keeps keys and values in turn.
//
//   std::string out;
//   JsonWriter json(out);
//   json.begin_object();
//   json.key("version").string("1.0");
//   json.key("figure").begin_object(JsonWriter::Layout::line);
//   json.key("value").number(0.25F);
//   json.end_object();
//   json.end_object();  // out ends with a line feed
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vist {

class JsonWriter {
 public:
  enum class Layout {
    block,  // one member or element a line, indented by two per level
    line,   // all on one line: {"value": 0.25, "shown": "  .2500"}
  };

  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object(Layout layout = Layout::block);
  JsonWriter& end_object();
  JsonWriter& begin_array(Layout layout = Layout::block);
  JsonWriter& end_array();
  // The name of the next member of the open object.
  JsonWriter& key(std::string_view name);

  // UTF-8 text. Quotes, backslashes and control characters (C1 too) are escaped;
  // bytes that are not well-formed UTF-8 become U+FFFD, so the document is
  // always valid UTF-8 whatever a file name holds.
  JsonWriter& string(std::string_view text);
  // The shortest decimal that reads back as the same single ("0.2105",
  // "1e+20"). Must be finite: JSON has no infinity or NaN.
  JsonWriter& number(float value);
  JsonWriter& number(int value);
  JsonWriter& number(std::uint64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();

 private:
  struct Level {
    Layout layout;
    bool empty = true;
  };
  void before_value();
  void open(char bracket, Layout layout);
  void close(char bracket);
  void new_line();

  std::string& out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace vist
