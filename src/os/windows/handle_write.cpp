/*
 * Sends a whole text to a handle, looping over partial writes, and puts Windows error codes into
 * words. write_all() asks is_console() whether to convert to UTF-16 or pass the bytes on. After a
 * failure the caller reads GetLastError() before any other call can change it, then gives the code
 * to reader_went_away() or describe_error().
 */
#include "os/windows/handle_write.h"

#include <string>

#include "os/windows/utf16.h"

namespace vist::windows {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so its success is the test; the mode itself is not
  // used.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool write_all(HANDLE handle, std::string_view utf8) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (is_console(handle)) {
    const std::wstring wide = widen(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      const auto want = static_cast<DWORD>(wide.size() - done);
      if (WriteConsoleW(handle, wide.data() + done, want, &written, nullptr) == 0) return false;
      if (written == 0) return false;
      done += written;
    }
    return true;
  }
  std::size_t done = 0;
  while (done < utf8.size()) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(utf8.size() - done);
    if (WriteFile(handle, utf8.data() + done, want, &written, nullptr) == 0) return false;
    if (written == 0) {
      // WriteFile succeeded without moving a byte, so it left no error to report; one is set here,
      // and returning avoids an endless loop.
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

bool reader_went_away(DWORD windows_error) {
  return windows_error == ERROR_BROKEN_PIPE || windows_error == ERROR_NO_DATA;
}

std::string describe_error(DWORD windows_error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer in buffer, hence the cast, and LocalFree
  // must release it.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, windows_error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n > 0 ? narrow(std::wstring_view(buffer, n)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a longer message.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(windows_error);
  return text;
}

}  // namespace vist::windows
