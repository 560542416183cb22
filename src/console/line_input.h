// Keyboard line input: one typed and edited line, and the values taken
// from it one after the other. `LineValues` takes the values of any line,
// typed here or given whole (the sweep's answer lines).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"
#include "support/arith.h"

namespace vist {

// The values of one line, taken one after the other from its start. The
// line must outlive it.
class LineValues {
 public:
  LineValues() = default;
  explicit LineValues(std::string_view line) : line_(line) {}

  // The next value of the line; 0 when the line is used up or the text at
  // the read position is not a number. Blanks before and after a value are
  // passed over, and one comma after it.
  Ext next_input_number();

  std::size_t read_position() const { return read_position_; }

 private:
  void skip_blanks();

  std::string_view line_;
  std::size_t read_position_ = 0;
};

class LineInput {
 public:
  static constexpr std::size_t max_line = 255;

  LineInput(Screen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}

  // Writes the prompt (and "? " when asked), lets the user type one line,
  // and ends it with an end of line when asked. Throws UserBreak on a break.
  void read_input_line(std::string_view prompt, bool question_mark, bool end_of_line);

  // The next value of the line read last (see LineValues).
  Ext next_input_number() { return values_.next_input_number(); }
  // The values of the line read last, from where they have been taken to.
  LineValues& values() { return values_; }

  const std::string& input_line() const { return input_line_; }
  std::size_t read_position() const { return values_.read_position(); }

 private:
  void edit_line();
  void erase_one();

  Screen& screen_;
  KeySource& keys_;
  std::string input_line_;
  LineValues values_;
};

}  // namespace vist
