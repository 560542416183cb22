// The real binary with table files and keys as editors save them (a UTF-8
// byte order mark, UTF-16 of either byte order), and `vist check` on good
// and broken folders: over pipes, with the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden/golden_screens.h"
#include "os/posix/vist_binary.h"
#include "support/saved_text.h"

namespace {

namespace fs = std::filesystem;
using vist::testing::SavedAs;

using vist::testing::Launch;
using vist::testing::Result;

// vist in `dir` with `input` as its whole standard input; VIST_TABLES set
// to `tables_variable` when it is not null.
Result run_vist(const std::vector<std::string>& args, const std::string& dir,
                const std::string& input = "", const char* tables_variable = nullptr) {
  Launch launch;
  launch.input = input;
  launch.dir = dir;
  launch.args = args;
  launch.tables_variable = tables_variable;
  return vist::testing::run_vist(launch);
}

std::string file_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for one test, removed at the end.
class Folder {
 public:
  explicit Folder(const std::string& name)
      : path_(fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }
  std::string string() const { return path_.string(); }

  // The demo tables the golden screens were made from, saved as `as`.
  void add_golden_tables(SavedAs as) const {
    for (const auto& entry : fs::directory_iterator(vist::testing::golden_tables()))
      write_file(path_ / entry.path().filename(),
                 vist::testing::saved_as(as, file_text(entry.path())));
  }

 private:
  fs::path path_;
};

// Notepad's "UTF-8 with BOM" read the first number as 0, and its "Unicode"
// ended the run with error 11; PowerShell 5's UTF-16 keys gave two Enters
// for each line end. Saved any of these ways, tables and keys give the
// screens of the plain files.
TEST(VistSavedText, MarkedTablesAndKeysGiveThePlainRunsScreens) {
  const struct {
    SavedAs tables, keys;
    const char* input;
    const char* golden;
  } cases[] = {
      {SavedAs::utf8_with_bom, SavedAs::plain, "0.3 0.2 0\n1 9\n", "contract9_system1.txt"},
      {SavedAs::utf16le, SavedAs::utf16le, "0.3,0.2,0.25\r\n2 10\r\n", "contract10_system2.txt"},
      {SavedAs::utf16be, SavedAs::utf16be, "0.3 0.2 0\r\n4 7777777\r\n3 7\r\n",
       "retry_system3.txt"},
      {SavedAs::plain, SavedAs::utf8_with_bom, "0.3 0.2 0\r\n1 9", "contract9_system1.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.golden) + ": tables " + vist::testing::saving_name(c.tables) +
                 ", keys " + vist::testing::saving_name(c.keys));
    Folder folder("vist_saved");
    folder.add_golden_tables(c.tables);
    const Result r = run_vist({}, folder.string(), vist::testing::saved_as(c.keys, c.input));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, vist::testing::golden(c.golden));
    EXPECT_EQ(r.err, "");
  }
}

TEST(VistCheck, GoodTablesHoweverSavedAreReady) {
  for (const SavedAs as : vist::testing::every_saving) {
    SCOPED_TRACE(vist::testing::saving_name(as));
    Folder folder("vist_check_good");
    folder.add_golden_tables(as);
    const Result r = run_vist({"check"}, folder.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Table files in the current folder, " + folder.string() + "\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("No faults; ready: systems 1, 2, 3.\n"), std::string::npos);
    EXPECT_NE(r.out.find("  found: " + folder.string() + "/3S4.DAT\n"), std::string::npos);
    EXPECT_EQ(r.out.find("FAULT"), std::string::npos);
    if (as == SavedAs::utf16le) {
      EXPECT_NE(r.out.find("saved as UTF-16 little-endian: read as the text it holds, fine"),
                std::string::npos);
    }
    // The figures as a run reads them, the first row of 3S4.DAT's table.
    EXPECT_NE(r.out.find("           7    2   -4 -4.5    3    1    4   -2    1    2   -8   -5\n"),
              std::string::npos);
  }
}

TEST(VistCheck, FaultsAreToldAndTheStatusIsOne) {
  Folder folder("vist_check_broken");
  folder.add_golden_tables(SavedAs::plain);
  // System 2: a word among the numbers of 3R4.DAT, a short 3R3.DAT.
  std::string r4 = file_text(folder.path() / "3R4.DAT");
  r4.replace(r4.find("-4.5"), 4, "x4.5");
  write_file(folder.path() / "3R4.DAT", r4);
  write_file(folder.path() / "3R3.DAT", "1, 2, 3\r\n\r\n4\r\n");
  // System 3: row 4's t2 equal to t5 + t4.
  std::string sn4 = file_text(folder.path() / "3SN4.DAT");
  const std::size_t row4 = sn4.rfind("5, -8,");
  sn4.replace(row4, 6, "5, 7.5,");
  write_file(folder.path() / "3SN4.DAT", sn4);

  const Result r = run_vist({"check", "--tables", folder.string()}, "/");
  EXPECT_EQ(r.status, 1);
  for (const char* line : {
           "3R4.DAT: system 2 (Ростов), four players\n  found: ",
           "  FAULT: \"x4.5\" at line 1, column 10 (t3 of row 1, contract 7) is not a number: "
           "read as 0\n",
           "  FAULT: it holds 5 numbers, fewer than the 44 a run reads: row 1 (contract 7) has "
           "5 of its 11; a run ends with error 62 (input past end of file)\n",
           "  FAULT: an empty field at line 2, column 1 (t4 of row 1, contract 7): read as 0\n",
           "  FAULT: row 4 (contract 10): t2 = t5 + t4, so Kвист of responsible whist divides by "
           "(t5 + t4) - t2, which is 0 (q is 0 in this row): every run of system 3 ends with "
           "error 11 (division by zero)\n",
           "System 1 (Сочи/Ленинград): ready\n",
           "System 2 (Ростов): not ready: 3R4.DAT has faults, 3R3.DAT has faults\n",
           "3 table files have faults.\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
  }
}

TEST(VistCheck, TheFolderAsForARunAndTheStatusWithoutOneCompleteSystem) {
  Folder folder("vist_check_folder");
  folder.add_golden_tables(SavedAs::plain);
  fs::remove(folder.path() / "3S3.DAT");
  fs::remove(folder.path() / "3R4.DAT");
  fs::remove(folder.path() / "3SN3.DAT");
  const std::string elsewhere = fs::temp_directory_path().string();

  // Missing files are no fault; but no system has both of its files.
  const Result by_variable = run_vist({"check"}, elsewhere, "", folder.string().c_str());
  EXPECT_EQ(by_variable.status, 1);
  EXPECT_NE(by_variable.out.find("Table files in " + folder.string() + "\n"), std::string::npos);
  EXPECT_NE(by_variable.out.find("3S3.DAT: system 1 (Сочи/Ленинград), three players\n"
                                 "  not found: "),
            std::string::npos);
  EXPECT_NE(by_variable.out.find("No system has both of its table files.\n"), std::string::npos);

  // One complete system is enough; the option wins over the variable.
  fs::copy_file(vist::testing::golden_tables() + "/3S3.DAT", folder.path() / "3S3.DAT");
  const Result by_option =
      run_vist({"check", "--tables=" + folder.string()}, elsewhere, "", "/nowhere");
  EXPECT_EQ(by_option.status, 0);
  EXPECT_NE(by_option.out.find("No faults; ready: system 1.\n"), std::string::npos);

  const Result no_folder = run_vist({"check", "--tables", folder.string() + "/none"}, elsewhere);
  EXPECT_EQ(no_folder.status, 1);
  EXPECT_NE(no_folder.out.find("  not found (no such folder): "), std::string::npos);

  // A folder's name goes to a terminal: its control bytes are written escaped.
  const Result escapes = run_vist({"check", "--tables", "/no\x1b[31mred"}, elsewhere);
  EXPECT_EQ(escapes.status, 1);
  EXPECT_EQ(escapes.out.find('\x1b'), std::string::npos) << escapes.out;
  EXPECT_NE(escapes.out.find("Table files in /no\\x1b[31mred\n"), std::string::npos) << escapes.out;
}

TEST(VistCheck, HelpAndBadUsage) {
  const Result help = run_vist({"check", "--help"}, "/");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: vist check [--json] [--tables DIR] [--help]\n", 0), 0U);
  EXPECT_EQ(help.err, "");

  const Result bad = run_vist({"check", "3S4.DAT"}, "/");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "vist check: unexpected argument '3S4.DAT'\n"
            "usage: vist check [--json] [--tables DIR] [--help]\n"
            "Try 'vist check --help' for more information.\n");

  // "check" is a command only in the first place.
  const Result run = run_vist({"--json", "check"}, "/");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unexpected argument 'check'"), std::string::npos);
}

}  // namespace
