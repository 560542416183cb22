// `vist check` on a POSIX system: the table files of the tables folder
// through open(2) and read(2), as a run opens them.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/check_command.h"
#include "frontend/front_end.h"
#include "os/posix/files.h"

namespace vist::front_end {

namespace {

// The current folder's path, or "" when it cannot be had.
std::string current_folder() {
  std::vector<char> path(256);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE || path.size() > (1U << 20)) return {};
    path.resize(path.size() * 2);
  }
  return path.data();
}

}  // namespace

int check(const Options& options) {
  const std::string folder = tables_folder(options, std::getenv("VIST_TABLES"));
  // The current folder by its path, so that every file is named with it;
  // the same files as a run's bare names.
  const std::string current = folder.empty() ? current_folder() : std::string();
  PosixFileOpener files(folder.empty() ? current : folder);
  const TablesCheck found = check_table_folder(files);
  const std::string where = !folder.empty()   ? folder
                            : current.empty() ? std::string("the current folder")
                                              : "the current folder, " + current;
  return end_of_check(options, found, where);
}

}  // namespace vist::front_end
