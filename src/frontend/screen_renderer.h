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
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "frontend/glyphs.h"

namespace vist {

struct TerminalSize {
  int rows = Screen::rows;
  int cols = Screen::cols;
};

// The SGR of a PC attribute: the foreground as one of the 16 ANSI colours
// (8 to 15 as the bright ones, 90 to 97), the background from bits 4 to 6,
// bit 7 as blink.
std::string sgr_of_attribute(std::uint8_t attr);

// How attributes are shown: in the 16 colours, or with no colour at all
// (NO_COLOR), everything in the terminal's own colours and the cells whose
// foreground is `emphasis` in bold. Blink shows either way.
struct RenderStyle {
  bool colour = true;
  std::uint8_t emphasis = 0;
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(const GlyphTable& glyphs, RenderStyle style = {});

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

  // Instead of the screen (a terminal too small for it): `lines` from the
  // top left of the terminal, cleared in its own colours. The next render
  // after a redraw() draws everything anew.
  void show_lines(const std::vector<std::string>& lines, TerminalSize size, std::string& out);
  // end() for a terminal left showing `count` such lines: the cursor at
  // the start of the row below them.
  void end_lines(int count, std::string& out);

  // The row after the lowest row that shows anything: a character other
  // than a blank, or a background other than black. 1 for a blank screen.
  static int first_free_row(const Screen& screen);

  // The modes begin() changes given back as end() gives them, knowing
  // nothing of the screen or the cursor: for last words that can trust
  // nothing (a crash). A sequence cut short is cancelled first; the cursor
  // goes to the start of the next row, for whatever the terminal shows next.
  static constexpr std::string_view blind_reset = "\x18\x1b[0m\x1b[?7h\x1b[?25h\r\n";

 private:
  void move_to(const Screen& screen, int row, int col, std::string& out);
  void put(const Screen& screen, int row, int col, std::string& out);
  void clear(const Screen& screen, std::string& out);
  // Whether `shown`, on the terminal, looks like `wanted`.
  bool looks_alike(const Cell& shown, const Cell& wanted) const;
  // The attribute as the style shows it: itself in colour; without
  // colour, 0x07 (plain) or 0x0f (bold), blink kept.
  std::uint8_t shown_attribute(std::uint8_t attr) const;
  std::string sgr_of(std::uint8_t shown) const;
  // The cursor to column 1 of `row`, or of the last row and a line feed
  // when `row` is below the terminal; then colours reset, autowrap on,
  // the cursor shown.
  void park(int row, std::string& out);
  void forget_terminal();

  const GlyphTable& glyphs_;
  RenderStyle style_;
  std::array<bool, 256> blank_{};  // characters whose glyph is a blank
  TerminalSize size_;
  std::array<Cell, static_cast<std::size_t>(Screen::rows * Screen::cols)> sent_{};
  bool sent_valid_ = false;  // false: nothing of ours shown; the next render clears
  int pen_ = -1;             // the shown attribute the terminal writes with; -1 unknown
  int row_ = 0;              // the terminal's cursor; 0 unknown
  int col_ = 0;
  int cursor_shown_ = -1;    // 1 shown, 0 hidden, -1 unknown
};

}  // namespace vist
