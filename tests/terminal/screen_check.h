// What the tests of a program on a terminal compare with: the screen the
// same keys give in process, and that screen cell by cell against what a
// pseudo-terminal shows.
#pragma once

#include <string>

#include "console/screen.h"
#include "terminal/pty_terminal.h"

namespace vist::testing {

// The screen the program should leave for `keys`: the same run inside this
// process, the keys from a pipe, the tables from `tables_folder`.
Screen expected_screen(const std::string& keys, const std::string& tables_folder);

// The terminal's palette index of a PC colour.
int terminal_colour(int pc);

struct ShownRules {
  // Whether blink must show as it is in the screen (a Windows console has
  // none: its bit 7 is a bright background).
  bool blink = true;
  // Whether black backgrounds may show as the terminal's default one.
  bool black_as_default = false;
};

// Cell by cell: text, foreground (where a glyph shows it) and background;
// the first few differences reported, a failure when there is any.
void expect_shown(const PtyTerminal& term, const Screen& screen, ShownRules rules = {});

}  // namespace vist::testing
