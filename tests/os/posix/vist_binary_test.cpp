// The real binary over pipes: keys in on standard input, the final screen
// out on standard output as 25 lines, compared with golden files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "golden/golden_screens.h"
#include "os/posix/vist_binary.h"

namespace {

using vist::testing::golden;
using vist::testing::lines_of;

using vist::testing::Launch;
using vist::testing::read_all;
using vist::testing::Result;
using vist::testing::run_vist;
using vist::testing::spawn;
using vist::testing::take_status;

std::string tables() { return vist::testing::golden_tables(); }

// Runs vist in `dir` with `input` as its whole standard input, and with
// VIST_TABLES set to `tables_variable` (unset when null).
Result run_vist(const std::string& input, const std::string& dir,
                const std::vector<std::string>& args = {}, const char* tables_variable = nullptr) {
  Launch launch;
  launch.input = input;
  launch.dir = dir;
  launch.args = args;
  launch.tables_variable = tables_variable;
  return run_vist(launch);
}


TEST(VistOverPipes, TheReportIsExactlyTwentyFiveLines) {
  const Result r = run_vist("0.3 0.2 0\n1 9\n", tables());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.err, "");
}

TEST(VistOverPipes, WholeRunsMatchTheirGoldenScreens) {
  struct {
    const char* input;
    const char* golden;
    const char* tables = "tables";
  } const cases[] = {
      {"0.3 0.2 0\n1 9\n", "contract9_system1.txt"},
      {"0.3,0.2,0.25\r\n2 10\r\n", "contract10_system2.txt"},
      // A rejected system asks again over itself; the longer earlier
      // answer stays visible beyond the new one.
      {"0.3 0.2 0\n4 7777777\n3 7\n", "retry_system3.txt"},
      // Figures that depend on every rounding, overflowing fields.
      {"0.12345, 21.7e-2 0\n3 8.0\n", "awkward_contract8.txt", "awkward"},
  };
  for (const auto& c : cases) {
    const Result r = run_vist(c.input, vist::testing::golden_tables(c.tables));
    EXPECT_EQ(r.status, 0) << c.golden;
    EXPECT_EQ(r.out, golden(c.golden)) << c.golden;
  }
}

TEST(VistOverPipes, EditingKeysOfAPipe) {
  // Backspace (127 and 8), Left in both forms, Esc, a function key and a
  // stray control byte, ending in the same answers as the plain run.
  const Result r = run_vist(
      "0.9\x7f" "3 0.2 0x\x08\n"
      "99\x1b" "1 88\x1b[D\x1bOD9\x1b[15~\x01\r\n",
      tables());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, golden("contract9_system1.txt"));
}

TEST(VistOverPipes, TheEndOfTheKeysOrABreakEndsTheRunQuietly) {
  const std::string first = "ВВЕДИТЕ p(n), p(n+2) И KKK";
  const std::string second = "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1)";
  struct {
    const char* what;
    std::string input;
    std::string first_line, second_line;
  } const cases[] = {
      {"nothing typed at all", "", first, ""},
      {"input ends after the first answer", "0.3 0.2 0\n", first + " 0.3 0.2 0", second},
      // The last line needs no line end: it is answered, then the keys run
      // out at the next question.
      {"an unterminated first answer", "0.3 0.2", first + " 0.3 0.2", second},
      // A break byte is a key in its place: the keys before it are typed.
      {"Ctrl+C after the first answer", "0.3 0.2 0\n\x03" "1 9\n", first + " 0.3 0.2 0", second},
      {"Ctrl+C inside an answer", "0.3 0.2 0\n1\x03 9\n", first + " 0.3 0.2 0", second + " 1"},
  };
  for (const auto& c : cases) {
    const Result r = run_vist(c.input, tables());
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 25u) << c.what;
    EXPECT_EQ(lines[0], c.first_line) << c.what;
    EXPECT_EQ(lines[1], c.second_line) << c.what;
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << c.what << " " << i;
  }
}

// A break after the last answer is never reached: the run is complete.
TEST(VistOverPipes, TheLastAnswerNeedsNoLineEndAndLaterBytesAreNotRead) {
  for (const char* input : {"0.3 0.2 0\n1 9", "0.3\t0.2\t0\n1\t9\n\x03", "0.3 0.2 0\n1 9\n\x03x"}) {
    const Result r = run_vist(input, tables());
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_EQ(r.out, golden("contract9_system1.txt")) << input;
  }
}

TEST(VistOverPipes, AMissingTableFileIsReportedOnTheRowBelowTheAnswers) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("vist_empty_" + std::to_string(getpid()));
  std::filesystem::create_directory(empty);
  const Result r = run_vist("0.3 0.2 0\n1 9\n", empty.string());
  std::filesystem::remove(empty);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Error 53  at pgm-ctr: 90");
  // The screen keeps its numbers; standard error has the words: the file,
  // the folder it was looked for in, and how to name another.
  EXPECT_TRUE(r.err.starts_with("vist: error 53 (file not found: " + empty.string() +
                                "/3S4.DAT) at pgm-ctr: 90\nvist: the table files are looked for in "
                                "the current folder"))
      << r.err;
}

// A vist that is installed says where the demo tables are, when it finds
// them beside itself as the install puts them; started from its build
// folder, or told where the tables are, it says nothing of them.
TEST(VistOverPipes, AFirstRunWithoutTablesSaysWhereTheDemoTablesAre) {
  if (std::ifstream(VIST_BINARY).get() == '#') GTEST_SKIP() << "vist runs under an emulator here";
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vist_installed_" + std::to_string(getpid()));
  const std::filesystem::path demo = root / "share/doc/vist/examples";
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(demo);
  std::filesystem::create_directories(root / "home");
  std::filesystem::copy_file(VIST_BINARY, root / "bin/vist");
  const std::string demo_line = "vist: demo tables are installed in " + demo.string() + "\n";
  const struct {
    const char* what;
    std::string binary;
    std::vector<std::string> args;
    bool hint, demo;
  } cases[] = {
      {"installed", (root / "bin/vist").string(), {}, true, true},
      {"in its build folder", VIST_BINARY, {}, true, false},
      {"given a folder", (root / "bin/vist").string(), {"--tables", (root / "home").string()}, false,
       false},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.input = "0.3 0.2 0\n1 9\n";
    launch.dir = (root / "home").string();
    launch.binary = c.binary;
    launch.args = c.args;
    const Result r = run_vist(launch);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(r.err.starts_with("vist: error 53 (file not found: " + (root / "home/3S4.DAT").string() +
                                  ") at pgm-ctr: 90\n"))
        << r.err;
    EXPECT_EQ(r.err.find("--tables DIR") != std::string::npos, c.hint) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.ends_with(demo_line), c.demo) << c.what << "\n" << r.err;
  }
  std::filesystem::remove_all(root);
}

// Names from outside are written so that they cannot drive the terminal
// standard error is shown on.
TEST(VistOverPipes, EscapeBytesOfAFolderOrArgumentAreWrittenAsText) {
  const char* folder = "tables\x1b[31mRED\x1b]0;title\x07";
  const Result named = run_vist("0.3 0.2 0\n1 9\n", tables(), {}, folder);
  EXPECT_EQ(named.err,
            "vist: error 76 (path not found: tables\\x1b[31mRED\\x1b]0;title\\x07/3S4.DAT) at "
            "pgm-ctr: 90\n");
  const Result argument = run_vist("", tables(), {"\x9b\xc2\x9b" "2J"});
  EXPECT_TRUE(argument.err.starts_with("vist: unexpected argument '\\x9b\\xc2\\x9b2J'\n"))
      << argument.err;
}

TEST(VistOverPipes, ATableFileThatEndsTooSoonIsNamedOnStandardError) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vist_short_" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  std::filesystem::copy(tables(), dir, std::filesystem::copy_options::recursive);
  std::ofstream(dir / "3R3.DAT", std::ios::binary | std::ios::trunc) << "1 2 3\r\n";
  const Result r = run_vist("0.3 0.2 0\n2 9\n", dir.string());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vist: error 62 (input past end of file: " + (dir / "3R3.DAT").string() +
                       ") at pgm-ctr: 130\n");
}

// The same bytes give the same screen whether they come in one write,
// from a file or in pieces: a break byte is a key in its place.
TEST(VistOverPipes, ABreakByteEndsTheRunInItsPlaceHoweverTheBytesArrive) {
  const std::string input = "0.3 0.2 0\n1\x03 9\n";
  const Result at_once = run_vist(input, tables());
  const std::vector<std::string> lines = lines_of(at_once.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[1], "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) 1");

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vist_keys_" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary) << input;
  Launch from_file;
  from_file.stdin_fd = open(file.c_str(), O_RDONLY);
  const Result file_result = run_vist(from_file);
  close(from_file.stdin_fd);
  std::filesystem::remove(file);
  EXPECT_EQ(file_result.out, at_once.out);

  // In pieces, with pauses between them, cut anywhere.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(pipe_fds[0]);
    for (const char* piece : {"0.3 0", ".2 0\n", "1", "\x03", " 9\n"}) {
      (void)!write(pipe_fds[1], piece, std::strlen(piece));
      usleep(30 * 1000);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  Launch in_pieces;
  in_pieces.stdin_fd = pipe_fds[0];
  const Result pieces_result = run_vist(in_pieces);
  close(pipe_fds[0]);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(pieces_result.out, at_once.out);
}

// Output is never lost: a full non-blocking pipe is waited for.
TEST(VistOverPipes, ANonBlockingStandardOutputGetsEveryByte) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  std::string filler;
  const std::string block(512, '.');
  while (write(out[1], block.data(), block.size()) > 0) filler += block;
  Launch launch;
  launch.input = "0.3 0.2 0\n1 9\n";
  launch.stdout_fd = out[1];
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  (void)!write(in[1], launch.input.data(), launch.input.size());
  close(in[1]);
  const pid_t child = spawn(launch, in[0], out[1], STDERR_FILENO);
  close(in[0]);
  close(out[1]);
  usleep(100 * 1000);  // a slow reader: the report meets a full pipe
  const std::string received = read_all(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Result result;
  take_status(status, result);
  EXPECT_EQ(result.status, 0);
  ASSERT_GE(received.size(), filler.size());
  EXPECT_EQ(received.substr(filler.size()), golden("contract9_system1.txt"));
}

// A write that fails is never success: a word on standard error and
// status 1. A reader that went away is not worth the word.
TEST(VistOverPipes, AFailedWriteIsSaidAndEndsWithStatusOne) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  struct {
    std::vector<std::string> args;
    int stdout_fd;
    const char* err;
  } const cases[] = {
      {{}, full, "vist: cannot write the report: No space left on device\n"},
      {{"--help"}, full, "vist: cannot write the help: No space left on device\n"},
      {{"--version"}, full, "vist: cannot write the version: No space left on device\n"},
      {{}, -2, "vist: cannot write the report: Bad file descriptor\n"},
      {{"--help"}, -2, "vist: cannot write the help: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.input = "0.3 0.2 0\n1 9\n";
    launch.args = c.args;
    launch.stdout_fd = c.stdout_fd;
    const Result r = run_vist(launch);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  close(full);

  for (bool ignored : {false, true}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    close(out[0]);
    Launch launch;
    launch.input = "0.3 0.2 0\n1 9\n";
    launch.stdout_fd = out[1];
    launch.ignore_sigpipe = ignored;
    const Result r = run_vist(launch);
    close(out[1]);
    if (ignored) EXPECT_EQ(r.status, 1);
    else EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, "") << ignored;
  }
}

// Whether the process has a handler for the signal.
bool catches(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal_number - 1) & 1) != 0;
  }
  return false;
}

// How many bytes the process has read so far.
long long bytes_read(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long count = 0;
  while (io >> field)
    if (field == "rchar:" && io >> count) return count;
  return 0;
}

// Keys that never run out do not keep a SIGTERM waiting.
TEST(VistOverPipes, SigtermEndsARunUnderAFloodOfKeys) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const pid_t flood = fork();
  if (flood == 0) {
    close(in[0]);
    const std::string keys(4096, '\n');
    for (;;)
      if (write(in[1], keys.data(), keys.size()) < 0) _exit(0);
  }
  close(in[1]);
  const int null = open("/dev/null", O_WRONLY);
  const pid_t child = spawn(Launch{}, in[0], null, null);
  close(in[0]);
  close(null);
  // The run under way, deep in the keys.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(catches(child, SIGTERM) && bytes_read(child) > 65536) &&
         std::chrono::steady_clock::now() < limit)
    usleep(1000);
  kill(child, SIGTERM);
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(10 * 1000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  kill(flood, SIGKILL);
  waitpid(flood, nullptr, 0);
  ASSERT_TRUE(ended) << "still running 5 s after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(VistOverPipes, TablesFromAnyFolder) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("vist_elsewhere_" + std::to_string(getpid()));
  std::filesystem::create_directory(empty);
  const std::string missing = (empty / "no-such-folder").string();
  const std::string demo = tables();
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* variable;
  } cases[] = {
      {"--tables DIR", {"--tables", demo}, nullptr},
      {"--tables=DIR", {"--tables=" + demo}, nullptr},
      {"VIST_TABLES", {}, demo.c_str()},
      {"the option wins", {"--tables", demo}, missing.c_str()},
  };
  for (const auto& c : cases) {
    const Result r = run_vist("0.3 0.2 0\n1 9\n", empty.string(), c.args, c.variable);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, golden("contract9_system1.txt")) << c.what;
  }
  // A missing folder is a path not found, at the open of the first table.
  for (const auto& [args, variable] : {std::pair{std::vector<std::string>{"--tables", missing}, ""},
                                       std::pair{std::vector<std::string>{}, missing.c_str()}}) {
    const Result r = run_vist("0.3 0.2 0\n1 9\n", tables(), args, variable);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[3], "Error 76  at pgm-ctr: 90");
  }
  std::filesystem::remove(empty);
}

TEST(VistOverPipes, JsonInsteadOfTheScreen) {
  const Result r = run_vist("0.3 0.2 0\n1 9\n", tables(), {"--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("{\n  \"version\": ")) << r.out;
  EXPECT_TRUE(r.out.ends_with("  \"end\": {\n    \"how\": \"normal\"\n  }\n}\n")) << r.out;
  EXPECT_EQ(r.out.find("ВВЕДИТЕ"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

// A fault of the program is never taken for a run that ended: its words
// on standard error, status 70, nothing on standard output. Memory running
// out is the system's own error 7, reported as any run-time error is.
TEST(VistOverPipes, AFaultOfTheProgramIsAnInternalError) {
  const struct {
    const char* fault;
    std::vector<std::string> args;
    int status;
    const char* err;
    const char* out_has;  // null: nothing on standard output
  } cases[] = {
      {"logic", {}, 70, "vist: internal error: a table row out of range\n", nullptr},
      {"logic", {"--json"}, 70, "vist: internal error: a table row out of range\n", nullptr},
      {"unknown", {}, 70, "vist: internal error: an exception of unknown type\n", nullptr},
      {"memory", {}, 0, "vist: error 7 (out of memory) at pgm-ctr: 0\n", "\nError 7  at pgm-ctr: 0\n"},
      {"memory", {"--json"}, 0, "vist: error 7 (out of memory) at pgm-ctr: 0\n", "\"number\": 7,"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.input = "x";
    launch.binary = VIST_FAULTY_BINARY;
    launch.args = c.args;
    launch.env = {{"VIST_FAULT", c.fault}};
    const Result r = run_vist(launch);
    EXPECT_EQ(r.status, c.status) << c.fault;
    EXPECT_EQ(r.err, c.err) << c.fault;
    if (c.out_has == nullptr) EXPECT_EQ(r.out, "") << c.fault;
    else EXPECT_NE(r.out.find(c.out_has), std::string::npos) << c.fault << "\n" << r.out;
  }
}

TEST(VistOptions, HelpVersionAndUsage) {
  for (const char* option : {"--help", "-h"}) {
    const Result help = run_vist("", tables(), {option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.out.rfind("usage: vist", 0), 0u) << option;
    EXPECT_EQ(help.err, "") << option;
  }

  const Result version = run_vist("", tables(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vist ", 0), 0u);
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);

  // A bad argument is named, with the usage and a hint; the run never starts.
  const struct {
    const char* argument;
    const char* problem;
  } bad_arguments[] = {
      {"-x", "vist: unrecognised option '-x'\n"},
      {"--frobnicate", "vist: unrecognised option '--frobnicate'\n"},
      {"3S4.DAT", "vist: unexpected argument '3S4.DAT'\n"},
  };
  for (const auto& c : bad_arguments) {
    const Result bad = run_vist("0.3 0.2 0\n1 9\n", tables(), {c.argument});
    EXPECT_EQ(bad.status, 2) << c.argument;
    EXPECT_EQ(bad.out, "") << c.argument;
    EXPECT_EQ(bad.err, std::string(c.problem) + "usage: vist [--json] [--tables DIR] [--help | --version]\n" +
                           "Try 'vist --help' for more information.\n")
        << c.argument;
  }
}

}  // namespace
