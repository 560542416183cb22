// The key decoder and the line editor on arbitrary key byte streams.
//
// Input: byte 0 chooses the decoder (bit 0 terminal mode, bit 1 UTF-8,
// bit 2 byte 0xFF stands for the escape timeout, bit 3 every line starts
// again where the first began, as a question asked again does); byte 1 is
// the terminal's erase character; bytes 2 and 3 the row and column where
// the first line starts. The rest are the keys, decoded as they are needed.
//
// Before every key wait the editor's state is checked against a model of
// it: the line holds at most 255 printable characters, the cursor is on
// the screen and visible, at the end of the echoed line, which stands in
// its cells (moved up by the scrolls typing caused); every cell has the
// current attribute; the bottom row, which neither wrapping nor line ends
// reach, is unchanged. After Enter the cursor is hidden at the start of
// the next row, and the values taken from the line are finite and move the
// read position forward until it sticks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "frontend/key_decoder.h"
#include "support/errors.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_line_input: %s\n", what);
    std::abort();
  }
}

constexpr int rows = vist::Screen::rows;
constexpr int cols = vist::Screen::cols;
// The linear index of the last cell of the scroll region (rows 1 to 24).
constexpr int region_end = (rows - 1) * cols - 1;
constexpr std::uint8_t timeout_byte = 0xFF;
constexpr std::uint8_t bottom_mark = '#';

int linear(const vist::Screen& s) { return (s.cursor_row() - 1) * cols + (s.cursor_col() - 1); }

void check_cells(const vist::Screen& s) {
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const vist::Cell& cell = s.cell(row, col);
      check(cell.attr == s.text_attribute(), "a cell without the current attribute");
      check(cell.ch >= 32 && cell.ch <= 126, "a cell that is not printable");
      if (row == rows) {
        const std::uint8_t want = col < cols ? bottom_mark : ' ';
        check(cell.ch == want, "the bottom row changed");
      }
    }
  }
}

class FuzzKeys : public vist::KeySource {
 public:
  FuzzKeys(const std::uint8_t* data, std::size_t size, vist::DecoderOptions options,
           bool timeouts)
      : data_(data), size_(size), decoder_(options), timeouts_(timeouts) {}

  // Set once the editor and the screen exist: checked at every key wait.
  void watch(vist::Screen* screen, vist::LineInput* line) {
    screen_ = screen;
    line_ = line;
  }
  // A new line begins at the cursor.
  void start_line() {
    start_ = linear(*screen_);
  }
  int line_start() const { return start_; }
  bool ended() const { return ended_; }

  vist::Key wait_key() override {
    check_editor();
    fill();
    check(!events_.front().user_break, "a key wait without the break check first");
    const vist::Key key = events_.front().key;
    events_.pop_front();
    if (key.kind == vist::KeyKind::end_of_input) ended_ = true;
    return key;
  }

  bool take_break() override {
    fill();
    if (!events_.front().user_break) return false;
    events_.pop_front();
    return true;
  }

  void discard_keys() override { events_.clear(); }

 private:
  // Decodes bytes until at least one event waits; after the last byte the
  // keys end, for good.
  void fill() {
    std::vector<vist::KeyEvent> out;
    while (events_.empty()) {
      out.clear();
      if (next_ < size_) {
        const std::uint8_t byte = data_[next_++];
        if (timeouts_ && byte == timeout_byte) {
          decoder_.timeout(out);
        } else {
          decoder_.feed(byte, out);
        }
      } else if (!input_done_) {
        decoder_.end_of_input(out);
        input_done_ = true;
      } else {
        out.push_back(vist::KeyEvent{false, vist::Key{vist::KeyKind::end_of_input, 0}});
      }
      for (const vist::KeyEvent& e : out) {
        if (!e.user_break && e.key.kind == vist::KeyKind::character)
          check(e.key.ch >= 32 && e.key.ch <= 126, "a character key that is not printable");
        events_.push_back(e);
      }
    }
  }

  void check_editor() {
    const vist::Screen& s = *screen_;
    const std::string& line = line_->input_line();
    check(line.size() <= vist::LineInput::max_line, "line longer than 255");
    for (char c : line) check(c >= 32 && c <= 126, "line holds a character that is not printable");
    check(s.cursor_row() >= 1 && s.cursor_row() <= rows && s.cursor_col() >= 1 &&
              s.cursor_col() <= cols,
          "cursor off the screen");
    check(s.cursor_visible(), "cursor hidden while typing");

    // Typing past the end of the region scrolls it: the line's start moves
    // up a row each time. Erasing never scrolls back.
    const auto length = static_cast<int>(line.size());
    while (start_ + length > region_end) start_ -= cols;
    check(start_ >= 0, "line start scrolled off the screen");
    check(linear(s) == start_ + length, "cursor not at the end of the line");
    for (int i = 0; i < length; ++i) {
      const int at = start_ + i;
      check(s.cell(at / cols + 1, at % cols + 1).ch == static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]),
            "echo differs from the line");
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  vist::KeyDecoder decoder_;
  bool timeouts_;
  bool input_done_ = false;
  bool ended_ = false;
  std::deque<vist::KeyEvent> events_;
  vist::Screen* screen_ = nullptr;
  vist::LineInput* line_ = nullptr;
  int start_ = 0;
};

void take_values(vist::LineInput& line) {
  std::size_t position = line.read_position();
  bool stuck = false;
  for (int i = 0; i < 300; ++i) {
    const vist::Ext value = line.next_input_number();
    check(value.is_finite(), "a value that is not finite");
    const std::size_t now = line.read_position();
    check(now <= line.input_line().size(), "read position past the line");
    check(now >= position, "read position moved back");
    if (stuck) {
      check(value == 0 && now == position, "a stuck line gave a value");
      break;
    }
    if (now == position) {
      check(value == 0, "a value without moving the read position");
      stuck = true;
    }
    position = now;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint8_t flags = data[0];
  vist::DecoderOptions options;
  options.mode = (flags & 1) != 0 ? vist::DecoderMode::terminal : vist::DecoderMode::pipe;
  options.utf8 = (flags & 2) != 0;
  options.erase = data[1];
  const bool timeouts = (flags & 4) != 0;
  const bool ask_again = (flags & 8) != 0;
  const auto start_row = static_cast<std::int16_t>(1 + data[2] % (rows - 1));
  const auto start_col = static_cast<std::int16_t>(1 + data[3] % cols);

  vist::Screen screen;
  screen.set_colour(11, 8);
  screen.clear_screen();
  screen.move_cursor(rows, 1);
  for (int col = 1; col < cols; ++col) screen.put_char(bottom_mark);
  screen.move_cursor(start_row, start_col);

  FuzzKeys keys(data + 4, size - 4, options, timeouts);
  vist::LineInput line(screen, keys);
  keys.watch(&screen, &line);

  for (int n = 0; n < 64 && !keys.ended(); ++n) {
    if (ask_again) screen.move_cursor(start_row, start_col);
    keys.start_line();
    try {
      line.read_input_line("", false, true);
    } catch (const vist::UserBreak&) {
      check_cells(screen);
      continue;  // a break abandons the line; the next one starts afresh
    }
    check(!screen.cursor_visible(), "cursor visible after Enter");
    check(screen.cursor_col() == 1, "Enter did not end the line");
    // The row below the line's last cell (the cursor was there), or the
    // bottom row of the region again after a scroll.
    const int end = keys.line_start() + static_cast<int>(line.input_line().size());
    const int below = end / cols + 2;
    check(screen.cursor_row() == (below > rows - 1 ? rows - 1 : below), "Enter went to the wrong row");
    check_cells(screen);
    take_values(line);
  }
  return 0;
}
