// Windows' files, for sequential input: CreateFileW, ReadFile and
// CloseHandle, with their failures turned into run-time error numbers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/input_files.h"

namespace vist::windows {

// Opens disk files only, read only, sharing reading and writing with other
// programs. A name is UTF-8; a bare name is looked up in `directory` when
// one is given (a missing directory raises 76), else in the current folder.
// A directory, a pipe or a device raises 75, without waiting on it.
class WindowsFileOpener : public FileOpener {
 public:
  explicit WindowsFileOpener(std::optional<std::string> directory = std::nullopt);
  std::unique_ptr<InputStream> open(const std::string& name) override;
  // The directory given joined to the name, as given; else the name's full
  // path in the current folder. In the letter case asked for: Windows'
  // names ignore the case, so either names the file.
  std::string location(const std::string& name) const override;

 private:
  std::optional<std::string> directory_;
};

// The run-time error number for a Windows error code (GetLastError) of an
// open, read or close: the codes Windows shares with the disk operating
// system it grew from keep their old meanings (2 file not found 53, 3 path
// not found 76, 5 access denied 75, 19 write-protected 70, 21 not ready 71,
// ...); a few of its own join the nearest of them; anything else is 51.
int file_error_number(unsigned long windows_error);

}  // namespace vist::windows
