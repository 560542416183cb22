/*
 * Builds the screen a run should leave and compares a terminal with it. expected_screen() plays
 * the keys through run() inside the test process; expect_shown() turns each cell's character and
 * attribute into UTF-8 and palette indices and sets them against what the emulator holds.
 */
#include "terminal/screen_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/cp866.h"
#include "driver/program.h"
#include "os/posix/files.h"
#include "os/posix/stream_keys.h"

namespace vist::testing {

Screen expected_screen(const std::string& keys, const std::string& tables_folder) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Nothing reads the pipe yet, so the keys must fit its buffer; closing the write end then lets
  // the reader meet the end after the last key.
  EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(fds[1]);
  Screen screen;
  PipeKeys source(fds[0]);
  PosixFileOpener files(tables_folder);
  run(screen, source, files);
  close(fds[0]);
  return screen;
}

int terminal_colour(int pc) {
  // PC colours have blue in bit 0 and red in bit 2, the terminal the reverse: 14 gives 8 + 3 = 11.
  constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc < 8 ? ansi_of_pc[pc] : 8 + ansi_of_pc[pc - 8];
}

void expect_shown(const PtyTerminal& term, const Screen& screen, ShownRules rules) {
  int wrong = 0;
  for (int row = 1; row <= Screen::rows; ++row)
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell& want = screen.cell(row, col);
      const ShownCell got = term.cell(row, col);
      const std::string glyph = cp866::utf8_of(cp866::to_unicode(want.ch));
      // The foreground of a blank does not show, so it may be any.
      const bool fg_shows = glyph != " ";
      // Attribute 0x1e holds background 1, expected as 4, and foreground 14, expected as 11.
      const int bg = terminal_colour((want.attr >> 4) & 7);
      const bool same = got.text == glyph &&
                        (!fg_shows || got.fg == terminal_colour(want.attr & 15)) &&
                        (got.bg == bg || (rules.black_as_default && bg == 0 && got.bg == -1)) &&
                        (!rules.blink || got.blink == ((want.attr & 0x80) != 0));
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "row " << row << " col " << col << ": shows '" << got.text << "' fg "
                      << got.fg << " bg " << got.bg << ", wants '" << glyph << "' attr "
                      << int(want.attr);
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace vist::testing
