// The real binary on a terminal: a pseudo-terminal of 80x25 read back
// through a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "console/screen.h"
#include "golden/golden_screens.h"
#include "terminal/pty_terminal.h"
#include "terminal/screen_check.h"

namespace vist {
namespace {

using testing::expect_shown;
using testing::expected_screen;
using testing::PtyTerminal;

const std::string examples = std::string(VIST_SOURCE_DIR) + "/examples";
const std::string first_question = "ВВЕДИТЕ p(n), p(n+2) И KKK ";
const std::string second_question =
    "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) ";

// Palette indices of the terminal for the PC colours the report uses.
constexpr int light_green = 10, light_cyan = 14, yellow = 11, black = 0;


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
                                     "7 7\x1b" "1 9\r", examples));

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
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).rfind(message, 0) == 0; }))
      << term.row_text(1);
  EXPECT_EQ(term.row_text(2), "Ctrl+C.");
  EXPECT_EQ(term.scrollback().at(0), "earlier output");
  // Typed while the message is shown: kept for the answers, as any keys
  // typed ahead are.
  term.type("0.3 0.2 0\r1");
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 70); })) << term.row_text(1);
  EXPECT_EQ(term.row_text(1), first_question + "0.3 0.2 0");
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_TRUE(settings_equal(term.settings(), before));
}

TEST(VistOnATerminal, CtrlCEndsTheWaitForALargerTerminal) {
  PtyTerminal term(20, 80);
  const termios before = term.settings();
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).find("80x20") != std::string::npos; }));
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_TRUE(settings_equal(term.settings(), before));
  // The message stays, the cursor below it for the shell.
  EXPECT_EQ(term.row_text(1).rfind("vist needs a terminal of 80x25", 0), 0u);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 2);
  EXPECT_EQ(term.cursor_col(), 1);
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
  expect_shown(term, expected_screen("0.3 0.2 0\n1 9\n", examples));
}

// Every signal whose default action ends the process, sent while an answer
// is typed: the terminal as it was found (settings, cursor, autowrap,
// colours), then the end by that signal.
void expect_restored_after(int fatal) {
  const std::string name = std::to_string(fatal) + " " + strsignal(fatal);
  PtyTerminal term(25, 80);
  const termios before = term.settings();
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); })) << name;
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); })) << name;
  kill(term.pid(), fatal);
  ASSERT_TRUE(term.wait_exit()) << name;
  ASSERT_TRUE(WIFSIGNALED(term.wait_status())) << name << " " << term.wait_status();
  EXPECT_EQ(WTERMSIG(term.wait_status()), fatal) << name;
  EXPECT_TRUE(settings_equal(term.settings(), before)) << name;
  // The output ends with the modes given back.
  const std::string& out = term.output();
  EXPECT_NE(out.rfind("\x1b[0m"), std::string::npos) << name;
  EXPECT_GT(out.rfind("\x1b[?7h"), out.rfind("\x1b[?7l")) << name;
  EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[?25l")) << name;
  EXPECT_GT(out.rfind("\x1b[0m"), out.rfind("\x1b[0;")) << name;
  EXPECT_TRUE(term.cursor_visible()) << name;
  EXPECT_EQ(term.row_text(1), first_question + "0.3") << name;
  EXPECT_EQ(term.cursor_row(), 2) << name;
  term.write_as_program(std::string(85, 'x'));
  EXPECT_EQ(term.cell(2, 1).fg, -1) << name;
  EXPECT_EQ(term.cell(2, 1).bg, -1) << name;
  EXPECT_EQ(term.row_text(3), "xxxxx") << name;
}

TEST(VistOnATerminal, ASignalThatEndsTheProcessRestoresTheTerminalFirst) {
  for (int fatal : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                    SIGXCPU, SIGXFSZ, SIGPIPE, SIGSTKFLT, SIGIO, SIGPWR})
    expect_restored_after(fatal);
}

TEST(VistOnATerminal, ARealTimeSignalRestoresTheTerminalFirst) {
  for (int fatal = SIGRTMIN; fatal <= SIGRTMAX; ++fatal) expect_restored_after(fatal);
}

// The crash signals: the handler can trust nothing of the program, so it
// gives back only the settings and the modes; the process ends by the
// signal itself, as the system ends it.
TEST(VistOnATerminal, ACrashSignalRestoresTheTerminalFirst) {
  for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    expect_restored_after(crash);
}

// A terminal that takes no output (stopped by flow control, or by another
// program) must not keep a signal or a break waiting: the last words get a
// second, then the run ends. Also when the terminal cannot be opened by
// name and the screen goes out through standard output itself.
TEST(VistOnATerminal, ASignalOrABreakEndsARunWhoseOutputIsBlocked) {
  const struct {
    const char* what;
    bool by_name;
    bool by_break;
  } cases[] = {
      {"SIGTERM", true, false},
      {"Ctrl+C", true, true},
      {"SIGTERM, the terminal not openable by name", false, false},
      {"Ctrl+C, the terminal not openable by name", false, true},
  };
  for (const auto& c : cases) {
    PtyTerminal term(25, 80);
    const termios before = term.settings();
    if (!c.by_name) term.forbid_opening_by_name();
    start_vist(term);
    const bool started = term.wait_for([&] { return waits_at(term, 1, 28); });
    if (!started && term.exited() && WIFEXITED(term.wait_status()) &&
        WEXITSTATUS(term.wait_status()) == 126)
      GTEST_SKIP() << "cannot start a program that may not open its terminal by name";
    ASSERT_TRUE(started) << c.what;
    term.stop_output();
    term.type("0.3 0.2");
    // vist has taken a key and waits for the terminal to take its echo.
    // Typed bytes reach the terminal's input a moment after they are typed:
    // none there yet is no sign of a key taken.
    ASSERT_TRUE(term.wait_for([&] {
      const int unread = term.unread_input();
      return unread > 0 && unread < 7 && term.program_asleep();
    })) << c.what;
    if (c.by_break) term.type("\x03");
    else kill(term.pid(), SIGTERM);
    const bool ended = term.wait_exit_unread(2000);
    term.resume_output();
    ASSERT_TRUE(ended) << c.what << ": still running 2 s later";
    if (c.by_break) {
      ASSERT_TRUE(WIFEXITED(term.wait_status())) << c.what << " " << term.wait_status();
      EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0) << c.what;
    } else {
      ASSERT_TRUE(WIFSIGNALED(term.wait_status())) << c.what << " " << term.wait_status();
      EXPECT_EQ(WTERMSIG(term.wait_status()), SIGTERM) << c.what;
    }
    EXPECT_TRUE(settings_equal(term.settings(), before)) << c.what;
    term.settle(100);
    EXPECT_TRUE(term.cursor_visible()) << c.what;
  }
}

// Where the process reads the file at `path`: its offset, -1 while it
// does not have it open.
long read_offset(pid_t pid, const std::filesystem::path& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code failed;
  for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", failed)) {
    if (std::filesystem::read_symlink(fd.path(), failed) != path) continue;
    std::ifstream info(proc + "/fdinfo/" + fd.path().filename().string());
    std::string field;
    long offset = -1;
    while (info >> field)
      if (field == "pos:" && info >> offset) return offset;
  }
  return -1;
}

// A table file that another program keeps appending blanks to never ends,
// so its read never does: Ctrl+C ends it, as it would at the next text.
TEST(VistOnATerminal, CtrlCEndsTheReadOfATableThatNeverEnds) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vist_growing_" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  std::filesystem::copy_file(examples + "/3S3.DAT", dir / "3S3.DAT");
  const std::filesystem::path table = dir / "3S4.DAT";
  const int append = open(table.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(append, 0);
  const std::string blanks(1 << 20, ' ');
  long written = 0;
  // Always well ahead of the reader, so that it never meets the end.
  const auto keep_ahead = [&](long offset) {
    while (written < std::max(offset, 0L) + (32L << 20) && written < (1L << 30)) {
      if (write(append, blanks.data(), blanks.size()) <= 0) return;
      written += static_cast<long>(blanks.size());
    }
  };
  keep_ahead(0);

  PtyTerminal term(25, 80);
  term.start({VIST_BINARY, "--tables", dir.string()}, "/");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_for([&] {
    const long offset = read_offset(term.pid(), table);
    keep_ahead(offset);
    return offset > 128;
  })) << "the table is not being read";
  term.type("\x03");
  const auto sent = std::chrono::steady_clock::now();
  const bool ended = term.wait_for([&] {
    keep_ahead(read_offset(term.pid(), table));
    return term.exited();
  }, 1000);
  const auto took = std::chrono::steady_clock::now() - sent;
  close(append);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(ended) << "still reading 1 s after Ctrl+C";
  EXPECT_LT(took, std::chrono::seconds(1));
  ASSERT_TRUE(WIFEXITED(term.wait_status())) << term.wait_status();
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  term.settle(100);
  // A break: no error, the answers and the headings as they stood.
  EXPECT_EQ(term.row_text(1), first_question + "0.3 0.2 0");
  EXPECT_EQ(term.output().find("rror"), std::string::npos);
  EXPECT_TRUE(term.cursor_visible());
}

// The message fits the terminal, is not written again while the size
// stays, and leaves the scrollback alone.
TEST(VistOnATerminal, TheTooSmallMessageFitsAnyWidthAndIsWrittenOnce) {
  PtyTerminal term(10, 40);
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(2) == "is 40x10. Enlarge it or press Ctrl+C."; }))
      << term.row_text(1) << "|" << term.row_text(2);
  EXPECT_EQ(term.row_text(1), "vist needs a terminal of 80x25; this one");
  const std::size_t written = term.output().size();
  const std::size_t scrolled = term.scrollback().size();
  term.settle(700);  // the size is looked at every 250 ms
  EXPECT_EQ(term.output().size(), written);

  term.resize(25, 1);
  const std::string one_column = "needs80x25,is1x25";
  const auto column = [&] {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += term.row_text(row);
    return text;
  };
  ASSERT_TRUE(term.wait_for([&] { return column() == one_column; })) << column();
  term.settle(700);
  EXPECT_EQ(column(), one_column);
  EXPECT_LE(term.scrollback().size(), scrolled + 10);  // what the emulator reflowed, no more
  const std::size_t after_resize = term.scrollback().size();
  term.settle(300);
  EXPECT_EQ(term.scrollback().size(), after_resize);
  term.type("\x03");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
}

// Smaller than 80x25 in the middle of the dialogue: the message and a
// wait, the keys typed meanwhile kept; large enough again, everything is
// drawn anew from the screen.
TEST(VistOnATerminal, ShrinkingDuringTheDialogueAndGrowingAgainLosesNothing) {
  PtyTerminal term(25, 80);
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 31); }));
  term.resize(20, 60);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).find("60x20") != std::string::npos; }))
      << term.row_text(1);
  term.type(" 0.2 0\r1");
  term.settle(300);
  EXPECT_NE(term.row_text(1).find("60x20"), std::string::npos);  // nothing drawn meanwhile
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 70); })) << term.row_text(2);
  EXPECT_EQ(term.row_text(1), first_question + "0.3 0.2 0");
  term.type(" 9\r");
  ASSERT_TRUE(term.wait_exit());
  expect_shown(term, expected_screen("0.3 0.2 0\r1 9\r", examples));
}

// The run ends while the terminal is too small: the report is still shown
// in full before vist exits, once there is room for it.
TEST(VistOnATerminal, TheReportIsDrawnInFullAfterAShrinkAtTheEnd) {
  PtyTerminal term(25, 80);
  start_vist(term);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3 0.2 0\r1 9");
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 2, 72); }));
  term.resize(24, 80);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).find("80x24") != std::string::npos; }));
  term.type("\r");
  term.settle(300);
  EXPECT_FALSE(term.exited());
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  expect_shown(term, expected_screen("0.3 0.2 0\r1 9\r", examples));
}

// `vist > report.txt` with the keys on a terminal: the dialogue and the
// report on the terminal, the 25 lines in the file.
TEST(VistOnATerminal, WithStandardOutputRedirectedTheTerminalStillShowsTheRun) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vist_report_" + std::to_string(getpid()))).string();
  PtyTerminal term(25, 80);
  term.start({"/bin/sh", "-c", "exec \"$0\" > \"$1\"", VIST_BINARY, file}, examples);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); })) << term.row_text(1);
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  expect_shown(term, expected_screen("0.3 0.2 0\r1 9\r", examples));
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_EQ(text.str(), testing::golden("contract9_system1.txt"));
}

TEST(VistOnATerminal, NoColorShowsTheContractInBoldAndNothingInColour) {
  PtyTerminal term(25, 80);
  term.start({VIST_BINARY}, examples, {{"NO_COLOR", "1"}});
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.output().find("\x1b[0;9"), std::string::npos);  // no colour sent at all
  for (const auto& [row, col] : {std::pair{1, 1}, {4, 3}, {8, 4}, {8, 12}, {10, 4}, {22, 6}}) {
    EXPECT_EQ(term.cell(row, col).fg, -1) << row << "," << col;
    EXPECT_EQ(term.cell(row, col).bg, -1) << row << "," << col;
  }
  EXPECT_TRUE(term.cell(10, 4).bold);    // contract 9: label and figures
  EXPECT_TRUE(term.cell(17, 46).bold);
  EXPECT_FALSE(term.cell(8, 4).bold);    // contract 7
  EXPECT_FALSE(term.cell(8, 12).bold);
  EXPECT_FALSE(term.cell(1, 1).bold);    // the question
}

TEST(VistOnATerminal, TermDumbGetsTheReportAsTextAndAWord) {
  PtyTerminal term(25, 80);
  term.start({VIST_BINARY}, examples, {{"TERM", "dumb"}});
  ASSERT_TRUE(term.wait_for([&] { return term.output().find("vist: TERM=dumb") != std::string::npos; }));
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
  EXPECT_EQ(term.output().find('\x1b'), std::string::npos);
  const Screen screen = expected_screen("0.3 0.2 0\r1 9\r", examples);
  EXPECT_NE(term.output().find(screen.text_lines()[21]), std::string::npos);
}

// Keys typed after the last answer are the next program's. They came in
// raw, so Enter is still the CR the terminal sent (as a shell's line
// editor reads it).
TEST(VistOnATerminal, TypeAheadAfterTheLastAnswerIsLeftForTheShell) {
  PtyTerminal term(25, 80);
  term.start({"/bin/bash", "-c", "\"$0\"; IFS= read -r -d $'\r' line; echo \"next: $line\"",
              VIST_BINARY},
             examples);
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3 0.2 0\r1 9\recho next\r");
  ASSERT_TRUE(term.wait_exit()) << term.output();
  EXPECT_NE(term.output().find("next: echo next"), std::string::npos) << term.output();
  EXPECT_EQ(term.row_text(22).substr(0, 8), "     0.5");  // the report below it is whole
}

// A fault of the program: the terminal given back as at any end, then the
// words below the screen, and status 70.
TEST(VistOnATerminal, AnInternalErrorGivesTheTerminalBackFirst) {
  PtyTerminal term(25, 80);
  const termios before = term.settings();
  term.start({VIST_FAULTY_BINARY}, examples, {{"VIST_FAULT", "logic"}});
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 17); })) << term.row_text(1);
  EXPECT_FALSE(settings_equal(term.settings(), before));
  term.type("x");
  ASSERT_TRUE(term.wait_exit());
  ASSERT_TRUE(WIFEXITED(term.wait_status())) << term.wait_status();
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 70);
  EXPECT_TRUE(settings_equal(term.settings(), before));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.row_text(1), "a run that fails");
  EXPECT_EQ(term.row_text(2), "vist: internal error: a table row out of range");
  EXPECT_EQ(term.cell(2, 1).fg, -1);
}

// The words come after the terminal is given back, below the screen.
TEST(VistOnATerminal, ARunTimeErrorIsExplainedBelowTheScreen) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("vist_no_tables_" + std::to_string(getpid()));
  std::filesystem::create_directory(empty);
  PtyTerminal term(25, 80);
  term.start({VIST_BINARY}, empty.string());
  ASSERT_TRUE(term.wait_for([&] { return waits_at(term, 1, 28); }));
  term.type("0.3 0.2 0\r1 9\r");
  ASSERT_TRUE(term.wait_exit());
  std::filesystem::remove(empty);
  EXPECT_EQ(term.row_text(4), "Error 53  at pgm-ctr: 90");
  // The words wrap as the terminal wraps them, in its own colours.
  const std::string words =
      "vist: error 53 (file not found: " + empty.string() + "/3S4.DAT) at pgm-ctr: 90";
  std::string shown;
  for (int row = 5; shown.size() <= words.size() && row <= 25; ++row) {
    std::string line = term.row_text(row);
    shown += line.append(80 - std::min<std::size_t>(line.size(), 80), ' ');
  }
  EXPECT_EQ(shown.substr(0, words.size()), words);
  if (words.size() % 80 != 0) {
    EXPECT_EQ(shown[words.size()], ' ');  // nothing after it on its row
  }
  EXPECT_EQ(term.cell(5, 1).fg, -1);
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);
}

}  // namespace
}  // namespace vist
