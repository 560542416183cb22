#include "os/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "os/posix/signals.h"
#include "support/errors.h"

namespace vist {

namespace {

[[noreturn]] void raise_errno(int errno_value) { raise_error(file_error_number(errno_value)); }

// For the table file's own name in a folder that is there: a name that is
// a loop of symbolic links is something other than a regular file, not a
// path that is missing.
[[noreturn]] void raise_entry_errno(int errno_value) {
  raise_error(errno_value == ELOOP ? error::path_file_access_error : file_error_number(errno_value));
}

// A descriptor closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int open_retrying(int dir_fd, const char* name, int flags) {
  int fd = -1;
  do {
    fd = ::openat(dir_fd, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.starts_with('/')) return name;
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of the folder that differs from `name` only in the case of A to
// Z, the first in byte order; "" when there is none or the folder cannot be
// listed. Entry names never hold a '/', so the match stays in the folder.
std::string name_in_other_case(int dir_fd, const std::string& name) {
  const int list_fd = open_retrying(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return {};
  DIR* const dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return {};
  }
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (candidate != name && equal_ignoring_case(candidate, name) &&
        (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  ::closedir(dir);
  return best;
}

class PosixInputStream : public InputStream {
 public:
  PosixInputStream(int fd, SignalWatch* signals, KeySource* keys)
      : fd_(fd), signals_(signals), keys_(keys) {}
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
      if (keys_ != nullptr) check_break(*keys_);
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
  KeySource* keys_;
};

}  // namespace

std::unique_ptr<InputStream> PosixFileOpener::open(const std::string& name) {
  const std::string path = joined(folder_, name);
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
  std::erase_if(found_, [&](const auto& found) { return found.first == name; });

  // The folder first: missing, or not a folder, is "path not found" as users
  // know it; the name is then looked up in it and nowhere else.
  const Descriptor dir(open_retrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) raise_error(errno == ENOENT ? error::path_not_found : file_error_number(errno));

  // Looked at before it is opened, so that a device or FIFO under the name
  // is never opened at all (opening some has effects of its own).
  struct stat info {};
  if (::fstatat(dir.get(), entry.c_str(), &info, 0) != 0) {
    if (errno != ENOENT) raise_entry_errno(errno);
    std::string other = name_in_other_case(dir.get(), entry);
    if (other.empty()) raise_error(error::file_not_found);
    entry = std::move(other);
    found_.emplace_back(name, (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + entry);
    if (::fstatat(dir.get(), entry.c_str(), &info, 0) != 0) raise_entry_errno(errno);
  }
  if (!S_ISREG(info.st_mode)) raise_error(error::path_file_access_error);

  // O_NONBLOCK and O_NOCTTY in case the name was swapped for a FIFO or a
  // terminal since: the open neither hangs nor takes a terminal over.
  const int fd = open_retrying(dir.get(), entry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) raise_entry_errno(errno);
  // Owns fd from here on, so every failure below closes it.
  auto stream = std::make_unique<PosixInputStream>(fd, signals_, keys_);

  if (::fstat(fd, &info) != 0) raise_errno(errno);
  if (!S_ISREG(info.st_mode)) raise_error(error::path_file_access_error);

  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) raise_errno(errno);
  return stream;
}

std::string PosixFileOpener::location(const std::string& name) const {
  std::string path = joined(folder_, name);
  for (const auto& [found_name, found_path] : found_) {
    if (found_name == name) path = found_path;
  }
  // The current folder by its name, which a message can show.
  if (folder_.empty() && !path.starts_with('/')) {
    std::string current(256, '\0');
    while (getcwd(current.data(), current.size()) == nullptr) {
      if (errno != ERANGE) return path;
      current.resize(current.size() * 2);
    }
    current.resize(std::char_traits<char>::length(current.data()));
    path = joined(current, path);
  }
  return path;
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
