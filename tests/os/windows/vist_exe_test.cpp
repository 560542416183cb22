// vist.exe over pipes, started with CreateProcessW: keys in on standard
// input, the final screen out on standard output as 25 lines, compared with
// the golden files the Linux binary is held to.
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden/golden_screens.h"
#include "os/windows/utf16.h"

namespace vist::windows {
namespace {

using vist::testing::golden;
using vist::testing::lines_of;

// A path of the build (a host path when wine runs the tests) as Windows
// sees it.
std::wstring windows_path(const std::string& path) {
  // "/src/vist" comes out as "Z:\src\vist"; a path that does not begin with a slash keeps its
  // start and only has its slashes turned.
  std::string p = path;
  if (!p.empty() && p.front() == '/') p = "Z:" + p;  // wine's drive for the host's root
  std::replace(p.begin(), p.end(), '/', '\\');
  return widen(p);
}

struct Result {
  // Stays at this value when CreateProcessW fails, so such a run cannot pass for exit status 0, 1
  // or 2.
  DWORD status = 0xffffffff;
  std::string out;
  std::string err;
};

// Owns both ends of one pipe. The close methods null the handle they close, so an end can be
// closed early, as the runs below must do, and the destructor then closes just what is left, also
// on an early return.
class Pipe {
 public:
  // The child's end is inheritable, ours is not.
  explicit Pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    CreatePipe(&read_, &write_, &inherit, 1 << 20);
    // CreatePipe makes both ends inheritable; this takes it back for the end the test keeps. For
    // standard input that is the write end: if the child held a copy, its input would never end.
    SetHandleInformation(child_reads ? write_ : read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  HANDLE read_end() const { return read_; }
  HANDLE write_end() const { return write_; }
  void close_read() {
    if (read_ != nullptr) CloseHandle(read_);
    read_ = nullptr;
  }
  void close_write() {
    if (write_ != nullptr) CloseHandle(write_);
    write_ = nullptr;
  }
  // Call close_write first: the read ends only when no write handle is left open, neither here nor
  // in the child.
  std::string read_all() {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
      text.append(buffer, got);
    return text;
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// Runs vist.exe in `dir` with `input` as its whole standard input.
Result run_vist(const std::string& input, const std::string& dir, const std::wstring& args = L"") {
  Pipe in(true), out(false), err(false);
  DWORD written = 0;
  // All the keys are in the pipe before vist.exe starts, so what it finds there does not depend on
  // timing. The input must therefore fit in the pipe's 1 << 20 bytes.
  WriteFile(in.write_end(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  in.close_write();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read_end();
  startup.hStdOutput = out.write_end();
  startup.hStdError = err.write_end();
  const std::wstring exe = windows_path(VIST_BINARY);
  // CreateProcessW may change this buffer, so it is neither const nor shared with `exe`. Arguments
  // go in unquoted; a caller whose path may hold blanks adds the quotes.
  std::wstring command = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  const std::wstring cwd = windows_path(dir);
  PROCESS_INFORMATION process{};
  Result result;
  // The TRUE lets the child inherit the handles named in `startup`; without it the redirection
  // would have nothing to work with.
  if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(),
                     &startup, &process) == 0) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return result;
  }
  // The child has its own copies by now. Keeping the write ends open here would leave read_all
  // waiting after the child is gone.
  in.close_read();
  out.close_write();
  err.close_write();
  // Reading comes before waiting, since a child blocked on a full pipe would not exit within the
  // 30 seconds.
  result.out = out.read_all();
  result.err = err.read_all();
  WaitForSingleObject(process.hProcess, 30000);
  GetExitCodeProcess(process.hProcess, &result.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

std::string tables() { return vist::testing::golden_tables(); }

// A path as a JSON string holds it: its backslashes doubled.
std::string json_escaped(const std::string& path) {
  // "Z:\no\such" becomes "Z:\\no\\such". Other characters pass unchanged, which is enough for
  // these paths, as Windows allows no quotes or control characters in file names.
  std::string escaped;
  for (const char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return escaped;
}


TEST(VistExeOverPipes, WholeRunsMatchTheLinuxGoldenScreens) {
  struct {
    const char* input;
    const char* golden;
    // Cases that leave this out run on the "tables" folder; just the awkward one names another.
    const char* tables = "tables";
  } const cases[] = {
      {"0.3 0.2 0\n1 9\n", "contract9_system1.txt"},
      {"0.3,0.2,0.25\r\n2 10\r\n", "contract10_system2.txt"},
      {"0.3 0.2 0\n4 7777777\n3 7\n", "retry_system3.txt"},
      {"0.12345, 21.7e-2 0\r\n3 8.0\r\n", "awkward_contract8.txt", "awkward"},
      // Binary-safe both ways: a Ctrl+Z byte is a key like any other (one
      // the editor ignores), not the end of a text file; the screen's line
      // ends stay LF.
      {"0.3 0.2 0\r\n\x1a"
       "1 9\r\n",
       "contract9_system1.txt"},
      // Editing keys, and a last answer without its line end.
      {"0.9\x7f"
       "3 0.2 0x\x08\n99\x1b"
       "1 88\x1b[D\x1bOD9",
       "contract9_system1.txt"},
  };
  for (const auto& c : cases) {
    // In the last case 0x7f takes back the 9 of "0.9" and a 3 follows, giving 0.3; Esc drops the
    // "99"; and "1 88", two Lefts and a 9 must end on the same screen as a plain "1 9".
    const Result r = run_vist(c.input, vist::testing::golden_tables(c.tables));
    EXPECT_EQ(r.status, 0u) << c.golden;
    EXPECT_EQ(r.out, golden(c.golden)) << c.golden;
    EXPECT_EQ(r.err, "") << c.golden;
  }
}

// Byte 3 ends the run at its place among the keys: answers before it stay on the screen, what
// follows is not shown, and the status is still 0. In the last case "1\x03 9" leaves just the 1
// behind the second question.
TEST(VistExeOverPipes, ABreakByteIsAKeyInItsPlace) {
  const std::string first = "ВВЕДИТЕ p(n), p(n+2) И KKK";
  const std::string second = "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1)";
  struct {
    const char* what;
    const char* input;
    std::string first_line, second_line;
  } const cases[] = {
      {"nothing typed at all", "", first, ""},
      {"Ctrl+C after the first answer",
       "0.3 0.2 0\n\x03"
       "1 9\n",
       first + " 0.3 0.2 0", second},
      {"Ctrl+C inside an answer", "0.3 0.2 0\n1\x03 9\n", first + " 0.3 0.2 0", second + " 1"},
  };
  for (const auto& c : cases) {
    const Result r = run_vist(c.input, tables());
    EXPECT_EQ(r.status, 0u) << c.what;
    const std::vector<std::string> lines = lines_of(r.out);
    // ASSERT leaves the test here, so the indexing below cannot run past a short output.
    ASSERT_EQ(lines.size(), 25u) << c.what;
    EXPECT_EQ(lines[0], c.first_line) << c.what;
    EXPECT_EQ(lines[1], c.second_line) << c.what;
    // Past the two question rows the screen has to be blank, which shows that no report was begun.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << c.what << " " << i;
  }
}

TEST(VistExeOverPipes, AMissingTableFileIsShownAndExplainedWithItsFolder) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() /
                                      ("vist_empty_" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directory(empty);
  const struct {
    const char* what;
    std::wstring args;
    // `explanation` leaves its parenthesis open on purpose: the path and the closing parenthesis
    // are added when the expected message is put together.
    std::string explanation, path;
  } cases[] = {
      {"the current folder", L"", "error 53 (file not found", empty.string() + "\\3S4.DAT"},
      {"a folder given relative", L"--tables .", "error 53 (file not found", ".\\3S4.DAT"},
      {"a folder that is not there", L"--tables Z:\\no\\such", "error 76 (path not found",
       "Z:\\no\\such\\3S4.DAT"},
  };
  for (const auto& c : cases) {
    const Result screen = run_vist("0.3 0.2 0\n1 9\n", empty.string(), c.args);
    // A table that cannot be opened is part of a finished run, shown on its screen, so the exit
    // status stays 0.
    EXPECT_EQ(screen.status, 0u) << c.what;
    const std::vector<std::string> lines = lines_of(screen.out);
    ASSERT_EQ(lines.size(), 25u) << c.what;
    // substr(6, 2) skips "error " and takes the two digits, so "error 53 (file not found" gives
    // "53" and the third case "76".
    EXPECT_TRUE(lines[3].starts_with("Error " + c.explanation.substr(6, 2) + "  at pgm-ctr: 90"))
        << lines[3];
    // For the second case this makes "vist: error 53 (file not found: .\3S4.DAT) at pgm-ctr: 90",
    // with the folder spelled as it was given.
    const std::string explained = "vist: " + c.explanation + ": " + c.path + ") at pgm-ctr: 90\n";
    if (c.args.empty()) {
      // No folder named: also how to name one, in cmd's words (the vist.exe
      // under test has no demo tables beside it to point to).
      EXPECT_TRUE(screen.err.starts_with(explained)) << screen.err;
      EXPECT_NE(screen.err.find("setx VIST_TABLES FOLDER"), std::string::npos) << screen.err;
      EXPECT_EQ(screen.err.find("demo tables"), std::string::npos) << screen.err;
    } else {
      // With a folder named, the message must be the whole of standard error; a hint after it
      // would fail here.
      EXPECT_EQ(screen.err, explained) << c.what;
    }
    // When c.args is empty only a blank follows --json, which adds no argument.
    const Result json = run_vist("0.3 0.2 0\n1 9\n", empty.string(), L"--json " + c.args);
    EXPECT_NE(json.out.find("\"path\": \"" + json_escaped(c.path) + "\""), std::string::npos)
        << c.what << "\n" << json.out;
  }
  // remove deletes a folder only when it is empty, so this also relies on the runs leaving no
  // files in it.
  std::filesystem::remove(empty);
}

TEST(VistExeOptions, HelpVersionAndABadOption) {
  // Windows' own help, also for its own way of asking.
  for (const wchar_t* option : {L"--help", L"/?"}) {
    const Result help = run_vist("", tables(), option);
    EXPECT_EQ(help.status, 0u);
    EXPECT_EQ(help.out.rfind("usage: vist", 0), 0u);
    EXPECT_NE(help.out.find("-h, --help, /?"), std::string::npos);
    EXPECT_EQ(help.out.find("printf"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }

  const Result version = run_vist("", tables(), L"--version");
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.out.rfind("vist ", 0), 0u);
  // One line feed in all: the version is a single line.
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);

  // Valid answers are sent along, so the empty standard output shows that the bad option stopped
  // the run before any report.
  const Result bad = run_vist("0.3 0.2 0\n1 9\n", tables(), L"--frobnicate");
  EXPECT_EQ(bad.status, 2u);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("vist: unrecognised option '--frobnicate'\n", 0), 0u) << bad.err;
}

TEST(VistExe, ItsVersionResourceNamesTheVersionTheMakersAndTheLicence) {
  const std::wstring exe = windows_path(VIST_BINARY);
  DWORD ignored = 0;
  // The size is 0 when the program carries no version resource; the vector is then empty and the
  // ASSERT ends the test before anything is read from it.
  std::vector<char> resource(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
  ASSERT_FALSE(resource.empty());
  ASSERT_NE(
      GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(resource.size()), resource.data()), 0);
  // Looks up one string of the resource and gives "" when it is absent, so a missing entry fails
  // its comparison. VerQueryValueW returns a pointer into `resource`, which must outlive the call;
  // narrow turns the text into a string of its own.
  const auto value = [&resource](const wchar_t* name) {
    void* text = nullptr;
    UINT length = 0;
    // The strings lie under a language and code page in hexadecimal: 0409 is US English and 04B0
    // is 1200, Unicode. A resource built under another pair would give "" for each name.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (VerQueryValueW(resource.data(), key.c_str(), &text, &length) == 0 || length == 0)
      return std::string();
    return narrow(static_cast<const wchar_t*>(text));
  };
  EXPECT_EQ(value(L"ProductVersion"), VIST_TEST_VERSION);
  EXPECT_EQ(value(L"CompanyName"), "the vist authors");
  EXPECT_EQ(value(L"LegalCopyright"), "Copyright (c) the vist authors; MIT License");
  EXPECT_EQ(value(L"OriginalFilename"), "vist.exe");
}

TEST(VistExeOptions, TablesFromAFolderAndEveryFigureAsJson) {
  // The runs start in an empty folder, so the tables can come only from the one named by --tables.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() /
                                      ("vist_elsewhere_" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directory(empty);
  const std::wstring folder = std::filesystem::path(tables()).wstring();
  const Result screen = run_vist("0.3 0.2 0\n1 9\n", empty.string(), L"--tables \"" + folder + L"\"");
  const Result json =
      run_vist("0.3 0.2 0\n1 9\n", empty.string(), L"--json --tables \"" + folder + L"\"");
  std::filesystem::remove(empty);
  EXPECT_EQ(screen.status, 0u);
  EXPECT_EQ(screen.out, golden("contract9_system1.txt"));
  EXPECT_EQ(json.status, 0u);
  // The failure message is cut to 80 characters, as the whole JSON would bury it.
  EXPECT_EQ(json.out.rfind("{\n", 0), 0u) << json.out.substr(0, 80);
  EXPECT_NE(json.out.find("\"how\": \"normal\""), std::string::npos);
  // `value` carries the figure with the digits of a single, and `shown` the screen's text for it:
  // 0.6727059 appears as " 0.6727", four decimals with a leading blank.
  EXPECT_NE(json.out.find("\"k_whist\": {\"value\": 0.6727059, \"shown\": \" 0.6727\"}"),
            std::string::npos);
}

TEST(VistExeOptions, AnOutputThatCannotBeWrittenIsStatusOne) {
  // Standard output a file opened for reading only: every write fails.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vist_ro_" + std::to_string(GetCurrentProcessId()));
  // Creates the empty file, since OPEN_EXISTING below fails without one.
  std::ofstream(file) << "";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_only =
      CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
  ASSERT_NE(read_only, INVALID_HANDLE_VALUE);
  // run_vist always gives the child a pipe as standard output, so this test sets up the start by
  // itself and has pipes for just the keys and the messages.
  Pipe in(true), err(false);
  const std::string keys = "0.3 0.2 0\n1 9\n";
  DWORD written = 0;
  WriteFile(in.write_end(), keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
  in.close_write();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read_end();
  startup.hStdOutput = read_only;
  startup.hStdError = err.write_end();
  const std::wstring exe = windows_path(VIST_BINARY);
  std::wstring command = L"\"" + exe + L"\"";
  const std::wstring cwd = windows_path(tables());
  PROCESS_INFORMATION process{};
  ASSERT_NE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           cwd.c_str(), &startup, &process),
            0);
  in.close_read();
  err.close_write();
  CloseHandle(read_only);
  const std::string message = err.read_all();
  WaitForSingleObject(process.hProcess, 30000);
  // Starts at 0, which fails the check for 1 if no exit code is delivered.
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Has to wait for the child's exit: its inherited handle was opened without FILE_SHARE_DELETE,
  // and the file cannot be deleted while that is open.
  std::filesystem::remove(file);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(message.rfind("vist: cannot write the report: ", 0), 0u) << message;
}

}  // namespace
}  // namespace vist::windows
