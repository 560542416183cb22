/*
 * Runs one question at the screen: the prompt is written, keys are edited into input_line_ until
 * Enter, and values_ is then set to read that line from its start. Screen and line change
 * together, one cell for each character. A break or the end of input leaves by exception, before
 * values_ is renewed.
 */
#include "console/line_input.h"

#include "support/errors.h"
#include "support/number_parse.h"

namespace vist {

void LineInput::read_input_line(std::string_view prompt, bool question_mark, bool end_of_line) {
  // The prompt goes out character by character: no fit rule.
  for (char ch : prompt) screen_.put_char(static_cast<std::uint8_t>(ch));
  if (question_mark) {
    screen_.put_char('?');
    screen_.put_char(' ');
  }
  edit_line();
  if (end_of_line) screen_.end_line();
  // Made anew after each edit: it only views input_line_, whose storage may have moved, and its
  // read position must return to 0.
  values_ = LineValues(input_line_);
}

void LineInput::edit_line() {
  input_line_.clear();
  screen_.show_cursor();
  for (;;) {
    check_break(keys_);
    const Key key = keys_.wait_key();
    switch (key.kind) {
      case KeyKind::character:
        // At 255 characters further ones are dropped without echo, while erasing and Enter still
        // work.
        if (input_line_.size() < max_line) {
          input_line_.push_back(key.ch);
          screen_.put_char(static_cast<std::uint8_t>(key.ch));
        }
        break;
      case KeyKind::backspace:
      case KeyKind::left:
        if (!input_line_.empty()) erase_one();
        break;
      case KeyKind::escape:
        while (!input_line_.empty()) erase_one();
        break;
      case KeyKind::enter:
        screen_.hide_cursor();
        return;
      case KeyKind::end_of_input:
        keys_.discard_keys();
        throw UserBreak(UserBreak::Cause::input_ended);
      case KeyKind::other:
        break;
    }
  }
}

// Back one cell, blank it (which steps forward again), and back once more.
// Text further right is left showing; it never joins the line.
void LineInput::erase_one() {
  // Callers make sure the line is not empty. From column 1 of row 5 this blanks column 80 of row
  // 4: the blank wraps to row 5 and the second step returns.
  input_line_.pop_back();
  screen_.cursor_back();
  screen_.put_char(' ');
  screen_.cursor_back();
}

void LineValues::skip_blanks() {
  while (read_position_ < line_.size()) {
    const char ch = line_[read_position_];
    if (ch != ' ' && ch != '\t' && ch != '\n') break;
    ++read_position_;
  }
}

Ext LineValues::next_input_number() {
  skip_blanks();
  // The position never passes the end, so substr cannot throw; a used-up line parses as empty
  // text. For "3,4" the first call uses one character, passes the comma and leaves position 2.
  const ParsedNumber parsed = parse_number(line_.substr(read_position_));
  read_position_ += parsed.used;
  skip_blanks();
  if (read_position_ < line_.size() && line_[read_position_] == ',') {
    ++read_position_;
    skip_blanks();
  }
  return parsed.value;
}

}  // namespace vist
