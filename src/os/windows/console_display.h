// The screen shown in a Windows console: the screen model's cells written
// with WriteConsoleOutputW into 25 rows of the console's own screen buffer
// (never an alternate one, so the report stays after exit), only the cells
// that changed, the cursor shown only while a line is typed, and the
// console's cursor given back at the end below the report.
#pragma once

#include <windows.h>

#include <array>

#include "console/screen.h"
#include "frontend/screen_renderer.h"
#include "os/windows/break_watch.h"

namespace vist::windows {

// A cell as the console holds it: the code-page-866 character as Unicode
// (the control codes, which no text holds, as a blank) and, in colour, the
// PC attribute itself, whose bits are the console's, blink (bit 7, the
// console's bright background) cleared. Without colour, the console's own
// attribute `plain` (its colours and no others), and for the cells of the
// style's emphasis colour that attribute with its foreground bright, as
// the console shows bold; reversed when the foreground is bright already.
CHAR_INFO char_info_of(const Cell& cell, RenderStyle style = {}, WORD plain = 0x07);

class ConsoleDisplay {
 public:
  // Shows `screen` in the console screen buffer `output` in `style`;
  // nothing is written before begin(). Breaks end the waits for a larger
  // window.
  ConsoleDisplay(HANDLE output, const Screen& screen, BreakWatch& breaks, RenderStyle style = {});
  ~ConsoleDisplay();
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  // The console window's size; 80x25 when it cannot tell.
  TerminalSize size() const;
  bool large_enough() const;

  // A window smaller than 80x25 gets a one-line message naming both sizes
  // on the cursor's row, and this waits until it is large enough. False
  // when Ctrl+C ended the wait (the break is taken).
  bool wait_for_size();

  // Takes the 25 rows from the cursor's row down (the buffer scrolled up if
  // they are not there, as a terminal scrolls), brings them into the window
  // and hides the cursor.
  void begin();
  // The changes since the last flush, then the cursor; before every key
  // wait. A window that has become too small is waited for first.
  void flush();
  // The console reported a new size: everything is drawn again.
  void resized();
  // The last changes, then the cursor given back its start-up shape on the
  // row below the report.
  void finish();

 private:
  void draw();
  void place_cursor();
  void take_rows(const CONSOLE_SCREEN_BUFFER_INFO& info, int first_row);
  void show_in_window();
  void set_cursor_shown(bool shown);

  HANDLE output_;
  const Screen& screen_;
  BreakWatch& breaks_;
  RenderStyle style_;
  CONSOLE_CURSOR_INFO startup_cursor_{};
  WORD startup_attributes_ = 7;
  SHORT origin_ = 0;  // the buffer row of screen row 1
  std::array<CHAR_INFO, static_cast<std::size_t>(Screen::rows* Screen::cols)> sent_{};
  bool sent_valid_ = false;
  int cursor_shown_ = -1;  // 1 shown, 0 hidden, -1 unknown
  COORD cursor_at_{-1, -1};
  bool begun_ = false;
};

}  // namespace vist::windows
