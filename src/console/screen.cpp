#include "console/screen.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "console/cp866.h"
#include "support/errors.h"

namespace vist {
namespace {

// The last row of the scroll region; the bottom row below it never moves.
constexpr int scroll_bottom = Screen::rows - 1;

constexpr std::size_t index_of(int row, int col) {
  const int index = (row - 1) * Screen::cols + (col - 1);
  return static_cast<std::size_t>(index);
}

// Arguments are checked as unsigned 16-bit numbers, so negatives are too big.
constexpr unsigned as_unsigned(std::int16_t value) {
  return static_cast<std::uint16_t>(value);
}

void check_position(int row, int col) {
  if (row < 1 || row > Screen::rows || col < 1 || col > Screen::cols)
    throw std::out_of_range("screen position outside 25 x 80");
}

}  // namespace

Screen::Screen() = default;

Cell& Screen::at(int row, int col) { return cells_[index_of(row, col)]; }

const Cell& Screen::cell(int row, int col) const {
  check_position(row, col);
  return cells_[index_of(row, col)];
}

void Screen::clear_screen() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', text_attribute_});
  cursor_row_ = 1;
  cursor_col_ = 1;
}

void Screen::set_colour(std::int16_t foreground, std::int16_t background) {
  const unsigned f = as_unsigned(foreground);
  if (f > 31) raise_error(error::illegal_function_call);
  // The foreground change stands even when the background then fails.
  text_attribute_ = static_cast<std::uint8_t>((text_attribute_ & 0x70u) | (f & 0x0Fu) |
                                              (f >= 16 ? 0x80u : 0u));
  const unsigned b = as_unsigned(background);
  if (b > 15) raise_error(error::illegal_function_call);
  // Only three background bits: 8 to 15 show as 0 to 7.
  text_attribute_ = static_cast<std::uint8_t>((text_attribute_ & 0x8Fu) | ((b & 0x07u) << 4));
}

void Screen::move_cursor(std::int16_t row, std::int16_t col) {
  const unsigned r = as_unsigned(row);
  if (r < 1 || r > static_cast<unsigned>(rows)) raise_error(error::illegal_function_call);
  const unsigned c = as_unsigned(col);
  if (c < 1 || c > static_cast<unsigned>(cols)) raise_error(error::illegal_function_call);
  cursor_row_ = row;
  cursor_col_ = col;
}

void Screen::write_text(std::string_view cp866_text) {
  // A text that does not fit on what is left of the row starts a new one;
  // one longer than a row starts a new one even from column 1.
  if (static_cast<std::size_t>(cursor_col_ - 1) + cp866_text.size() >
      static_cast<std::size_t>(cols))
    end_line();
  for (char ch : cp866_text) put_char(static_cast<std::uint8_t>(ch));
}

void Screen::put_char(std::uint8_t ch) {
  at(cursor_row_, cursor_col_) = Cell{ch, text_attribute_};
  if (++cursor_col_ > cols) end_line();
}

void Screen::end_line() {
  cursor_col_ = 1;
  if (cursor_row_ < scroll_bottom) {
    ++cursor_row_;
  } else {
    // From the bottom row the cursor goes back into the region.
    cursor_row_ = scroll_bottom;
    scroll();
  }
}

void Screen::cursor_back() {
  if (cursor_col_ > 1) {
    --cursor_col_;
  } else if (cursor_row_ > 1) {
    --cursor_row_;
    cursor_col_ = cols;
  }
}

void Screen::show_cursor() { cursor_visible_ = true; }
void Screen::hide_cursor() { cursor_visible_ = false; }

void Screen::scroll() {
  const auto region_end = cells_.begin() + static_cast<std::ptrdiff_t>(index_of(scroll_bottom, 1));
  std::copy(cells_.begin() + cols, region_end + cols, cells_.begin());
  std::fill(region_end, region_end + cols, Cell{' ', text_attribute_});
}

std::string Screen::row_text(int row) const {
  check_position(row, 1);
  std::string out;
  out.reserve(static_cast<std::size_t>(cols) * 2);
  for (int col = 1; col <= cols; ++col) out += cp866::utf8_of_byte(cells_[index_of(row, col)].ch);
  return out;
}

std::vector<std::string> Screen::text_lines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(rows));
  for (int row = 1; row <= rows; ++row) {
    int last = cols;
    while (last > 0 && cells_[index_of(row, last)].ch == ' ') --last;
    std::string line;
    line.reserve(static_cast<std::size_t>(last) * 2);
    for (int col = 1; col <= last; ++col) line += cp866::utf8_of_byte(cells_[index_of(row, col)].ch);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vist
