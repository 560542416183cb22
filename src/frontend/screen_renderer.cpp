#include "frontend/screen_renderer.h"

#include <algorithm>

namespace vist {
namespace {

constexpr const char* csi = "\x1b[";
constexpr const char* hide_cursor = "\x1b[?25l";
constexpr const char* show_cursor = "\x1b[?25h";
constexpr const char* autowrap_off = "\x1b[?7l";
constexpr const char* autowrap_on = "\x1b[?7h";
constexpr const char* reset_colours = "\x1b[0m";

// The PC palette lists blue, green, cyan, red ...; ANSI red, green, yellow,
// blue ...: the ANSI number of each of the eight PC base colours.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::size_t index_of(int row, int col) {
  const int index = (row - 1) * Screen::cols + (col - 1);
  return static_cast<std::size_t>(index);
}

bool shows_something(const Cell& cell) {
  const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xff;
  return !blank || (cell.attr & 0x70) != 0;
}

void cursor_position(int row, int col, std::string& out) {
  out += csi;
  if (row != 1 || col != 1) {
    out += std::to_string(row);
    if (col != 1) {
      out += ';';
      out += std::to_string(col);
    }
  }
  out += 'H';
}

}  // namespace

std::string sgr_of_attribute(std::uint8_t attr) {
  const int fg = attr & 0x0f;
  const int bg = (attr >> 4) & 0x07;
  std::string sgr = csi;
  sgr += '0';
  if ((attr & 0x80) != 0) sgr += ";5";
  sgr += ';';
  sgr += std::to_string(fg < 8 ? 30 + ansi_of_pc[fg] : 90 + ansi_of_pc[fg - 8]);
  sgr += ';';
  sgr += std::to_string(40 + ansi_of_pc[bg]);
  sgr += 'm';
  return sgr;
}

int ScreenRenderer::first_free_row(const Screen& screen) {
  for (int row = Screen::rows; row >= 1; --row)
    for (int col = 1; col <= Screen::cols; ++col)
      if (shows_something(screen.cell(row, col))) return row + 1;
  return 1;
}

ScreenRenderer::ScreenRenderer(const GlyphTable& glyphs, RenderStyle style)
    : glyphs_(glyphs), style_(style) {
  for (int ch = 0; ch < 256; ++ch)
    blank_[static_cast<std::size_t>(ch)] = glyphs.glyph(static_cast<std::uint8_t>(ch)) == " ";
}

std::uint8_t ScreenRenderer::shown_attribute(std::uint8_t attr) const {
  if (style_.colour) return attr;
  const bool emphasis = (attr & 0x0f) == style_.emphasis;
  return static_cast<std::uint8_t>((attr & 0x80) | (emphasis ? 0x0f : 0x07));
}

std::string ScreenRenderer::sgr_of(std::uint8_t shown) const {
  if (style_.colour) return sgr_of_attribute(shown);
  std::string sgr = "\x1b[0";
  if ((shown & 0x80) != 0) sgr += ";5";
  if ((shown & 0x0f) == 0x0f) sgr += ";1";
  return sgr + 'm';
}

bool ScreenRenderer::looks_alike(const Cell& shown, const Cell& wanted) const {
  if (shown.ch != wanted.ch && !(blank_[shown.ch] && blank_[wanted.ch])) return false;
  const std::uint8_t a = shown_attribute(shown.attr);
  const std::uint8_t b = shown_attribute(wanted.attr);
  if (a == b) return true;
  // PC attributes have no underline or the like, so the foreground is all
  // a blank leaves out; blink and background show.
  return blank_[shown.ch] && (a & 0xf0) == (b & 0xf0);
}

void ScreenRenderer::forget_terminal() {
  sent_valid_ = false;
  pen_ = -1;
  row_ = col_ = 0;
  cursor_shown_ = -1;
}

void ScreenRenderer::begin(TerminalSize size, std::string& out) {
  size_ = size;
  out += hide_cursor;
  out += autowrap_off;
  out += reset_colours;
  // Each line feed on the bottom row moves the top row into the scrollback.
  cursor_position(size.rows, 1, out);
  out.append(static_cast<std::size_t>(size.rows), '\n');
  cursor_position(1, 1, out);
  forget_terminal();
  row_ = col_ = 1;
  cursor_shown_ = 0;
}

void ScreenRenderer::redraw(TerminalSize size, std::string& out) {
  size_ = size;
  out += hide_cursor;
  out += autowrap_off;
  out += reset_colours;
  forget_terminal();
  cursor_shown_ = 0;
}

// The terminal cleared in the colours of the screen's most common blank,
// and every cell taken as that blank. Past the screen, on a larger
// terminal, the cleared cells are left in the terminal's own colours, as
// the shell had them.
void ScreenRenderer::clear(const Screen& screen, std::string& out) {
  std::array<int, 256> blanks{};
  for (int row = 1; row <= Screen::rows; ++row)
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell& cell = screen.cell(row, col);
      if (blank_[cell.ch]) ++blanks[cell.attr];
    }
  const auto most = std::max_element(blanks.begin(), blanks.end());
  const auto attr = static_cast<std::uint8_t>(most - blanks.begin());

  out += sgr_of(shown_attribute(attr));
  pen_ = shown_attribute(attr);
  // Erased from home down rather than as a whole (CSI 2 J), which VTE
  // carries out by pushing the screen into the scrollback: blank lines
  // there after the earlier content.
  move_to(screen, 1, 1, out);
  out += "\x1b[J";
  if (size_.cols > Screen::cols || size_.rows > Screen::rows) {
    out += reset_colours;
    pen_ = -1;
    if (size_.cols > Screen::cols)
      for (int row = 1; row <= std::min(Screen::rows, size_.rows); ++row) {
        cursor_position(row, Screen::cols + 1, out);
        out += "\x1b[K";
      }
    if (size_.rows > Screen::rows) {
      cursor_position(Screen::rows + 1, 1, out);
      out += "\x1b[J";
    }
    row_ = col_ = 0;
  }
  sent_.fill(Cell{' ', attr});
  sent_valid_ = true;
}

void ScreenRenderer::move_to(const Screen& screen, int row, int col, std::string& out) {
  if (row_ == row && col_ == col) return;
  if (row_ == row && col_ > 0 && col > col_) {
    // A short run of unchanged cells that look the same in the current
    // colours is cheaper sent again than jumped over.
    const int gap = col - col_;
    std::string jump = csi;
    if (gap > 1) jump += std::to_string(gap);
    jump += 'C';
    std::size_t glyph_bytes = 0;
    bool same_look = pen_ >= 0;
    for (int c = col_; same_look && c < col && glyph_bytes <= jump.size(); ++c) {
      const Cell& cell = screen.cell(row, c);
      same_look = shown_attribute(cell.attr) == pen_ ||
                  (blank_[cell.ch] && (shown_attribute(cell.attr) & 0xf0) == (pen_ & 0xf0));
      glyph_bytes += glyphs_.glyph(cell.ch).size();
    }
    if (same_look && glyph_bytes <= jump.size()) {
      for (int c = col_; c < col; ++c) out += glyphs_.glyph(screen.cell(row, c).ch);
    } else {
      out += jump;
    }
  } else {
    std::string position;
    cursor_position(row, col, position);
    if (row_ == row && col_ > 0) {
      // Back along the row, as when a typed character is rubbed out.
      std::string back = csi;
      if (col_ - col > 1) back += std::to_string(col_ - col);
      back += 'D';
      if (back.size() < position.size()) position = back;
    }
    out += position;
  }
  row_ = row;
  col_ = col;
}

void ScreenRenderer::put(const Screen& screen, int row, int col, std::string& out) {
  const Cell& cell = screen.cell(row, col);
  move_to(screen, row, col, out);
  const std::uint8_t shown = shown_attribute(cell.attr);
  if (pen_ != shown) {
    out += sgr_of(shown);
    pen_ = shown;
  }
  out += glyphs_.glyph(cell.ch);
  sent_[index_of(row, col)] = cell;
  // With autowrap off the cursor stays on the last column, but terminals
  // differ in what they make of the next character: better not to know.
  if (col >= size_.cols) col_ = 0;
  else col_ = col + 1;
}

void ScreenRenderer::render(const Screen& screen, std::string& out) {
  const int rows = std::min(Screen::rows, size_.rows);
  const int cols = std::min(Screen::cols, size_.cols);
  const auto differs = [&](int row, int col) {
    return !looks_alike(sent_[index_of(row, col)], screen.cell(row, col));
  };
  bool changed = !sent_valid_;
  for (int row = 1; row <= rows && !changed; ++row)
    for (int col = 1; col <= cols && !changed; ++col) changed = differs(row, col);

  if (changed) {
    const bool echo = cursor_shown_ == 1 && screen.cursor_visible();
    if (!echo && cursor_shown_ != 0) {
      out += hide_cursor;
      cursor_shown_ = 0;
    }
    if (!sent_valid_) clear(screen, out);
    for (int row = 1; row <= rows; ++row)
      for (int col = 1; col <= cols; ++col)
        if (differs(row, col)) put(screen, row, col, out);
  }

  if (screen.cursor_visible()) {
    move_to(screen, std::min(screen.cursor_row(), size_.rows),
            std::min(screen.cursor_col(), size_.cols), out);
    if (cursor_shown_ != 1) out += show_cursor;
    cursor_shown_ = 1;
  } else {
    if (cursor_shown_ != 0) out += hide_cursor;
    cursor_shown_ = 0;
  }
}

// Where the cursor is left at the end. The screen model leaves its cursor
// where the program put it last (row 22, column 1 after a complete report),
// but the shell's prompt would then be written over the contract figures.
// So on a terminal the cursor goes to column 1 of the first row below
// everything drawn, which is row 25 at most: when row 25 itself shows
// something, a line feed there moves the screen up one row so that the
// prompt gets a row of its own.
void ScreenRenderer::end(const Screen& screen, std::string& out) { park(first_free_row(screen), out); }

void ScreenRenderer::park(int row, std::string& out) {
  out += reset_colours;
  if (row <= size_.rows) {
    cursor_position(row, 1, out);
  } else {
    cursor_position(size_.rows, 1, out);
    out += "\r\n";
  }
  out += autowrap_on;
  out += show_cursor;
  forget_terminal();
}

void ScreenRenderer::show_lines(const std::vector<std::string>& lines, TerminalSize size,
                                std::string& out) {
  size_ = size;
  out += hide_cursor;
  out += autowrap_off;
  out += reset_colours;
  cursor_position(1, 1, out);
  out += "\x1b[J";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor_position(static_cast<int>(i) + 1, 1, out);
    out += lines[i];
  }
  forget_terminal();
  cursor_shown_ = 0;
}

void ScreenRenderer::end_lines(int count, std::string& out) { park(count + 1, out); }

}  // namespace vist
