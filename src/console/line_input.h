// Keyboard line input: one typed and edited line, and the values taken
// from it one after the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"
#include "support/arith.h"

namespace vist {

class LineInput {
 public:
  static constexpr std::size_t max_line = 255;

  LineInput(Screen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}

  // Writes the prompt (and "? " when asked), lets the user type one line,
  // and ends it with an end of line when asked. Throws UserBreak on a break.
  void read_input_line(std::string_view prompt, bool question_mark, bool end_of_line);

  // The next value of the line; 0 when the line is used up or the text at
  // the read position is not a number.
  Ext next_input_number();

  const std::string& input_line() const { return input_line_; }
  std::size_t read_position() const { return read_position_; }

 private:
  void edit_line();
  void erase_one();
  void skip_blanks();

  Screen& screen_;
  KeySource& keys_;
  std::string input_line_;
  std::size_t read_position_ = 0;
};

}  // namespace vist
