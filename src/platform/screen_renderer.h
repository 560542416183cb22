// Turns the screen model into the ECMA-48 output that shows it on a
// terminal, as the changes since the last render: the cells that differ
// from what was sent before, with few cursor moves and colour changes, then
// the cursor. Pure: it writes into a string and never touches a terminal.
//
// Cells are compared as the terminal shows them: two blanks with the same
// background and blink look alike whatever their foreground, so neither is
// sent over the other. The first render after begin() or redraw() clears
// the terminal in the colours of the screen's blanks (the terminal fills
// erased cells with the current background: background colour erase, which
// xterm, VTE, Konsole, tmux, the Linux console and libvterm all do) and
// then sends only what differs from those blanks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "platform/glyphs.h"

namespace vist {

struct TerminalSize {
  int rows = Screen::rows;
  int cols = Screen::cols;
};

// The SGR of a PC attribute: the foreground as one of the 16 ANSI colours
// (8 to 15 as the bright ones, 90 to 97), the background from bits 4 to 6,
// bit 7 as blink.
std::string sgr_of_attribute(std::uint8_t attr);

class ScreenRenderer {
 public:
  explicit ScreenRenderer(const GlyphTable& glyphs);

  // Before the first screen: the cursor hidden, autowrap off (so that the
  // cell at row 25, column 80 never scrolls), and the terminal's earlier
  // content pushed up into its scrollback rather than erased; then home.
  // The primary screen is used throughout: what is drawn stays after exit.
  void begin(TerminalSize size, std::string& out);

  // The changes since the last render, then the cursor: shown at the
  // screen's cursor cell while the screen says it is visible, else hidden.
  // Drawing hides the cursor, except where it is shown before and after
  // (the echo of a typed key), which would only make it blink.
  void render(const Screen& screen, std::string& out);

  // After a resize or a resume: the modes again, and the terminal cleared
  // and everything drawn anew at the next render.
  void redraw(TerminalSize size, std::string& out);

  // The end: see where the cursor is parked in the definition. Colours
  // reset, autowrap on, cursor shown. A later render draws everything again.
  void end(const Screen& screen, std::string& out);

  // The row after the lowest row that shows anything: a character other
  // than a blank, or a background other than black. 1 for a blank screen.
  static int first_free_row(const Screen& screen);

 private:
  void move_to(const Screen& screen, int row, int col, std::string& out);
  void put(const Screen& screen, int row, int col, std::string& out);
  void clear(const Screen& screen, std::string& out);
  // Whether `shown`, on the terminal, looks like `wanted`.
  bool looks_alike(const Cell& shown, const Cell& wanted) const;
  void forget_terminal();

  const GlyphTable& glyphs_;
  std::array<bool, 256> blank_{};  // characters whose glyph is a blank
  TerminalSize size_;
  std::array<Cell, static_cast<std::size_t>(Screen::rows * Screen::cols)> sent_{};
  bool sent_valid_ = false;  // false: nothing of ours shown; the next render clears
  int pen_ = -1;             // the attribute the terminal writes with; -1 unknown
  int row_ = 0;              // the terminal's cursor; 0 unknown
  int col_ = 0;
  int cursor_shown_ = -1;    // 1 shown, 0 hidden, -1 unknown
};

}  // namespace vist
