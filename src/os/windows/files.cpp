#include "os/windows/files.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "os/windows/utf16.h"
#include "support/errors.h"

namespace vist::windows {

namespace {

[[noreturn]] void raise_windows_error(DWORD code) { raise_error(file_error_number(code)); }

class WindowsInputStream : public InputStream {
 public:
  explicit WindowsInputStream(HANDLE handle) : handle_(handle) {}
  ~WindowsInputStream() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  WindowsInputStream(const WindowsInputStream&) = delete;
  WindowsInputStream& operator=(const WindowsInputStream&) = delete;

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t total = 0;
    while (total < size) {
      DWORD got = 0;
      const auto want = static_cast<DWORD>(size - total);
      if (ReadFile(handle_, buffer + total, want, &got, nullptr) == 0) {
        const DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        raise_windows_error(code);
      }
      if (got == 0) break;
      total += got;
    }
    return total;
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (CloseHandle(handle) == 0) raise_windows_error(GetLastError());
  }

 private:
  HANDLE handle_;
};

bool ends_in_separator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder + (ends_in_separator(folder) ? "" : "\\") + name;
}

// The path of a name as the current folder resolves it; the name itself
// when Windows cannot say.
std::string full_path(const std::string& name) {
  const std::wstring wide = widen(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  return narrow(full);
}

}  // namespace

WindowsFileOpener::WindowsFileOpener(std::optional<std::string> directory)
    : directory_(std::move(directory)) {}

std::string WindowsFileOpener::location(const std::string& name) const {
  if (directory_ && !directory_->empty()) return joined(*directory_, name);
  return full_path(name);
}

std::unique_ptr<InputStream> WindowsFileOpener::open(const std::string& name) {
  const std::string path = joined(directory_ ? *directory_ : std::string(), name);

  // FILE_SHARE_WRITE too: a table file that an editor holds open is still
  // read, as the old system read it. No FILE_FLAG_BACKUP_SEMANTICS, so a
  // directory is refused here with "access denied".
  HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raise_windows_error(GetLastError());
  // Owns the handle from here on, so every failure below closes it.
  auto stream = std::make_unique<WindowsInputStream>(handle);
  // A device or a pipe under a table file's name ("\\.\pipe\..." in the
  // folder given, a device such as CON or NUL) is no disk file.
  if (GetFileType(handle) != FILE_TYPE_DISK) raise_error(error::path_file_access_error);
  return stream;
}

int file_error_number(unsigned long windows_error) {
  switch (windows_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_INVALID_DRIVE:
      return error::file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return error::path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES:
      return error::too_many_files;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return error::path_file_access_error;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return error::out_of_memory;
    case ERROR_NOT_SAME_DEVICE:
      return error::rename_across_disks;
    case ERROR_WRITE_PROTECT:
      return error::write_protected;
    case ERROR_NOT_READY:
      return error::drive_not_ready;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
      return error::disk_media_error;
    case ERROR_BAD_UNIT:
    case ERROR_GEN_FAILURE:
      return error::device_error;
    case ERROR_OUT_OF_PAPER:
      return error::out_of_paper;
    default:
      return error::internal_error;
  }
}

}  // namespace vist::windows
