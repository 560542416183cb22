// `vist sweep` on a POSIX system: the table files from the file system, the
// points on as many threads as the process may run on, the output to
// standard output or to a file that appears whole or not at all, a progress
// line on a terminal's standard error, and Ctrl+C.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend/front_end.h"
#include "os/posix/files.h"
#include "sweep/command.h"
#include "sweep/options.h"
#include "sweep/parallel_run.h"
#include "sweep/sweep.h"

namespace vist::front_end {

namespace {

// Set by the handler, read by every thread of the sweep: a lock-free atomic
// serves both.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_stop_signal(int signal_number) { stop_signal = signal_number; }

// Ctrl+C and the signals that end a process ask the sweep to stop, so that
// the file being written can go first; a reader that went away is a failed
// write (EPIPE), not the end of the process.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(signals_); ++i) sigaction(signals_[i], &action, &saved_[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_pipe_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(signals_); ++i) sigaction(signals_[i], &saved_[i], nullptr);
    sigaction(SIGPIPE, &saved_pipe_, nullptr);
  }

 private:
  static constexpr int signals_[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction saved_[std::size(signals_)] {};
  struct sigaction saved_pipe_ {};
};

// The output: standard output, or a file written under a name of its own
// beside the one asked for and renamed to it once complete. Something that
// is there already and is no regular file (/dev/null, a FIFO) is written
// to directly: it cannot be replaced.
class Output {
 public:
  bool open(const std::string& path, std::string& problem) {
    path_ = path;
    if (path.empty()) {
      fd_ = STDOUT_FILENO;
      return true;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) return failed("cannot open " + path, problem);
      own_ = true;
      return true;
    }
    temporary_ = path + ".vist-XXXXXX";
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
      temporary_.clear();
      return failed("cannot create a file beside " + path, problem);
    }
    own_ = true;
    // As a file made by open(2) would be: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return true;
  }

  // Every byte, unless a stop signal comes while the output waits.
  bool put(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR && stop_signal.load() == 0) continue;
        if (errno != EINTR) error_ = errno;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The file in its place; false and `problem` when that failed.
  bool finish(std::string& problem) {
    if (!temporary_.empty()) {
      if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        own_ = false;
        return failed("cannot write " + path_, problem);
      }
      own_ = false;
      if (::rename(temporary_.c_str(), path_.c_str()) != 0) return failed("cannot write " + path_, problem);
      temporary_.clear();
      return true;
    }
    if (own_ && ::close(fd_) != 0) {
      own_ = false;
      return failed("cannot write " + path_, problem);
    }
    own_ = false;
    return true;
  }

  // Nothing of the file is left.
  void discard() {
    if (own_) ::close(fd_);
    own_ = false;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  ~Output() { discard(); }

  // Why the last write failed (0 when a stop signal ended it).
  int error() const { return error_; }
  std::string name() const { return path_.empty() ? "the standard output" : path_; }

 private:
  bool failed(const std::string& what, std::string& problem) {
    problem = what + ": " + std::strerror(errno);
    if (!temporary_.empty()) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
    }
    return false;
  }

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool own_ = false;
  int error_ = 0;
};

// TERM=dumb cannot go back over a line.
bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// A standard descriptor that is closed would be given to a table file, and
// the output written into that: /dev/null holds its place.
void hold_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

}  // namespace

int sweep(const std::vector<std::string_view>& arguments) {
  hold_closed_standard_descriptors();
  SweepStart start = start_sweep(arguments, [](const std::string& folder) {
    return std::make_unique<PosixFileOpener>(folder);
  });
  if (!start.sweep) return start.status;
  const SweepOptions& options = start.options;
  const std::unique_ptr<Sweep>& sweep = start.sweep;
  std::string problem;

  const StopSignals signals;
  stop_signal = 0;
  Output output;
  if (!output.open(options.output, problem)) {
    write_error("vist sweep: " + problem + "\n");
    return 1;
  }
  SweepProgress progress(sweep->count(), ::isatty(STDERR_FILENO) == 1 && !dumb_terminal());
  SweepOutput out;
  out.put = [&output](std::string_view bytes) { return output.put(bytes); };
  out.stopped = [] { return stop_signal != 0; };
  out.progress = [&progress](std::uint64_t done) { progress.update(done); };
  const int jobs = options.jobs > 0 ? options.jobs : processors();
  const SweepEnd end = run_sweep(*sweep, jobs, out);
  progress.clear();

  if (end == SweepEnd::done && stop_signal == 0) {
    if (output.finish(problem)) return 0;
    write_error("vist sweep: " + problem + "\n");
    return 1;
  }
  output.discard();
  if (stop_signal != 0) {
    const int signal_number = stop_signal.load();
    if (signal_number == SIGINT) return 128 + SIGINT;
    // Ended by the signal, as without a handler.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return 128 + signal_number;
  }
  if (end == SweepEnd::failed) {
    write_error("vist sweep: the sweep could not go on (out of memory)\n");
  } else if (output.error() != EPIPE || !options.output.empty()) {
    write_error("vist sweep: cannot write " + output.name() + ": " + std::strerror(output.error()) + "\n");
  }
  return 1;
}

}  // namespace vist::front_end
