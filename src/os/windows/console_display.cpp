#include "os/windows/console_display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "frontend/too_small.h"
#include "os/windows/utf16.h"

namespace vist::windows {
namespace {

constexpr int rows = Screen::rows;
constexpr int cols = Screen::cols;
// How often the size is looked at while the window is too small: not every
// console reports a change of the window (as opposed to the buffer).
constexpr DWORD size_poll_ms = 250;

std::size_t index_of(int row, int col) {
  const int index = (row - 1) * cols + (col - 1);
  return static_cast<std::size_t>(index);
}

bool same(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

bool buffer_info(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) {
  return GetConsoleScreenBufferInfo(output, &info) != 0;
}

// A message on buffer row `row`, the rest of the row blanked.
void write_line(HANDLE output, SHORT row, SHORT width, const std::string& text) {
  DWORD done = 0;
  FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(width), COORD{0, row}, &done);
  const std::wstring wide = widen(text);
  WriteConsoleOutputCharacterW(output, wide.data(), static_cast<DWORD>(wide.size()), COORD{0, row},
                               &done);
}

// The too-small message from `row` down, a line a row; the rows the previous
// message took beyond it are blanked. Gives the rows the message takes now.
int write_message(HANDLE output, SHORT row, const std::vector<std::string>& lines,
                  int previous_rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output, info)) return previous_rows;
  const auto count = static_cast<int>(lines.size());
  for (int i = 0; i < std::max(count, previous_rows) && row + i < info.dwSize.Y; ++i)
    write_line(output, static_cast<SHORT>(row + i), info.dwSize.X,
               i < count ? lines[static_cast<std::size_t>(i)] : std::string());
  return count;
}

}  // namespace

CHAR_INFO char_info_of(const Cell& cell, RenderStyle style, WORD plain) {
  CHAR_INFO info{};
  const char32_t code_point = cp866::to_unicode(cell.ch);
  info.Char.UnicodeChar =
      code_point < 32 || code_point == 127 ? L' ' : static_cast<wchar_t>(code_point);
  if (style.colour) {
    info.Attributes = static_cast<WORD>(cell.attr & 0x7f);
    return info;
  }
  const auto colours = static_cast<WORD>(plain & 0xff);  // not the grid and underline flags
  if ((cell.attr & 0x0f) != style.emphasis)
    info.Attributes = colours;
  else if ((colours & FOREGROUND_INTENSITY) == 0)
    info.Attributes = static_cast<WORD>(colours | FOREGROUND_INTENSITY);
  else
    info.Attributes = static_cast<WORD>(((colours & 0x0f) << 4) | (colours >> 4));
  return info;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, const Screen& screen, BreakWatch& breaks,
                               RenderStyle style)
    : output_(output), screen_(screen), breaks_(breaks), style_(style) {
  if (GetConsoleCursorInfo(output_, &startup_cursor_) == 0) startup_cursor_ = {25, TRUE};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (buffer_info(output_, info)) startup_attributes_ = info.wAttributes;
}

ConsoleDisplay::~ConsoleDisplay() { finish(); }

TerminalSize ConsoleDisplay::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output_, info)) return {};
  return TerminalSize{info.srWindow.Bottom - info.srWindow.Top + 1,
                      info.srWindow.Right - info.srWindow.Left + 1};
}

bool ConsoleDisplay::large_enough() const {
  const TerminalSize now = size();
  return now.rows >= rows && now.cols >= cols;
}

bool ConsoleDisplay::wait_for_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output_, info)) return true;
  const SHORT row = info.dwCursorPosition.Y;
  TerminalSize shown{-1, -1};
  int message_rows = 0;
  for (;;) {
    const TerminalSize now = size();
    if (now.rows >= rows && now.cols >= cols) {
      if (shown.rows >= 0) {
        write_message(output_, row, {}, message_rows);
        SetConsoleCursorPosition(output_, COORD{0, row});
      }
      return true;
    }
    // Written again only when the size changes.
    if (now.rows != shown.rows || now.cols != shown.cols) {
      message_rows = write_message(output_, row, too_small_lines(now), message_rows);
      shown = now;
    }
    if (WaitForSingleObject(breaks_.event(), size_poll_ms) == WAIT_OBJECT_0 && breaks_.take()) {
      buffer_info(output_, info);
      const int below = row + std::max(message_rows, 1);
      if (below < info.dwSize.Y)
        SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(below)});
      return false;
    }
  }
}

void ConsoleDisplay::take_rows(const CONSOLE_SCREEN_BUFFER_INFO& info, int first_row) {
  const int height = info.dwSize.Y;
  int origin = std::max(first_row, 0);
  if (origin + rows > height) {
    // Scrolled up as a terminal scrolls its earlier output away.
    const int lines = std::min(origin + rows - height, height);
    const SMALL_RECT moved{0, static_cast<SHORT>(lines), static_cast<SHORT>(info.dwSize.X - 1),
                           static_cast<SHORT>(height - 1)};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = startup_attributes_;
    ScrollConsoleScreenBufferW(output_, &moved, nullptr, COORD{0, 0}, &fill);
    origin = std::max(height - rows, 0);
  }
  origin_ = static_cast<SHORT>(origin);
}

void ConsoleDisplay::show_in_window() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output_, info)) return;
  const SMALL_RECT window = info.srWindow;
  const auto height = static_cast<SHORT>(window.Bottom - window.Top + 1);
  const auto width = static_cast<SHORT>(window.Right - window.Left + 1);
  if (window.Left == 0 && origin_ >= window.Top && origin_ + rows - 1 <= window.Bottom) return;
  const SHORT top = std::min<SHORT>(origin_, static_cast<SHORT>(info.dwSize.Y - height));
  const SMALL_RECT wanted{0, top, static_cast<SHORT>(width - 1),
                          static_cast<SHORT>(top + height - 1)};
  SetConsoleWindowInfo(output_, TRUE, &wanted);
}

void ConsoleDisplay::begin() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output_, info)) return;
  // The rows from the cursor's down; a cursor inside a line (a prompt
  // without its line end) keeps that line.
  const COORD at = info.dwCursorPosition;
  take_rows(info, at.Y + (at.X > 0 ? 1 : 0));
  show_in_window();
  sent_valid_ = false;
  cursor_shown_ = -1;
  cursor_at_ = COORD{-1, -1};
  begun_ = true;
  set_cursor_shown(false);
}

void ConsoleDisplay::set_cursor_shown(bool shown) {
  if (cursor_shown_ == (shown ? 1 : 0)) return;
  const CONSOLE_CURSOR_INFO cursor{startup_cursor_.dwSize, shown ? TRUE : FALSE};
  SetConsoleCursorInfo(output_, &cursor);
  cursor_shown_ = shown ? 1 : 0;
}

void ConsoleDisplay::draw() {
  std::array<CHAR_INFO, static_cast<std::size_t>(cols)> line{};
  for (int row = 1; row <= rows; ++row) {
    int first = 0;
    int last = -1;
    for (int col = 1; col <= cols; ++col) {
      const CHAR_INFO wanted = char_info_of(screen_.cell(row, col), style_, startup_attributes_);
      line[static_cast<std::size_t>(col - 1)] = wanted;
      if (sent_valid_ && same(sent_[index_of(row, col)], wanted)) continue;
      if (last < 0) first = col - 1;
      last = col - 1;
    }
    if (last < 0) continue;
    const auto y = static_cast<SHORT>(origin_ + row - 1);
    SMALL_RECT region{static_cast<SHORT>(first), y, static_cast<SHORT>(last), y};
    WriteConsoleOutputW(output_, line.data() + first,
                        COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &region);
    std::copy(line.begin() + first, line.begin() + last + 1,
              sent_.begin() + static_cast<std::ptrdiff_t>(index_of(row, first + 1)));
  }
  sent_valid_ = true;
}

void ConsoleDisplay::place_cursor() {
  if (!screen_.cursor_visible()) {
    set_cursor_shown(false);
    return;
  }
  const COORD at{static_cast<SHORT>(screen_.cursor_col() - 1),
                 static_cast<SHORT>(origin_ + screen_.cursor_row() - 1)};
  if (at.X != cursor_at_.X || at.Y != cursor_at_.Y) {
    SetConsoleCursorPosition(output_, at);
    cursor_at_ = at;
  }
  set_cursor_shown(true);
}

void ConsoleDisplay::flush() {
  if (!begun_) return;
  if (!large_enough()) {
    // Shrunk during the run: the message over the first row, the wait, then
    // everything drawn again. A Ctrl+C stays recorded and ends the run.
    TerminalSize shown{-1, -1};
    int message_rows = 0;
    while (!large_enough() && !breaks_.pending()) {
      const TerminalSize now = size();
      if (now.rows != shown.rows || now.cols != shown.cols) {
        set_cursor_shown(false);
        message_rows = write_message(output_, origin_, too_small_lines(now), message_rows);
        shown = now;
      }
      // A wake for a break taken already must not turn this into a spin.
      if (WaitForSingleObject(breaks_.event(), size_poll_ms) == WAIT_OBJECT_0 && !breaks_.pending())
        ResetEvent(breaks_.event());
    }
    resized();
    return;
  }
  // Hidden before drawing, shown after it: the cursor never stands in a
  // cell being drawn.
  if (!screen_.cursor_visible()) set_cursor_shown(false);
  draw();
  place_cursor();
}

void ConsoleDisplay::resized() {
  if (!begun_) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (buffer_info(output_, info)) {
    if (origin_ + rows > info.dwSize.Y) take_rows(info, origin_);
    show_in_window();
  }
  sent_valid_ = false;
  cursor_at_ = COORD{-1, -1};
  if (!large_enough()) return;  // the next flush waits for it
  draw();
  place_cursor();
}

void ConsoleDisplay::finish() {
  if (!begun_) return;
  if (large_enough()) draw();
  begun_ = false;
  SetConsoleCursorInfo(output_, &startup_cursor_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!buffer_info(output_, info)) return;
  // Below the lowest row that shows anything, so that the next prompt
  // leaves the report standing; the buffer scrolls when it ends there.
  int row = origin_ + ScreenRenderer::first_free_row(screen_) - 1;
  if (row >= info.dwSize.Y) {
    take_rows(info, origin_ + 1);
    row = info.dwSize.Y - 1;
  }
  SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(row)});
}

}  // namespace vist::windows
