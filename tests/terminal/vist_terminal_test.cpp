// The real binary on a terminal: a pseudo-terminal of 80x25 read back
// through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "console/cp866.h"
#include "console/screen.h"
#include "driver/program.h"
#include "platform/posix/stream_keys.h"
#include "platform/posix/files.h"
#include "terminal/pty_terminal.h"

namespace vist {
namespace {

using testing::PtyTerminal;
using testing::ShownCell;

const std::string examples = std::string(VIST_SOURCE_DIR) + "/examples";
const std::string first_question = "ВВЕДИТЕ p(n), p(n+2) И KKK ";
const std::string second_question =
    "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) ";

// Palette indices of the terminal for the PC colours the report uses.
constexpr int light_green = 10, light_cyan = 14, yellow = 11, black = 0;

// The screen the program should leave for these keys, from the same run
// inside this process with the keys coming from a pipe.
class FilesIn : public FileOpener {
 public:
  explicit FilesIn(std::string dir) : dir_(std::move(dir)) {}
  std::unique_ptr<InputStream> open(const std::string& name) override {
    return files_.open(dir_ + "/" + name);
  }
 private:
  std::string dir_;
  PosixFileOpener files_;
};

Screen expected_screen(const std::string& keys) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(fds[1]);
  Screen screen;
  PipeKeys source(fds[0]);
  FilesIn files(examples);
  run(screen, source, files);
  close(fds[0]);
  return screen;
}

int terminal_colour(int pc) {
  constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc < 8 ? ansi_of_pc[pc] : 8 + ansi_of_pc[pc - 8];
}

// Cell by cell; the foreground of a blank does not show, so it may be any.
void expect_shown(const PtyTerminal& term, const Screen& screen) {
  int wrong = 0;
  for (int row = 1; row <= Screen::rows; ++row)
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell& want = screen.cell(row, col);
      const ShownCell got = term.cell(row, col);
      const std::string glyph = cp866::utf8_of(cp866::to_unicode(want.ch));
      const bool fg_shows = glyph != " ";
      const bool same = got.text == glyph &&
                        (!fg_shows || got.fg == terminal_colour(want.attr & 15)) &&
                        got.bg == terminal_colour((want.attr >> 4) & 7) &&
                        got.blink == ((want.attr & 0x80) != 0);
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "row " << row << " col " << col << ": shows '" << got.text << "' fg "
                      << got.fg << " bg " << got.bg << ", wants '" << glyph << "' attr "
                      << int(want.attr);
    }
  EXPECT_EQ(wrong, 0);
}

bool settings_equal(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Starts vist after a line of earlier output, as from a shell.
void start_vist(PtyTerminal& term) {
  term.start({"/bin/sh", "-c", "echo 'earlier output'; exec \"$0\"", VIST_BINARY}, examples);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool waits_at(const PtyTerminal& term, int row, int col) {
  return term.cursor_visible() && term.cursor_row() == row && term.cursor_col() == col;
}

TEST(VistOnATerminal, ADialogueWithEditingEndsInTheReport) {
  PtyTerminal term(25, 80);
  const termios before = term.settings();
  start_vist(term);

  // The first question, the cursor shown where the answer begins.
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); })) << term.row_text(1);
  EXPECT_EQ(term.row_text(1), "ВВЕДИТЕ p(n), p(n+2) И KKK");
  EXPECT_EQ(term.scrollback().at(0), "earlier output");
  EXPECT_TRUE(term.row_text(2).empty());
  EXPECT_FALSE(settings_equal(term.settings(), before));  // raw while the run goes on

  term.type("0.35");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 32); }));
  EXPECT_EQ(term.cell(1, 28).fg, light_cyan);
  term.type("\x1b[D");  // Left erases
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  // Function keys, Delete, Tab and a Cyrillic letter do nothing.
  term.type("\x1bOP\x1b[15~\x1b[3~\t\xd0\xb4\x1b[1;5C");
  term.type(" 0.2 0x");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 38); }));
  EXPECT_EQ(term.row_text(1), first_question + "0.3 0.2 0x");
  term.type("\x7f");  // Backspace
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 37); }));
  term.type("\r");

  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 69); }));
  EXPECT_EQ(term.row_text(2), second_question.substr(0, second_question.size() - 1));
  term.type("7 7");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 72); }));
  term.type("\x1b");  // a lone Esc erases the whole answer
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 69); }));
  EXPECT_EQ(term.row_text(2), second_question.substr(0, second_question.size() - 1));
  term.type("1 9\r");
  ASSERT_TRUE(term.wait_exit());

  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  // The same keys from a pipe give the screen to expect: the
  // erased cells are blanks in the answer's colour. (A pipe's Tab is a
  // blank, so it is left out there.)
  expect_shown(term, expected_screen("0.35\x1b[D\x1bOP\x1b[15~\x1b[3~\xd0\xb4\x1b[1;5C 0.2 0x\x7f\r"
                                     "7 7\x1b" "1 9\r"));

  // The colours the report is read by.
  EXPECT_EQ(term.cell(1, 1).fg, yellow);          // questions
  EXPECT_EQ(term.cell(2, 69).fg, light_cyan);     // answers
  EXPECT_EQ(term.cell(4, 3).fg, light_green);     // headings
  EXPECT_EQ(term.cell(8, 4).fg, light_green);     // the label of contract 7
  EXPECT_EQ(term.cell(8, 12).fg, yellow);         // its figures
  EXPECT_EQ(term.cell(10, 4).fg, light_cyan);     // contract 9: label and figures
  EXPECT_EQ(term.cell(10, 12).fg, light_cyan);
  EXPECT_EQ(term.cell(17, 46).fg, light_cyan);
  EXPECT_EQ(term.cell(22, 6).fg, light_cyan);     // the contract lines
  EXPECT_EQ(term.cell(23, 40).fg, light_cyan);
  EXPECT_EQ(term.cell(25, 80).bg, black);

  // Drawn on the primary screen, always with the cursor hidden; the cursor
  // is left shown below the report, the terminal's modes as they were.
  EXPECT_FALSE(term.alternate_screen_used());
  EXPECT_EQ(term.output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(term.cells_drawn_with_cursor_shown(3, 25), 0);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 24);
  EXPECT_EQ(term.cursor_col(), 1);
  EXPECT_TRUE(settings_equal(term.settings(), before));

  // What the shell writes next: default colours, and long lines wrap.
  term.write_as_program(std::string(85, 'x'));
  EXPECT_EQ(term.cell(24, 1).fg, -1);
  EXPECT_EQ(term.cell(24, 1).bg, -1);
  EXPECT_EQ(term.row_text(25), "xxxxx");
  EXPECT_EQ(term.row_text(22).substr(0, 8), "     0.5");  // the report stays
}

TEST(VistOnATerminal, CtrlCWhileWaitingForTheFirstAnswerEndsQuietly) {
  PtyTerminal term(25, 80);
  const termios before = term.settings();
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status())) << term.wait_status();
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_EQ(term.row_text(1), first_question + "0.3");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(term.row_text(row), "") << row;
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 2);
  EXPECT_TRUE(settings_equal(term.settings(), before));
}

TEST(VistOnATerminal, ASmallTerminalWaitsUntilItIsLargeEnough) {
  PtyTerminal term(24, 70);
  const termios before = term.settings();
  start_vist(term);
  const std::string message = "vist needs a terminal of 80x25; this one is 70x24.";
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(2).rfind(message, 0) == 0; }))
      << term.row_text(2);
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); })) << term.row_text(1);
  EXPECT_EQ(term.row_text(1), "ВВЕДИТЕ p(n), p(n+2) И KKK");
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_TRUE(settings_equal(term.settings(), before));
}

TEST(VistOnATerminal, CtrlCEndsTheWaitForALargerTerminal) {
  PtyTerminal term(20, 80);
  const termios before = term.settings();
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(2).find("80x20") != std::string::npos; }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_TRUE(settings_equal(term.settings(), before));
}

TEST(VistOnATerminal, AResizeRedrawsEverything) {
  PtyTerminal term(25, 80);
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  const auto redraws = [&] { return count_of(term.output(), "\x1b[H\x1b[J"); };
  const std::size_t before = redraws();
  term.resize(30, 100);
  ASSERT_TRUE(term.wait_for([&] { return redraws() > before; }));
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  // The screen's blanks black, the cells past it in the terminal's colours.
  EXPECT_EQ(term.cell(25, 80).bg, black);
  EXPECT_EQ(term.cell(1, 81).bg, -1);
  EXPECT_EQ(term.cell(26, 1).bg, -1);
  // Whatever the terminal made of its content on resizing is drawn over.
  term.write_as_program("\x1b[H\x1b[2Jgarbage");
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1) == first_question + "0.3"; }))
      << term.row_text(1);
  EXPECT_EQ(term.cell(1, 30).fg, light_cyan);
  EXPECT_EQ(term.cell(1, 1).fg, yellow);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
}

TEST(VistOnATerminal, CtrlZSuspendsWithTheTerminalRestoredAndRedrawsOnResume) {
  PtyTerminal term(25, 80);
  // A shell with job control: it reports the terminal's settings while
  // vist is stopped, then brings it back to the foreground.
  term.start({"/bin/bash", "-m", "-c",
              "\"$0\"; echo; echo \"stopped: $(stty -a | grep -o -e ' -icanon' -e ' icanon')\"; fg",
              VIST_BINARY},
             examples);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  term.type("\x1a");
  ASSERT_TRUE(term.wait_for([&] { return term.output().find("stopped: ") != std::string::npos; }));
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  EXPECT_NE(term.output().find("stopped:  icanon"), std::string::npos) << term.output();
  // Drawn again over what the shell wrote, and typing goes on.
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(3).empty() && term.row_text(4).empty(); }));
  EXPECT_EQ(term.row_text(1), first_question + "0.3");
  term.type(" 0.2");
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1) == first_question + "0.3 0.2"; }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
}

TEST(VistOnATerminal, KeysTypedBeforeTheStartAreTheAnswers) {
  PtyTerminal term(25, 80);
  term.type("0.3 0.2 0\r1 9\r");
  start_vist(term);
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  expect_shown(term, expected_screen("0.3 0.2 0\n1 9\n"));
}

TEST(VistOnATerminal, SigtermRestoresTheTerminalFirst) {
  PtyTerminal term(25, 80);
  const termios before = term.settings();
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  kill(term.pid(), SIGTERM);
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFSIGNALED(term.wait_status()));
  EXPECT_EQ(WTERMSIG(term.wait_status()), SIGTERM);
  EXPECT_TRUE(settings_equal(term.settings(), before));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.row_text(1), "ВВЕДИТЕ p(n), p(n+2) И KKK");
}

}  // namespace
}  // namespace vist
