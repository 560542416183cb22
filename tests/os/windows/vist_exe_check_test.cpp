// vist.exe with table files and keys as Windows editors save them
// (Notepad's "UTF-8 with BOM" and "Unicode", PowerShell 5's UTF-16 files),
// and `vist.exe check`, started with CreateProcessW.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden/golden_screens.h"
#include "os/windows/utf16.h"
#include "support/saved_text.h"

namespace vist::windows {
namespace {

namespace fs = std::filesystem;
using vist::testing::SavedAs;

constexpr const char* table_names[] = {"3S4.DAT", "3S3.DAT", "3R4.DAT",
                                       "3R3.DAT", "3SN4.DAT", "3SN3.DAT"};

// Makes a path Windows can open from one of the build host: "/src/vist" becomes "Z:\src\vist". A
// relative path only has its slashes turned, and an empty one stays empty.
std::wstring windows_path(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p.front() == '/') p = "Z:" + p;  // wine's drive for the host's root
  std::replace(p.begin(), p.end(), '/', '\\');
  return widen(p);
}

// Binary mode keeps line ends and marks byte for byte. A file that cannot be opened comes back as
// empty text, so a wrong path shows up only in a later comparison.
std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  // The unnamed stream is closed at the end of this statement, so the bytes are on file before
  // vist.exe is started. Binary mode keeps "\n" from growing into "\r\n", which would spoil UTF-16
  // text.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Result {
  // A run that never started keeps this value, which equals neither 0 nor 1, so the status checks
  // fail.
  DWORD status = 0xffffffff;
  std::string out;
  std::string err;
};

// Everything a handle gives until its end.
std::string read_all(HANDLE handle) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // On a pipe ReadFile fails once the last write handle is closed and the bytes are used up. The
  // caller must close its own copy of the write end first, or this loop waits for ever.
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
    text.append(buffer, got);
  return text;
}

// vist.exe in `dir` with `args`; standard input `input` through a pipe, or,
// given `keys_file`, that file opened as standard input (cmd's `<`).
Result run_vist(const std::wstring& args, const std::string& dir, const std::string& input = "",
                const fs::path& keys_file = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr,
         err_read = nullptr, err_write = nullptr;
  CreatePipe(&in_read, &in_write, &inherit, 1 << 20);
  CreatePipe(&out_read, &out_write, &inherit, 1 << 20);
  CreatePipe(&err_read, &err_write, &inherit, 1 << 20);
  // The three ends kept here must not be inherited. A child holding a copy of in_write would keep
  // its own standard input open and never see its end.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  DWORD written = 0;
  // Nobody reads yet, so the input has to fit in the pipe: 1 << 20 asks for 1048576 bytes, and the
  // tests send a few dozen. Closing the write end afterwards marks the end of the input.
  WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in_write);
  HANDLE keys = in_read;
  if (!keys_file.empty()) {
    // Opened with the same inheritable attributes as the pipes, since the child can use the handle
    // only if it inherits it.
    keys = CreateFileW(keys_file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = keys;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  const std::wstring exe = windows_path(VIST_BINARY);
  // Not const, because CreateProcessW may write into the command line it is given. The quotes keep
  // a program path with blanks in one piece; `args` is added as it stands, so callers quote their
  // own paths.
  std::wstring command = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  const std::wstring cwd = windows_path(dir);
  PROCESS_INFORMATION process{};
  Result result;
  const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, cwd.c_str(), &startup, &process);
  CloseHandle(in_read);
  // Without a keys file `keys` is in_read itself, already closed on the line before.
  if (keys != in_read) CloseHandle(keys);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (started == 0) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
  } else {
    // Output is read to its end before the wait, because a child stuck on a full pipe would never
    // exit.
    result.out = read_all(out_read);
    result.err = read_all(err_read);
    // A child still running after 30 seconds yields 259 (STILL_ACTIVE) as its status, which no
    // test expects.
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out_read);
  CloseHandle(err_read);
  return result;
}

// A folder of its own under the temporary folder, removed at the end.
class Folder {
 public:
  // The process id keeps test processes running side by side out of each other's folder, and
  // remove_all clears what an earlier process with the same id left.
  explicit Folder(const std::string& name)
      : path_(fs::temp_directory_path() / (name + "_" + std::to_string(GetCurrentProcessId()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  // A copy would delete the folder while the other object still uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }
  std::string string() const { return path_.string(); }

  void add_golden_tables(SavedAs as) const {
    for (const char* name : table_names) {
      write_file(path_ / name, vist::testing::saved_as(
                                   as, file_text(vist::testing::golden_tables() + "/" + name)));
    }
  }

 private:
  fs::path path_;
};

TEST(VistExeSavedText, MarkedTablesAndKeysGiveThePlainRunsScreens) {
  {
    Folder folder("vist_saved_pipe");
    folder.add_golden_tables(SavedAs::utf16le);
    const Result r = run_vist(L"", folder.string(),
                              vist::testing::saved_as(SavedAs::utf16le, "0.3 0.2 0\r\n4 7777777\r\n3 7\r\n"));
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out, vist::testing::golden("retry_system3.txt"));
    EXPECT_EQ(r.err, "");
  }
  {
    // PowerShell 5: "0.3 0.2 0`r`n1 9" > keys.txt, then cmd /c "vist < keys.txt".
    Folder folder("vist_saved_file");
    // Tables and keys differ in encoding here, so the encoding of one cannot be taken for the
    // other.
    folder.add_golden_tables(SavedAs::utf8_with_bom);
    const fs::path keys = folder.path() / "keys.txt";
    write_file(keys, vist::testing::saved_as(SavedAs::utf16le, "0.3 0.2 0\r\n1 9\r\n"));
    const Result r = run_vist(L"", folder.string(), "", keys);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out, vist::testing::golden("contract9_system1.txt"));
    EXPECT_EQ(r.err, "");
  }
}

TEST(VistExeCheck, GoodAndBrokenFolders) {
  Folder folder("vist_exe_check");
  folder.add_golden_tables(SavedAs::utf16be);
  const Result good = run_vist(L"check", folder.string());
  EXPECT_EQ(good.status, 0u);
  EXPECT_NE(good.out.find("saved as UTF-16 big-endian: read as the text it holds, fine\n"),
            std::string::npos)
      << good.out;
  EXPECT_NE(good.out.find("No faults; ready: systems 1, 2, 3.\n"), std::string::npos);

  // Replaces the UTF-16 table by plain text with three numbers, an empty line and a 4. The empty
  // line counts as a field read as 0, so 3 + 1 + 1 = 5 numbers are found where 4 rows of 11 make
  // 44.
  write_file(folder.path() / "3R3.DAT", "1, 2, 3\r\n\r\n4\r\n");
  fs::remove(folder.path() / "3SN4.DAT");
  // Started in the root folder, so the tables can be found through --tables alone; the quotes
  // allow for blanks in the temporary path.
  const Result broken = run_vist(L"check --tables \"" + folder.path().wstring() + L"\"", "/");
  EXPECT_EQ(broken.status, 1u);
  for (const char* line : {
           "  FAULT: it holds 5 numbers, fewer than the 44 a run reads: row 1 (contract 7) has "
           "5 of its 11; a run ends with error 62 (input past end of file)\n",
           "  FAULT: an empty field at line 2, column 1 (t4 of row 1, contract 7): read as 0\n",
           "3SN4.DAT: system 3 (Сочи с НДГ), four players\n  not found",
           "System 2 (Ростов): not ready: 3R3.DAT has faults\n",
       }) {
    EXPECT_NE(broken.out.find(line), std::string::npos) << line << "\nin:\n" << broken.out;
  }

  const Result json = run_vist(L"check --json", folder.string());
  EXPECT_EQ(json.status, 1u);
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the brace.
  EXPECT_EQ(json.out.rfind("{\n", 0), 0u);
  // Still found in the broken folder, as four of the six tables keep their UTF-16 form.
  EXPECT_NE(json.out.find("\"encoding\": \"utf-16be\""), std::string::npos);
  EXPECT_NE(json.out.find("\"status\": 1,"), std::string::npos);

  const Result help = run_vist(L"check --help", folder.string());
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.out.rfind("usage: vist check", 0), 0u);
}

}  // namespace
}  // namespace vist::windows
