// The real binary over pipes: keys in on standard input, the final screen
// out on standard output as 25 lines, compared with golden files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
  int status = -1;  // the exit status, or -1 when the binary did not exit
  std::string out;
  std::string err;
};

// Runs vist in `dir` with `input` as its whole standard input, and with
// VIST_TABLES set to `tables_variable` (unset when null).
Result run_vist(const std::string& input, const std::string& dir,
                const std::vector<std::string>& args = {}, const char* tables_variable = nullptr) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  // All the input is there before the program starts (it is far below a
  // pipe's capacity), so what it reads ahead does not depend on timing.
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (tables_variable != nullptr) setenv("VIST_TABLES", tables_variable, 1);
    else unsetenv("VIST_TABLES");
    std::vector<char*> argv{const_cast<char*>(VIST_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VIST_BINARY, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Result result;
  for (auto [fd, text] : {std::pair{out[0], &result.out}, std::pair{err[0], &result.err}}) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<std::size_t>(n));
    close(fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// A copy of the demo tables, kept with the golden screens made from them.
std::string tables() { return std::string(VIST_SOURCE_DIR) + "/tests/golden/tables"; }

std::string golden(const std::string& name) {
  std::ifstream file(std::string(VIST_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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
  } const cases[] = {
      {"0.3 0.2 0\n1 9\n", "contract9_system1.txt"},
      {"0.3,0.2,0.25\r\n2 10\r\n", "contract10_system2.txt"},
      // A rejected system asks again over itself; the longer earlier
      // answer stays visible beyond the new one.
      {"0.3 0.2 0\n4 7777777\n3 7\n", "retry_system3.txt"},
  };
  for (const auto& c : cases) {
    const Result r = run_vist(c.input, tables());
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

TEST(VistOverPipes, TheEndOfTheKeysEndsTheRunQuietly) {
  const std::string question = "ВВЕДИТЕ p(n), p(n+2) И KKK ";
  struct {
    const char* what;
    const char* input;
    std::string first_line;
  } const cases[] = {
      {"input ends inside the first answer", "0.3 0.2", question + "0.3 0.2"},
      {"nothing typed at all", "", "ВВЕДИТЕ p(n), p(n+2) И KKK"},
      // Read ahead at the first check, before the question is written.
      {"Ctrl+C typed ahead", "0.3 0.2 0\n\x03", ""},
  };
  for (const auto& c : cases) {
    const Result r = run_vist(c.input, tables());
    EXPECT_EQ(r.status, 0) << c.what;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 25u) << c.what;
    EXPECT_EQ(lines[0], c.first_line) << c.what;
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << c.what << " " << i;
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
  EXPECT_EQ(lines[3].rfind("Error 53  at pgm-ctr: ", 0), 0u) << lines[3];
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
