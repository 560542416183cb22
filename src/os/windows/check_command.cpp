// `vist check` on Windows: the table files of the tables folder through
// CreateFileW and ReadFile, as a run opens them.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "frontend/check_command.h"
#include "frontend/front_end.h"
#include "os/windows/files.h"
#include "os/windows/utf16.h"

namespace vist::front_end {

namespace {

// The current folder's path, or "" when it cannot be had.
std::string current_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return windows::narrow(path);
    }
    path.resize(n);  // n counts the terminating NUL when the buffer was short
  }
}

}  // namespace

int check(const Options& options) {
  const std::string folder = tables_folder(options, std::getenv("VIST_TABLES"));
  windows::WindowsFileOpener files(folder.empty() ? std::nullopt : std::optional(folder));
  const TablesCheck found = check_table_folder(files);
  const std::string current = folder.empty() ? current_folder() : std::string();
  const std::string where = !folder.empty()   ? folder
                            : current.empty() ? std::string("the current folder")
                                              : "the current folder, " + current;
  return end_of_check(options, found, where);
}

}  // namespace vist::front_end
