#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/posix/signals.h"
#include "support/errors.h"

namespace vist {

namespace {

[[noreturn]] void raise_errno(int errno_value) { raise_error(file_error_number(errno_value)); }

// A name that is not there is "file not found" when its directory exists and
// "path not found" when the directory is missing, as users know them.
[[noreturn]] void raise_open_error(const std::string& name, int errno_value) {
  if (errno_value == ENOENT) {
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
      const std::string directory = name.substr(0, slash == 0 ? 1 : slash);
      struct stat info {};
      if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        raise_error(error::path_not_found);
      }
    }
  }
  raise_errno(errno_value);
}

class PosixInputStream : public InputStream {
 public:
  PosixInputStream(int fd, SignalWatch* signals) : fd_(fd), signals_(signals) {}
  ~PosixInputStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputStream(const PosixInputStream&) = delete;
  PosixInputStream& operator=(const PosixInputStream&) = delete;

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t total = 0;
    while (total < size) {
      const ssize_t n = ::read(fd_, buffer + total, size - total);
      const int read_errno = errno;
      if (signals_ != nullptr) signals_->poll();
      if (n < 0) {
        if (read_errno == EINTR) continue;
        raise_errno(read_errno);
      }
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

  void close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    // Not retried on EINTR: Linux has released the descriptor by then, and
    // a second close could hit a descriptor opened since.
    if (::close(fd) != 0 && errno != EINTR) raise_errno(errno);
  }

 private:
  int fd_;
  SignalWatch* signals_;
};

}  // namespace

std::unique_ptr<InputStream> PosixFileOpener::open(const std::string& name) {
  // O_NONBLOCK so that a FIFO under a table file's name cannot hang the open;
  // it is refused below and the flag cleared for a regular file.
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) raise_open_error(name, errno);
  // Owns fd from here on, so every failure below closes it.
  auto stream = std::make_unique<PosixInputStream>(fd, signals_);

  struct stat info {};
  if (::fstat(fd, &info) != 0) raise_errno(errno);
  if (!S_ISREG(info.st_mode)) raise_error(error::path_file_access_error);

  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) raise_errno(errno);
  return stream;
}

int file_error_number(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return error::file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return error::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
      return error::path_file_access_error;
    case EMFILE:
    case ENFILE:
      return error::too_many_files;
    case ENOMEM:
      return error::out_of_memory;
    case EXDEV:
      return error::rename_across_disks;
    case EROFS:
      return error::write_protected;
    case EIO:
      return error::disk_media_error;
    case ENXIO:
    case ENODEV:
      return error::device_error;
    default:
      return error::internal_error;
  }
}

}  // namespace vist
