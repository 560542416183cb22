// vist.exe in a Windows console: wine runs it in an 80x25 pseudo-terminal,
// into which it renders the console, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "golden/golden_screens.h"
#include "terminal/pty_terminal.h"
#include "terminal/screen_check.h"

namespace vist {
namespace {

using testing::expect_shown;
using testing::expected_screen;
using testing::PtyTerminal;
// Wine draws the console's black background in the terminal's own, and a
// console has no blink.
constexpr testing::ShownRules kConsoleRules{false, true};

const std::string examples = std::string(VIST_SOURCE_DIR) + "/examples";
const std::string first_question = "ВВЕДИТЕ p(n), p(n+2) И KKK";

// Palette indices of the terminal for the PC colours the report uses.
constexpr int light_green = 10, light_cyan = 14, yellow = 11;


// With shell words before the command (variables) and after it (redirections).
void start_vist(PtyTerminal& term, const std::string& redirect = "",
                const std::string& variables = "") {
  term.start(
      {"/bin/sh", "-c", variables + " exec \"$0\" \"$1\"" + redirect, VIST_WINE, VIST_WINDOWS_EXE},
      examples);
}

bool waits_at(const PtyTerminal& term, int row, int col) {
  return term.cursor_visible() && term.cursor_row() == row && term.cursor_col() == col;
}

// Wine's console takes the terminal (no echo, no line editing) a moment
// after the program has drawn; keys typed before that would be echoed by
// the terminal itself.
bool console_has_terminal(const PtyTerminal& term) {
  return (term.settings().c_lflag & (ECHO | ICANON)) == 0;
}

// Wine's first start in a fresh prefix takes a few seconds.
constexpr int start_ms = 30000;

// Started and waiting for the first answer.
void start_vist_and_wait(PtyTerminal& term) {
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }, start_ms)) << term.row_text(1);
  ASSERT_TRUE(term.wait_for([&] { return console_has_terminal(term); }));
}

TEST(VistInAConsole, ADialogueWithEditingEndsInTheReportInColour) {
  PtyTerminal term(25, 80);
  start_vist_and_wait(term);
  EXPECT_EQ(term.row_text(1), first_question);

  term.type("0.35");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 32); }));
  EXPECT_EQ(term.cell(1, 28).fg, light_cyan);
  term.type("\x1b[D");  // Left erases
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  // A function key, Delete, Tab and a Cyrillic letter do nothing.
  term.type("\x1bOP");
  term.type("\x1b[3~");
  term.type("\t\xd0\xb4 0.2 0x");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 38); })) << term.row_text(1);
  EXPECT_EQ(term.row_text(1), first_question + " 0.3 0.2 0x");
  term.type("\x7f");  // Backspace
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 37); }));
  term.type("\r");

  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 69); }))
      << term.row_text(1) << "|" << term.row_text(2) << "|" << term.cursor_row() << ","
      << term.cursor_col() << " " << term.cursor_visible();
  term.type("7 7");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 72); }));
  term.type("\x1b");  // a lone Esc erases the whole answer
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 69); }));
  term.type("1 9\r");
  ASSERT_TRUE(term.wait_exit(10000));
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);

  expect_shown(term, expected_screen("0.35\x1b[D 0.2 0x\x7f\r7 7\x1b"
                                     "1 9\r", examples), kConsoleRules);
  EXPECT_EQ(term.cell(1, 1).fg, yellow);        // questions
  EXPECT_EQ(term.cell(2, 69).fg, light_cyan);   // answers
  EXPECT_EQ(term.cell(4, 3).fg, light_green);   // headings
  EXPECT_EQ(term.cell(10, 12).fg, light_cyan);  // the chosen contract
  // Never the alternate screen; the cursor shown again below the report.
  EXPECT_FALSE(term.alternate_screen_used());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 24);
  EXPECT_EQ(term.cursor_col(), 1);
}

TEST(VistInAConsole, CtrlCWhileWaitingForTheFirstAnswerEndsQuietly) {
  PtyTerminal term(25, 80);
  start_vist_and_wait(term);
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit(10000));
  ASSERT_TRUE(WIFEXITED(term.wait_status())) << term.wait_status();
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_EQ(term.row_text(1), first_question + " 0.3");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(term.row_text(row), "") << row;
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 2);
}

TEST(VistInAConsole, WithTheOutputRedirectedTheDialogueIsInTheConsole) {
  const std::filesystem::path report =
      std::filesystem::temp_directory_path() / ("vist_wine_report_" + std::to_string(getpid()));
  PtyTerminal term(25, 80);
  start_vist(term, " > '" + report.string() + "'");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }, start_ms)) << term.row_text(1);
  ASSERT_TRUE(term.wait_for([&] { return console_has_terminal(term); }));
  term.type("0.3 0.2 0\r");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 69); }));
  term.type("1 9\r");
  ASSERT_TRUE(term.wait_exit(10000));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_EQ(term.row_text(22).substr(0, 8), "     0.5");  // the report in the console
  std::ifstream file(report, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  file.close();
  std::filesystem::remove(report);
  EXPECT_EQ(text.str(), testing::golden("contract9_system1.txt"));
}

TEST(VistInAConsole, ASmallWindowGetsTheMessageAndCtrlCEndsTheWait) {
  PtyTerminal term(24, 70);
  start_vist(term);
  const std::string message = "vist needs a terminal of 80x25; this one is 70x24.";
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).rfind(message, 0) == 0; }, start_ms))
      << term.row_text(1);
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit(10000));
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
}

// The rows shown, as the text of the golden screen `name`.
void expect_rows_of(const PtyTerminal& term, const std::string& name) {
  const std::vector<std::string> lines = testing::lines_of(testing::golden(name));
  ASSERT_EQ(lines.size(), 25u);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(term.row_text(row), lines[static_cast<std::size_t>(row - 1)]) << row;
}

TEST(VistInAConsole, WithoutColourTheAnswersAndTheContractStandOut) {
  PtyTerminal term(25, 80);
  start_vist(term, "", "NO_COLOR=1");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }, start_ms)) << term.row_text(1);
  ASSERT_TRUE(term.wait_for([&] { return console_has_terminal(term); }));
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_exit(10000));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  expect_rows_of(term, "contract9_system1.txt");
  // The console's own colours (wine shows them as the terminal's), the
  // answers and the chosen contract in the bright white of bold.
  const struct {
    const char* what;
    int row, col, fg;
  } cells[] = {
      {"a question", 1, 1, -1},
      {"a heading", 4, 3, -1},
      {"an ordinary figure", 12, 12, -1},
      {"an answer", 2, 69, 15},
      {"the contract", 10, 12, 15},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(term.cell(c.row, c.col).fg, c.fg) << c.what;
    EXPECT_EQ(term.cell(c.row, c.col).bg, -1) << c.what;
  }
}

// A host path as wine's programs see it.
std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

TEST(VistInAConsole, KeysTypedWhileTheWindowIsTooSmallAreKept) {
  const std::filesystem::path cue =
      std::filesystem::temp_directory_path() / ("vist_wine_grow_" + std::to_string(getpid()));
  std::filesystem::remove(cue);
  PtyTerminal term(24, 70);
  term.start(
      {VIST_WINE, VIST_GROW_WINDOW_EXE, windows_path(cue.string()), windows_path(VIST_WINDOWS_EXE)},
      examples);
  const std::string message = "vist needs a terminal of 80x25; this one is 70x24.";
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).rfind(message, 0) == 0; }, start_ms))
      << term.row_text(1);
  // The keys typed while the window is too small, then the window enlarged.
  term.resize(25, 80);
  const std::filesystem::path keys = cue.string() + ".keys";
  std::ofstream(keys, std::ios::binary) << "0.3 0.2 0\r1 9\r";
  std::filesystem::rename(keys, cue);
  const bool ended = term.wait_exit(10000);
  std::filesystem::remove(cue);
  ASSERT_TRUE(ended) << term.row_text(1) << "|" << term.row_text(2);
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  expect_rows_of(term, "contract9_system1.txt");
}

}  // namespace
}  // namespace vist
