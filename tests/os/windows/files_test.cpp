/*
 * Checks file access on Windows: reading bytes through WindowsFileOpener, finding a table by
 * folder and name, and turning Windows error codes into the program's error numbers. The fixture
 * gives each test a real folder on disk, so refusals come from the system itself. The last test
 * needs no files and feeds codes straight to file_error_number, which covers conditions that are
 * hard to bring about, such as a bad sector.
 */
#include "os/windows/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/errors.h"
#include "support/input_files.h"

namespace vist::windows {
namespace {

// Owns a temporary folder for the length of one test; names passed to its helpers are taken
// relative to that folder.
class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side, and tests within one run, out of
    // each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("vist-files-" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failure there instead of throwing, so a file still
    // held open cannot turn clean-up into a test failure.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& content) const {
    // Binary mode keeps the bytes as given; text mode would write each LF as CR LF. The temporary
    // stream closes at the end of the statement, before the file is opened again.
    std::ofstream(path(name), std::ios::binary) << content;
  }

  // The error number of opening `name` through `opener`, 0 if it opened.
  static int open_error(WindowsFileOpener& opener, const std::string& name) {
    try {
      // Closed at once, so that a successful open leaves no handle behind to disturb a later check
      // on the same file.
      opener.open(name)->close();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }

  std::filesystem::path dir_;
};

TEST_F(WindowsFilesTest, ReadsEveryByteOfAFile) {
  std::string content;
  // Covers all 256 byte values, then 0 to 43 again. At 300 bytes the content is longer than the
  // 128-byte buffer, so it takes at least three reads to fetch.
  for (int i = 0; i < 300; ++i) content += static_cast<char>(i % 256);  // CR, LF, Ctrl+Z among them
  write("3S4.DAT", content);
  WindowsFileOpener opener;
  auto stream = opener.open(path("3S4.DAT"));
  std::string read_back;
  std::uint8_t buffer[128];
  // A read of 0 bytes marks the end; shorter reads before it are fine, as only the n bytes
  // delivered are appended.
  for (std::size_t n = 0; (n = stream->read(buffer, sizeof buffer)) > 0;)
    read_back.append(reinterpret_cast<const char*>(buffer), n);
  EXPECT_EQ(read_back, content);
  stream->close();
  stream->close();  // a second close does nothing
}

TEST_F(WindowsFilesTest, ATableNameIsLookedUpInTheFolderGiven) {
  write("3R4.DAT", "0.5,2\r\n3 4\r\n");
  // The folder works bare or ending in either separator; the opener must add one only where it is
  // lacking.
  for (const std::string& folder : {dir_.string(), dir_.string() + "\\", dir_.string() + "/"}) {
    WindowsFileOpener opener(folder);
    InputFiles files(opener);
    files.open_input_file(3, "3r4.dat", 128);  // names are case-insensitive
    EXPECT_EQ(files.read_file_number(3), 0.5) << folder;
    EXPECT_EQ(files.read_file_number(3), 2.0) << folder;
    // Releases the file before the next round opens the same one under number 3.
    files.close_all_files();
  }
}

TEST_F(WindowsFilesTest, ALocationNamesTheFolderLookedIn) {
  // A folder given as it was given, found or not.
  const struct {
    std::string folder, location;
  } cases[] = {
      {"Z:\\x", "Z:\\x\\3S4.DAT"},
      {"tables\\", "tables\\3S4.DAT"},
      {"D:", "D:3S4.DAT"},  // the current folder of drive D
      {"C:/tables/", "C:/tables/3S4.DAT"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowsFileOpener(c.folder).location("3S4.DAT"), c.location);

  // Without one, the current folder by its full path.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The current folder belongs to the whole process. It is put back before the check, so a
  // mismatch cannot affect other tests, and because Windows will not remove a folder that is some
  // process's current one, which TearDown would pass over silently.
  std::filesystem::current_path(dir_);
  const std::string location = WindowsFileOpener().location("3S4.DAT");
  std::filesystem::current_path(previous);
  EXPECT_EQ(location, dir_.string() + "\\3S4.DAT");
}

TEST_F(WindowsFilesTest, RefusalsBecomeTheirErrorNumbers) {
  write("3S3.DAT", "1");
  // A folder under a table's name, to show that opening it is refused as an access error and not
  // reported as a missing file.
  std::filesystem::create_directory(dir_ / "3S4.DAT");
  WindowsFileOpener opener;
  WindowsFileOpener in_missing_folder(path("no-such-folder"));
  // An ordinary file in the place of the folder: looking inside it gives path not found, the same
  // as a folder that does not exist.
  WindowsFileOpener in_a_file(path("3S3.DAT"));
  EXPECT_EQ(open_error(opener, path("3SN4.DAT")), error::file_not_found);
  EXPECT_EQ(open_error(opener, path("no-such-folder\\3SN4.DAT")), error::path_not_found);
  EXPECT_EQ(open_error(in_missing_folder, "3SN4.DAT"), error::path_not_found);
  EXPECT_EQ(open_error(in_a_file, "3SN4.DAT"), error::path_not_found);
  EXPECT_EQ(open_error(opener, path("3S4.DAT")), error::path_file_access_error);  // a folder
  EXPECT_EQ(open_error(opener, "NUL"), error::path_file_access_error);            // a device

  // A file another program holds without sharing it.
  const std::wstring held = (dir_ / "3S3.DAT").wstring();
  // The share mode of 0 makes Windows refuse every other open until this handle is closed, even
  // one from the same process.
  HANDLE exclusive = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open_error(opener, path("3S3.DAT")), error::path_file_access_error);
  CloseHandle(exclusive);
  // The same file opens once the handle is gone, which shows that the refusal above came from the
  // sharing and not from the file.
  EXPECT_EQ(open_error(opener, path("3S3.DAT")), 0);
}

// Several codes may share one number, as the three disk faults do. The final two rows show codes
// that come out as internal_error, a full disk among them.
TEST(WindowsFileErrors, KeepTheOldMeaningsOfTheirCodes) {
  const struct {
    DWORD code;
    int number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, error::file_not_found},
      {ERROR_NO_MORE_FILES, error::file_not_found},
      {ERROR_INVALID_DRIVE, error::file_not_found},
      {ERROR_PATH_NOT_FOUND, error::path_not_found},
      {ERROR_BAD_NETPATH, error::path_not_found},
      {ERROR_TOO_MANY_OPEN_FILES, error::too_many_files},
      {ERROR_ACCESS_DENIED, error::path_file_access_error},
      {ERROR_CURRENT_DIRECTORY, error::path_file_access_error},
      {ERROR_SHARING_VIOLATION, error::path_file_access_error},
      {ERROR_NOT_ENOUGH_MEMORY, error::out_of_memory},
      {ERROR_NOT_SAME_DEVICE, error::rename_across_disks},
      {ERROR_WRITE_PROTECT, error::write_protected},
      {ERROR_NOT_READY, error::drive_not_ready},
      {ERROR_CRC, error::disk_media_error},
      {ERROR_SECTOR_NOT_FOUND, error::disk_media_error},
      {ERROR_READ_FAULT, error::disk_media_error},
      {ERROR_BAD_UNIT, error::device_error},
      {ERROR_GEN_FAILURE, error::device_error},
      {ERROR_OUT_OF_PAPER, error::out_of_paper},
      {ERROR_INVALID_FUNCTION, error::internal_error},
      {ERROR_DISK_FULL, error::internal_error},
  };
  for (const auto& c : cases) EXPECT_EQ(file_error_number(c.code), c.number) << c.code;
}

}  // namespace
}  // namespace vist::windows
