// `vist sweep` on Windows: the table files through Windows, the points on
// as many threads as there are processors, the output to standard output
// or to a file that appears whole or not at all, a progress line on a
// console's standard error, and Ctrl+C.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend/front_end.h"
#include "os/windows/break_watch.h"
#include "os/windows/files.h"
#include "os/windows/handle_write.h"
#include "os/windows/utf16.h"
#include "sweep/command.h"
#include "sweep/options.h"
#include "sweep/parallel_run.h"
#include "sweep/sweep.h"

namespace vist::front_end {

namespace {

// The output: standard output, or a file written under a name of its own
// beside the one asked for and moved onto it once complete. A device (NUL)
// is written to directly.
class Output {
 public:
  // Leaves the object in one of three states: standard output, not owned; a device, owned with
  // temporary_ empty; or a new file, owned with its name in temporary_. finish() and discard()
  // tell them apart by those two members.
  bool open(const std::string& path, std::string& problem) {
    path_ = path;
    if (path.empty()) {
      handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
      return true;
    }
    const std::wstring wide = windows::widen(path);
    // OPEN_EXISTING neither creates nor truncates, so looking at a file already there leaves its
    // contents alone.
    const HANDLE existing = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
      if (GetFileType(existing) != FILE_TYPE_DISK) {
        handle_ = existing;
        own_ = true;
        return true;
      }
      CloseHandle(existing);
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      // For "out.csv" in process 4120 the first name tried is "out.csv.vist-4120-0". CREATE_NEW
      // refuses a name already taken, and the loop then tries the next number; another error would
      // only repeat, so it ends the loop.
      temporary_ = path + ".vist-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
      handle_ = CreateFileW(windows::widen(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) {
        own_ = true;
        return true;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    problem = "cannot create a file beside " + path + ": " + windows::describe_error(GetLastError());
    // Without this, discard() would delete a file that this object did not create.
    temporary_.clear();
    return false;
  }

  bool put(std::string_view bytes) {
    if (windows::write_all(handle_, bytes)) return true;
    error_ = GetLastError();
    return false;
  }

  bool finish(std::string& problem) {
    if (!own_) return true;
    // Cleared before the close, so that discard() on a failure cannot close the handle a second
    // time.
    own_ = false;
    const bool flushed = temporary_.empty() || FlushFileBuffers(handle_) != 0;
    const bool closed = CloseHandle(handle_) != 0;
    if (!flushed || !closed) return failed(problem);
    if (!temporary_.empty()) {
      // The handle must be closed by now: it was opened without sharing, which would block the
      // rename. Until this call succeeds, an older file at path_ is intact.
      if (MoveFileExW(windows::widen(temporary_).c_str(), windows::widen(path_).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return failed(problem);
      temporary_.clear();
    }
    return true;
  }

  // May be called repeatedly, and the destructor does so after every outcome. The handle is closed
  // before the delete, which an open unshared handle would refuse.
  void discard() {
    if (own_) CloseHandle(handle_);
    own_ = false;
    if (!temporary_.empty()) DeleteFileW(windows::widen(temporary_).c_str());
    temporary_.clear();
  }

  ~Output() { discard(); }

  DWORD error() const { return error_; }
  std::string name() const { return path_.empty() ? "the standard output" : path_; }

 private:
  bool failed(std::string& problem) {
    // The message is built before discard(), whose own system calls can replace the last error.
    problem = "cannot write " + path_ + ": " + windows::describe_error(GetLastError());
    discard();
    return false;
  }

  std::string path_;
  std::string temporary_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool own_ = false;
  // Kept from the failed put(), because GetLastError() may have changed by the time sweep()
  // reports it.
  DWORD error_ = 0;
};

}  // namespace

int sweep(const std::vector<std::string_view>& arguments) {
  SweepStart start = start_sweep(arguments, [](const std::string& folder) {
    return std::make_unique<windows::WindowsFileOpener>(
        folder.empty() ? std::nullopt : std::optional(folder));
  });
  if (!start.sweep) return start.status;
  const SweepOptions& options = start.options;
  const std::unique_ptr<Sweep>& sweep = start.sweep;
  std::string problem;

  windows::BreakWatch breaks;
  Output output;
  if (!output.open(options.output, problem)) {
    write_error("vist sweep: " + problem + "\n");
    return 1;
  }
  SweepProgress progress(sweep->count(), windows::is_console(GetStdHandle(STD_ERROR_HANDLE)));
  SweepOutput out;
  out.put = [&output](std::string_view bytes) { return output.put(bytes); };
  out.stopped = [&breaks] { return breaks.pending(); };
  out.progress = [&progress](std::uint64_t done) { progress.update(done); };
  const unsigned processors = std::thread::hardware_concurrency();
  // A positive jobs option wins; with 0 on 8 processors the result is 8. hardware_concurrency()
  // may return 0 when it cannot tell, hence the fallback to 1.
  const int jobs = options.jobs > 0 ? options.jobs : processors == 0 ? 1 : static_cast<int>(processors);
  const SweepEnd end = run_sweep(*sweep, jobs, out);
  progress.clear();

  // A break that arrives after the last point still counts: the output is dropped, not moved into
  // place.
  if (end == SweepEnd::done && !breaks.pending()) {
    if (output.finish(problem)) return 0;
    write_error("vist sweep: " + problem + "\n");
    return 1;
  }
  output.discard();
  // 128 plus 2, the number of SIGINT.
  if (breaks.pending()) return 130;  // as a POSIX shell tells an end by Ctrl+C
  if (end == SweepEnd::failed) {
    write_error("vist sweep: the sweep could not go on (out of memory)\n");
  } else if (!windows::reader_went_away(output.error()) || !options.output.empty()) {
    // A reader that closes standard output early gets no message, though the status is still 1.
    write_error("vist sweep: cannot write " + output.name() + ": " + windows::describe_error(output.error()) + "\n");
  }
  return 1;
}

}  // namespace vist::front_end
