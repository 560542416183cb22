#include "os/posix/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "os/posix/signals.h"
#include "support/errors.h"
#include "support/input_files.h"

namespace vist {
namespace {

// The current directory changed for as long as it lives.
struct InDirectory {
  explicit InDirectory(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
  ~InDirectory() { std::filesystem::current_path(previous); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  std::filesystem::path previous = std::filesystem::current_path();
};

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vist-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
    return path(name);
  }

  // The error number of opening `name`, 0 if it opened.
  int open_error(const std::string& name) { return open_error(opener_, name); }
  static int open_error(PosixFileOpener& opener, const std::string& name) {
    try {
      opener.open(name)->close();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }

  // The whole content of `name` as `opener` finds it.
  static std::string content(PosixFileOpener& opener, const std::string& name) {
    auto stream = opener.open(name);
    std::string text;
    std::uint8_t buffer[128];
    for (std::size_t n = 0; (n = stream->read(buffer, sizeof buffer)) > 0;) {
      text.append(reinterpret_cast<const char*>(buffer), n);
    }
    stream->close();
    return text;
  }

  std::filesystem::path dir_;
  PosixFileOpener opener_;
};

TEST_F(PosixFilesTest, ReadsARegularFile) {
  std::string content;
  for (int i = 0; i < 300; ++i) content += static_cast<char>(i % 256);
  auto stream = opener_.open(write("3S4.DAT", content));

  std::string read_back;
  std::uint8_t buffer[128];
  for (std::size_t n = 0; (n = stream->read(buffer, sizeof buffer)) > 0;) {
    read_back.append(reinterpret_cast<const char*>(buffer), n);
    if (n < sizeof buffer) break;
  }
  EXPECT_EQ(read_back, content);
  EXPECT_EQ(stream->read(buffer, sizeof buffer), 0U);
  stream->close();
  stream->close();  // a second close does nothing
}

TEST_F(PosixFilesTest, TableFileThroughInputFiles) {
  write("3R4.DAT", "0.5,2\r\n3 4\r\n");
  // Table files are bare names in the current directory.
  const InDirectory in_directory(dir_);
  InputFiles files(opener_);
  files.open_input_file(3, "3r4.dat", 128);
  std::vector<Ext> values;
  for (int i = 0; i < 4; ++i) values.push_back(files.read_file_number(3));
  EXPECT_EQ(values, (std::vector<Ext>{0.5, 2, 3, 4}));
  files.close_file(3);
}

TEST_F(PosixFilesTest, MissingFileOrDirectory) {
  write("plain", "1");
  EXPECT_EQ(open_error(path("missing.dat")), error::file_not_found);
  EXPECT_EQ(open_error(path("no-such-dir/3S4.DAT")), error::path_not_found);
  EXPECT_EQ(open_error(path("plain/3S4.DAT")), error::path_not_found);
}

TEST_F(PosixFilesTest, RefusesWhatIsNotARegularFile) {
  std::filesystem::create_directory(path("dir"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // A FIFO without a writer would block an ordinary open for ever; fail loudly instead.
  ::alarm(10);
  EXPECT_EQ(open_error(path("fifo")), error::path_file_access_error);
  ::alarm(0);
  EXPECT_EQ(open_error(path("dir")), error::path_file_access_error);
  EXPECT_EQ(open_error("/dev/null"), error::path_file_access_error);
  // A loop of symbolic links is there, and not a regular file.
  std::filesystem::create_symlink("loop", path("loop"));
  std::filesystem::create_symlink("ping", path("pong"));
  std::filesystem::create_symlink("pong", path("ping"));
  EXPECT_EQ(open_error(path("loop")), error::path_file_access_error);
  EXPECT_EQ(open_error(path("ping")), error::path_file_access_error);
}

TEST_F(PosixFilesTest, TablesFromAFolder) {
  std::filesystem::create_directory(path("tables"));
  write("tables/3S4.DAT", "from the folder");
  write("3S4.DAT", "from beside it");
  for (const std::string& folder : {path("tables"), path("tables") + "/"}) {
    PosixFileOpener opener(folder);
    EXPECT_EQ(content(opener, "3S4.DAT"), "from the folder");
    EXPECT_EQ(opener.location("3S4.DAT"), path("tables/3S4.DAT"));
  }
  // No folder: the current one, named as a message can show it.
  EXPECT_EQ(opener_.location("3S4.DAT"), (std::filesystem::current_path() / "3S4.DAT").string());
}

TEST_F(PosixFilesTest, AMissingTablesFolderIsAPathNotFound) {
  write("plain", "1");
  std::filesystem::create_symlink("loop", path("loop"));
  for (const std::string& folder :
       {path("no-such-folder"), path("plain"), path("no/such/folder"), path("loop")}) {
    PosixFileOpener opener(folder);
    EXPECT_EQ(open_error(opener, "3S4.DAT"), error::path_not_found) << folder;
    EXPECT_EQ(opener.location("3S4.DAT"), folder + "/3S4.DAT");
  }
  PosixFileOpener opener(dir_.string());
  EXPECT_EQ(open_error(opener, "3S4.DAT"), error::file_not_found);
}

TEST_F(PosixFilesTest, ANameInOtherLetterCaseIsFoundWhenTheExactOneIsAbsent) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // created with their name as content
    const char* opened;              // "" when nothing opens
    int error;
  };
  const Case cases[] = {
      {"lower case", {"3s4.dat"}, "3s4.dat", 0},
      {"mixed", {"3s4.Dat"}, "3s4.Dat", 0},
      {"the exact name wins", {"3s4.dat", "3S4.DAT", "3S4.dat"}, "3S4.DAT", 0},
      {"of several, the first in byte order", {"3s4.dat", "3s4.DAT", "3S4.dat"}, "3S4.dat", 0},
      // Only A to Z fold: a name that differs otherwise is another file.
      {"not a case of the name", {"3S4.DAT~", "3S4_DAT", "3S4.DA"}, "", error::file_not_found},
  };
  for (const Case& c : cases) {
    const std::filesystem::path folder = dir_ / "case";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    for (const std::string& name : c.files) std::ofstream(folder / name) << name;
    PosixFileOpener opener(folder.string());
    EXPECT_EQ(open_error(opener, "3S4.DAT"), c.error) << c.what;
    if (c.error != 0) continue;
    EXPECT_EQ(content(opener, "3S4.DAT"), c.opened) << c.what;
    EXPECT_EQ(opener.location("3S4.DAT"), (folder / c.opened).string()) << c.what;
  }
}

TEST_F(PosixFilesTest, AnotherCaseIsStillOnlyARegularFile) {
  std::filesystem::create_directory(path("3s4.dat"));
  EXPECT_EQ(open_error(path("3S4.DAT")), error::path_file_access_error);
  std::filesystem::remove(path("3s4.dat"));

  // Symbolic links are followed, as for the exact name, to what they name:
  // a file is read, a FIFO or device refused without being opened.
  write("elsewhere", "linked");
  std::filesystem::create_symlink(path("elsewhere"), path("3r4.dat"));
  EXPECT_EQ(content(opener_, path("3R4.DAT")), "linked");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(path("fifo"), path("3r3.dat"));
  std::filesystem::create_symlink("/dev/zero", path("3Sn3.dat"));
  ::alarm(10);
  EXPECT_EQ(open_error(path("3R3.DAT")), error::path_file_access_error);
  ::alarm(0);
  EXPECT_EQ(open_error(path("3SN3.DAT")), error::path_file_access_error);
  std::filesystem::create_symlink("3s3.dat", path("3s3.dat"));
  EXPECT_EQ(open_error(path("3S3.DAT")), error::path_file_access_error);
}

TEST_F(PosixFilesTest, TheCurrentFolderInOtherCaseThroughInputFiles) {
  write("3sn4.dat", "7 8");
  const InDirectory in_directory(dir_);
  InputFiles files(opener_);
  files.open_input_file(5, "3SN4.DAT", 128);
  EXPECT_EQ(files.read_file_number(5), 7);
  EXPECT_EQ(opener_.location("3SN4.DAT"), (std::filesystem::current_path() / "3sn4.dat").string());
  files.close_file(5);
}

// Root reads every file, so as root the check runs in a child that has
// given up root for nobody; the folder lets anyone through, so only the
// file's own permissions refuse.
TEST_F(PosixFilesTest, UnreadableFile) {
  write("locked", "1");
  std::filesystem::permissions(path("locked"), std::filesystem::perms::none);
  if (::geteuid() != 0) {
    EXPECT_EQ(open_error(path("locked")), error::path_file_access_error);
    return;
  }
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(255);
    PosixFileOpener opener;
    _exit(open_error(opener, path("locked")));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 255) GTEST_SKIP() << "root here cannot give up root (no CAP_SETUID)";
  EXPECT_EQ(WEXITSTATUS(status), error::path_file_access_error);
}

// A huge table file must not keep a signal waiting until it is read to
// the end: each block read looks.
TEST_F(PosixFilesTest, SignalsAreActedUponAfterEveryBlockRead) {
  const std::string name = write("BIG.DAT", std::string(4096, ' '));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SignalWatch signals;
    PosixFileOpener opener({}, &signals);
    auto stream = opener.open(name);
    raise(SIGTERM);
    std::uint8_t buffer[128];
    stream->read(buffer, sizeof buffer);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A break looked at as before every text: a read of a file that never
// ends (another program keeps appending to it) cannot keep the run going.
TEST_F(PosixFilesTest, ABreakEndsTheReadOfATableBetweenBlocks) {
  struct BreakKeys : KeySource {
    Key wait_key() override { return Key{KeyKind::end_of_input, 0}; }
    bool take_break() override { return std::exchange(pending, false); }
    void discard_keys() override { discarded = true; }
    bool pending = false;
    bool discarded = false;
  } keys;
  write("3S4.DAT", std::string(4096, ' '));
  const InDirectory in_directory(dir_);
  PosixFileOpener opener({}, nullptr, &keys);
  InputFiles files(opener);
  files.open_input_file(1, "3S4.DAT", 128);
  keys.pending = true;
  EXPECT_THROW(files.read_file_number(1), UserBreak);
  EXPECT_TRUE(keys.discarded);  // the keys typed ahead go, as at any break
  files.close_all_files();
}

}  // namespace
}  // namespace vist
