#include "os/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <iterator>

namespace vist {
namespace {

// Set by the handlers, taken by SignalWatch on the main line.
volatile std::sig_atomic_t got_interrupt = 0;
volatile std::sig_atomic_t got_suspend = 0;
volatile std::sig_atomic_t got_continue = 0;
volatile std::sig_atomic_t got_resize = 0;
volatile std::sig_atomic_t got_terminate = 0;  // the first fatal signal's number
volatile std::sig_atomic_t got_any = 0;        // any of them: the one flag a look reads

// The signals whose default action ends the process and that can come
// without a fault behind them; the real-time signals are added at start-up
// (their range is the C library's to say).
constexpr int fatal_fixed[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
#ifdef SIGSTKFLT
                               SIGSTKFLT,
#endif
#ifdef SIGPWR
                               SIGPWR,
#endif
                               SIGIO};
constexpr int others[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
// Those that a fault of the program raises (or anyone may send as if).
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

std::vector<int> fatal_signals() {
  std::vector<int> list(std::begin(fatal_fixed), std::end(fatal_fixed));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
  return list;
}

// The crash handler's stack: enough for a handler built with sanitizers.
std::size_t crash_stack_size() {
  constexpr std::size_t at_least = std::size_t{64} * 1024;
  return std::max(at_least, static_cast<std::size_t>(MINSIGSTKSZ));
}

// What the crash handler does, as crash_care records it. A writer marks
// an entry unused (-1) before it changes the rest, and the fences keep the
// compiler from moving the stores across: a handler coming in between
// sees an entry either whole or unused.
struct CrashRecord {
  volatile std::sig_atomic_t settings_fd = -1;
  termios settings{};
  volatile std::sig_atomic_t display_fd = -1;
  volatile std::sig_atomic_t display_flags = -1;
  const char* volatile words = nullptr;
  volatile std::size_t words_size = 0;
};
CrashRecord crash_record;

extern "C" void on_crash(int signal_number) {
  const int saved_errno = errno;
  const int settings_fd = crash_record.settings_fd;
  if (settings_fd >= 0) tcsetattr(settings_fd, TCSANOW, &crash_record.settings);
  const int display_fd = crash_record.display_fd;
  if (display_fd >= 0) {
    // Never blocking: a terminal that takes no output must not keep the
    // process from ending.
    const int flags = crash_record.display_flags;
    if (flags >= 0) fcntl(display_fd, F_SETFL, flags | O_NONBLOCK);
    const char* words = crash_record.words;
    std::size_t left = crash_record.words_size;
    while (left > 0) {
      const ssize_t n = write(display_fd, words, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      words += n;
      left -= static_cast<std::size_t>(n);
    }
    if (flags >= 0) fcntl(display_fd, F_SETFL, flags);
  }
  // The default action by the same signal, at once; a fault that comes
  // back when the handler returns would end the process the same way.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

extern "C" void on_signal(int signal_number) {
  got_any = 1;
  switch (signal_number) {
    case SIGINT: got_interrupt = 1; break;
    case SIGTSTP: got_suspend = 1; break;
    case SIGCONT: got_continue = 1; break;
    case SIGWINCH: got_resize = 1; break;
    default:
      if (got_terminate == 0) got_terminate = signal_number;
      break;
  }
}

// Takes a flag: true when it was set.
bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

sigset_t watched_set(const std::vector<int>& fatal) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : fatal) sigaddset(&set, s);
  for (int s : others) sigaddset(&set, s);
  return set;
}

sigset_t only(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  return set;
}

void set_default(int signal_number, struct sigaction* previous) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, previous);
}

// Ends the process by `signal_number` with its default action, as it would
// have ended without a handler; the exit status only if that cannot be.
[[noreturn]] void die_by(int signal_number) {
  set_default(signal_number, nullptr);
  const sigset_t set = only(signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

}  // namespace

namespace crash_care {

void restore_settings(int fd, const termios& settings) {
  crash_record.settings_fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_record.settings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_record.settings_fd = fd;
}

void no_settings() { crash_record.settings_fd = -1; }

void reset_display(int fd, int flags, std::string_view words) {
  crash_record.display_fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_record.display_flags = flags;
  crash_record.words = words.data();
  crash_record.words_size = words.size();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_record.display_fd = fd;
}

void no_display() { crash_record.display_fd = -1; }

}  // namespace crash_care

SignalWatch::SignalWatch() {
  const std::vector<int> fatal = fatal_signals();
  watched_ = watched_set(fatal);
  got_any = 0;
  got_interrupt = 0;
  got_suspend = 0;
  got_continue = 0;
  got_resize = 0;
  got_terminate = 0;
  sigprocmask(SIG_SETMASK, nullptr, &old_mask_);
  const auto install = [this](int s, void (*handler)(int), int flags, const sigset_t& mask) {
    Saved saved{s, {}};
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = flags;
    // One call that also gives the old action; a signal ignored by whoever
    // started us (a background job's SIGINT, nohup's SIGHUP, a SIGPIPE
    // turned into EPIPE) is then ignored again at once and stays so.
    sigaction(s, &action, &saved.action);
    if (saved.action.sa_handler == SIG_IGN && s != SIGCONT && s != SIGWINCH) {
      sigaction(s, &saved.action, nullptr);
      return;
    }
    saved_.push_back(saved);
  };
  saved_.reserve(std::size(others) + fatal.size() + std::size(crashes));
  // Held back while the handlers go in, so that none reaches ours before
  // an ignored one is ignored again (which also drops it).
  sigprocmask(SIG_BLOCK, &watched_, nullptr);
  sigset_t none;
  sigemptyset(&none);
  for (int s : others) install(s, on_signal, SA_RESTART, none);
  for (int s : fatal) install(s, on_signal, SA_RESTART, none);

  const std::size_t size = crash_stack_size();
  // Left as it comes: zeroing it would touch every page of it on every run.
  crash_stack_ = std::make_unique_for_overwrite<char[]>(size);
  stack_t stack{};
  stack.ss_sp = crash_stack_.get();
  stack.ss_size = size;
  sigaltstack(&stack, &old_stack_);
  sigset_t all;
  sigfillset(&all);
  for (int s : crashes) install(s, on_crash, static_cast<int>(SA_ONSTACK | SA_RESETHAND), all);

  // Every watched signal comes through outside the waits.
  sigprocmask(SIG_UNBLOCK, &watched_, nullptr);
  sigprocmask(SIG_SETMASK, nullptr, &sleep_mask_);
}

SignalWatch::~SignalWatch() {
  claims_.clear();
  restore_actions();
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  if (got_terminate != 0) die_by(got_terminate);
}

void SignalWatch::restore_actions() {
  for (const Saved& saved : saved_) sigaction(saved.signal_number, &saved.action, nullptr);
  saved_.clear();
  if (crash_stack_) {
    sigaltstack(&old_stack_, nullptr);
    crash_stack_.reset();
  }
}

void SignalWatch::add(TerminalClaim& claim) { claims_.push_back(&claim); }

void SignalWatch::remove(TerminalClaim& claim) {
  claims_.erase(std::remove(claims_.begin(), claims_.end(), &claim), claims_.end());
}

void SignalWatch::release_all() {
  for (auto it = claims_.rbegin(); it != claims_.rend(); ++it) (*it)->release();
}

void SignalWatch::reclaim_all() {
  for (TerminalClaim* claim : claims_) claim->reclaim();
}

SignalWatch::Wait SignalWatch::wait_readable(int fd, int timeout_ms) {
  return wait_for(fd, POLLIN, timeout_ms, true);
}

SignalWatch::Wait SignalWatch::wait_writable(int fd, int timeout_ms, bool until_break) {
  return wait_for(fd, POLLOUT, timeout_ms, until_break);
}

SignalWatch::Wait SignalWatch::wait_for(int fd, short events, int timeout_ms, bool interruptible) {
  // A descriptor that is ready already needs no sleep, and so none of the
  // care below: one look, as for every byte of piped keys.
  service();
  if (interruptible && interrupt_) return Wait::interrupt;
  if (fd >= 0) {
    pollfd pfd{fd, events, 0};
    if (::poll(&pfd, 1, 0) > 0) return Wait::ready;
    if (timeout_ms == 0) return Wait::timeout;
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  // Held back between the last look at the flags and the sleep, which lets
  // them through again: one coming in between wakes the sleep instead of
  // waiting for the next key. The sleep lets them through even inside
  // another wait (output while a signal is acted upon), whose mask holds
  // them back.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &watched_, &before);

  Wait result = Wait::ready;
  for (;;) {
    service();
    if (interruptible && interrupt_) {
      result = Wait::interrupt;
      break;
    }
    timespec limit{};
    timespec* limit_ptr = nullptr;
    if (timeout_ms >= 0) {
      const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      limit.tv_sec = static_cast<std::time_t>(ns / 1000000000);
      limit.tv_nsec = static_cast<long>(ns % 1000000000);
      limit_ptr = &limit;
    }
    pollfd pfd{fd, events, 0};
    const int n = ppoll(&pfd, fd >= 0 ? 1 : 0, limit_ptr, &sleep_mask_);
    if (n > 0 || (n < 0 && errno != EINTR)) {
      result = Wait::ready;  // a failure is left for the read or write to report
    } else if (n == 0 && timeout_ms >= 0) {
      result = Wait::timeout;
    } else {
      continue;  // a signal came: act upon it, then go on waiting for what is left
    }
    service();
    if (interruptible && interrupt_) result = Wait::interrupt;
    break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

void SignalWatch::poll() { service(); }

bool SignalWatch::take_interrupt() {
  if (got_any != 0 && take(got_interrupt)) interrupt_ = true;
  const bool was = interrupt_;
  interrupt_ = false;
  return was;
}

void SignalWatch::service() {
  if (got_any == 0) return;
  got_any = 0;
  ++acted_;
  if (got_terminate != 0) terminate(got_terminate);
  if (take(got_interrupt)) interrupt_ = true;
  if (take(got_suspend)) suspend();
  if (take(got_continue)) reclaim_all();  // stopped and continued from elsewhere
  if (take(got_resize))
    for (TerminalClaim* claim : claims_) claim->resized();
}

void SignalWatch::suspend() {
  release_all();
  // Stop the way Ctrl+Z stops a program without a handler, then go on here
  // once continued. SIGTSTP may be held back by a wait just now.
  struct sigaction ours {};
  set_default(SIGTSTP, &ours);
  const sigset_t tstp = only(SIGTSTP);
  sigset_t mask;
  sigprocmask(SIG_UNBLOCK, &tstp, &mask);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that woke us is no cause for a second reclaim: taken here
  // when a wait holds it back, else its handler has run by now.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGCONT) == 1) {
    const sigset_t cont = only(SIGCONT);
    const timespec zero{};
    sigtimedwait(&cont, nullptr, &zero);
  }
  got_continue = 0;
  reclaim_all();
}

void SignalWatch::terminate(int signal_number) {
  release_all();
  claims_.clear();
  restore_actions();
  die_by(signal_number);
}

}  // namespace vist
