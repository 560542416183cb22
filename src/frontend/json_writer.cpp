/*
 * Every value goes through before_value, which puts the comma, line break and indent in front of
 * it, so the scalar writers append only their own text. levels_ holds one entry per open
 * container, and its size gives the indent. A key is written as a string, then after_key_ makes
 * the value behind it skip the separator. Text goes straight to the caller's string and is never
 * rewritten.
 */
#include "frontend/json_writer.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/terminal_safe.h"
#include "support/float_text.h"

namespace vist {

void JsonWriter::new_line() {
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::before_value() {
  // The key already wrote the separator, so its value follows on the same line. The flag is used
  // up here, or the next member would lose its comma.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += level.layout == Layout::line ? ", " : ",";
  if (level.layout == Layout::block) new_line();
  level.empty = false;
}

void JsonWriter::open(char bracket, Layout layout) {
  before_value();
  out_ += bracket;
  // Inside a one-line container everything stays on its line.
  const bool inside_line = !levels_.empty() && levels_.back().layout == Layout::line;
  // The separator belongs to the parent, so before_value must run before this push; otherwise the
  // new container would count itself as its own first element.
  levels_.push_back({inside_line ? Layout::line : layout});
}

void JsonWriter::close(char bracket) {
  assert(!levels_.empty() && !after_key_);
  const Level level = levels_.back();
  // Popped before new_line, so that the bracket lines up with the line that opened the container.
  // An empty one closes on the spot, as {} or [].
  levels_.pop_back();
  if (level.layout == Layout::block && !level.empty) new_line();
  out_ += bracket;
  if (levels_.empty()) out_ += '\n';
}

JsonWriter& JsonWriter::begin_object(Layout layout) {
  open('{', layout);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::begin_array(Layout layout) {
  open('[', layout);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_ += ": ";
  // Set only after the name is written, because string() calls before_value and would use the flag
  // up.
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  static constexpr char hex[] = "0123456789abcdef";
  const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; };
  out_ += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Plain characters go in a run at a time.
    std::size_t end = i;
    while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
    out_.append(text.data() + i, end - i);
    if (end == text.size()) break;
    i = end;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(text.substr(i));
      if (length == 0) {
        out_ += "\\ufffd";
        // Only one byte is skipped, so a well-formed character right behind a bad byte survives.
        ++i;
      } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        // A C1 control (U+0080 to U+009F): terminals obey those too.
        const auto low = static_cast<unsigned char>(text[i + 1]);
        out_ += "\\u00";
        out_ += hex[low >> 4];
        out_ += hex[low & 0xF];
        i += 2;
      } else {
        out_.append(text, i, length);
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
    } else if (c == '\n') {
      out_ += "\\n";
    } else if (c == '\r') {
      out_ += "\\r";
    } else if (c == '\t') {
      out_ += "\\t";
    } else {
      // The other control characters, and DEL: escaped, so that the
      // document shown on a terminal cannot drive it.
      out_ += "\\u00";
      out_ += hex[c >> 4];
      out_ += hex[c & 0xF];
    }
    ++i;
  }
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::number(float value) {
  assert(std::isfinite(value));
  before_value();
  char text[max_float_chars];
  out_.append(text, shortest_chars(value, text));
  return *this;
}

JsonWriter& JsonWriter::number(int value) {
  before_value();
  // A 32-bit int needs at most 11 characters (-2147483648), so to_chars has room.
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out_.append(text, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::number(std::uint64_t value) {
  before_value();
  // The largest value has 20 digits.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out_.append(text, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

}  // namespace vist
