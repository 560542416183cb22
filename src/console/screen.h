// The 25x80 text screen: cells of a code-page-866 character and a PC
// attribute byte, the current attribute, the cursor and its visibility.
// This is the model only; front ends show it (terminal) or dump it (pipe).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vist {

struct Cell {
  std::uint8_t ch = ' ';    // code page 866
  std::uint8_t attr = 7;    // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;

  Screen();

  // The operations of the dialogue and the report. Arguments arrive as
  // 16-bit integers; out-of-range colours and positions raise error 5.
  void clear_screen();
  void set_colour(std::int16_t foreground, std::int16_t background);
  void move_cursor(std::int16_t row, std::int16_t col);
  void write_text(std::string_view cp866_text);  // with the fit rule
  void put_char(std::uint8_t ch);
  void end_line();
  void cursor_back();
  void show_cursor();
  void hide_cursor();

  std::uint8_t text_attribute() const { return text_attribute_; }
  void set_text_attribute(std::uint8_t attr) { text_attribute_ = attr; }

  // Read back, rows and columns counted from 1.
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  const Cell& cell(int row, int col) const;
  // One row as UTF-8, all 80 characters, trailing blanks kept.
  std::string row_text(int row) const;
  // The 25 rows as UTF-8, each without its trailing blanks.
  std::vector<std::string> text_lines() const;

 private:
  void scroll();
  Cell& at(int row, int col);

  std::array<Cell, static_cast<std::size_t>(rows * cols)> cells_{};
  std::uint8_t text_attribute_ = 7;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
};

}  // namespace vist
