// The operating system's files, for sequential input: open(2), read(2) and
// close(2), with their failures turned into run-time error numbers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "support/input_files.h"

namespace vist {

class SignalWatch;

// Opens regular files only, read only. Anything else under a table file's
// name (a folder, a FIFO, a device, also behind a symbolic link, or a loop
// of symbolic links) raises 75 without being opened or waited on.
//
// Names are looked up in the tables folder given at construction, or in the
// current folder when it is "". A missing folder raises 76 (path not found)
// like any missing directory of a path. When the exact name is absent, a
// file of the folder whose name differs from it only in the case of the
// letters A to Z is opened instead ("3s4.dat" for "3S4.DAT", as files
// copied from old PCs often are); of several, the first in byte order.
//
// Signals (when given) are acted upon after every block read, so that a
// huge file does not keep them waiting, or a file that another program
// keeps appending to, which never ends; so is a break of `keys` (when
// given), as before every text: it ends the run (UserBreak) with the screen
// as the next text would find it, since a read writes nothing.
class PosixFileOpener : public FileOpener {
 public:
  explicit PosixFileOpener(std::string tables_folder = {}, SignalWatch* signals = nullptr,
                           KeySource* keys = nullptr)
      : folder_(std::move(tables_folder)), signals_(signals), keys_(keys) {}

  std::unique_ptr<InputStream> open(const std::string& name) override;
  // The folder joined to the name, in the letter case it was found in; the
  // current folder by its absolute name.
  std::string location(const std::string& name) const override;

 private:
  std::string folder_;
  SignalWatch* signals_;
  KeySource* keys_;
  // Names found in other letter case: the name and the path opened instead.
  std::vector<std::pair<std::string, std::string>> found_;
};

// The run-time error number for an errno value of open, read or close:
// ENOENT 53; ENOTDIR, ELOOP, ENAMETOOLONG 76; EACCES, EPERM, EISDIR 75;
// EMFILE, ENFILE 67; ENOMEM 7; EXDEV 74; EROFS 70; EIO 72; ENXIO, ENODEV 57;
// anything else 51.
int file_error_number(int errno_value);

}  // namespace vist
