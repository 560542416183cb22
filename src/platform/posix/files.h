// The operating system's files, for sequential input: open(2), read(2) and
// close(2), with their failures turned into run-time error numbers.
#pragma once

#include <memory>
#include <string>

#include "support/input_files.h"

namespace vist {

class SignalWatch;

// Opens regular files only, read only, by the name as given (a bare name is
// looked up in the current directory). A directory, FIFO or device raises
// 75, without waiting on it.
// Signals (when given) are acted upon after every block read, so that a
// huge file does not keep them waiting.
class PosixFileOpener : public FileOpener {
 public:
  explicit PosixFileOpener(SignalWatch* signals = nullptr) : signals_(signals) {}
  std::unique_ptr<InputStream> open(const std::string& name) override;

 private:
  SignalWatch* signals_;
};

// The run-time error number for an errno value of open, read or close:
// ENOENT 53; ENOTDIR, ELOOP, ENAMETOOLONG 76; EACCES, EPERM, EISDIR 75;
// EMFILE, ENFILE 67; ENOMEM 7; EXDEV 74; EROFS 70; EIO 72; ENXIO, ENODEV 57;
// anything else 51.
int file_error_number(int errno_value);

}  // namespace vist
