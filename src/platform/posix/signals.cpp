#include "platform/posix/signals.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace vist {
namespace {

// Set by the handlers, taken by SignalWatch on the main line.
volatile std::sig_atomic_t got_interrupt = 0;
volatile std::sig_atomic_t got_suspend = 0;
volatile std::sig_atomic_t got_continue = 0;
volatile std::sig_atomic_t got_resize = 0;
volatile std::sig_atomic_t got_terminate = 0;  // the signal number

constexpr int watched[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void on_signal(int signal_number) {
  switch (signal_number) {
    case SIGINT: got_interrupt = 1; break;
    case SIGTSTP: got_suspend = 1; break;
    case SIGCONT: got_continue = 1; break;
    case SIGWINCH: got_resize = 1; break;
    default: got_terminate = signal_number; break;
  }
}

// Takes a flag: true when it was set.
bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

sigset_t watched_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : watched) sigaddset(&set, s);
  return set;
}

// The signals kept blocked outside the waits: all but SIGINT. Its handler
// only sets a flag and interrupted calls restart, so it may come at any
// time, and the break check before every text is a plain read of that flag
// instead of a system call.
sigset_t blocked_set() {
  sigset_t set = watched_set();
  sigdelset(&set, SIGINT);
  return set;
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

SignalWatch::SignalWatch() {
  got_interrupt = 0;
  got_suspend = 0;
  got_continue = 0;
  got_resize = 0;
  got_terminate = 0;
  const sigset_t set = blocked_set();
  sigprocmask(SIG_BLOCK, &set, &old_mask_);
  const sigset_t interrupt = interrupt_set();
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  for (int s : watched) {
    Saved saved{s, {}};
    sigaction(s, nullptr, &saved.action);
    // A signal ignored by whoever started us (a background job's SIGINT,
    // nohup's SIGHUP) stays ignored.
    if (saved.action.sa_handler == SIG_IGN && s != SIGCONT && s != SIGWINCH) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = s == SIGINT ? SA_RESTART : 0;
    sigaction(s, &action, nullptr);
    saved_.push_back(saved);
  }
}

SignalWatch::~SignalWatch() {
  restore_actions();
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

void SignalWatch::restore_actions() {
  for (const Saved& saved : saved_) sigaction(saved.signal_number, &saved.action, nullptr);
  saved_.clear();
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
  // SIGINT too is held back between the last look at the flags and the
  // sleep, so that one coming in between wakes the sleep instead of being
  // missed until the next key. A look that does not sleep needs no care.
  if (timeout_ms == 0) return wait_blocked(fd, 0);
  const sigset_t interrupt = interrupt_set();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  const Wait result = wait_blocked(fd, timeout_ms);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

SignalWatch::Wait SignalWatch::wait_blocked(int fd, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  sigset_t wait_mask = old_mask_;
  for (int s : watched) sigdelset(&wait_mask, s);

  for (;;) {
    service();
    if (interrupt_) return Wait::interrupt;

    timespec limit{};
    timespec* limit_ptr = nullptr;
    if (timeout_ms >= 0) {
      const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      limit.tv_sec = static_cast<std::time_t>(ns / 1000000000);
      limit.tv_nsec = static_cast<long>(ns % 1000000000);
      limit_ptr = &limit;
    }
    pollfd pfd{fd, POLLIN, 0};
    const int n = ppoll(&pfd, fd >= 0 ? 1 : 0, limit_ptr, &wait_mask);
    if (n > 0) {
      service();
      return interrupt_ ? Wait::interrupt : Wait::ready;
    }
    if (n < 0 && errno != EINTR) return Wait::ready;  // let the read report it
    if (n == 0 && timeout_ms >= 0) {
      service();
      return interrupt_ ? Wait::interrupt : Wait::timeout;
    }
    // A signal came: act upon it, then go on waiting for what is left.
  }
}

void SignalWatch::poll() {
  // Lets signals that are pending but blocked be delivered, without waiting.
  sigset_t wait_mask = old_mask_;
  for (int s : watched) sigdelset(&wait_mask, s);
  const timespec zero{};
  ppoll(nullptr, 0, &zero, &wait_mask);
  service();
}

bool SignalWatch::take_interrupt() {
  if (take(got_interrupt)) interrupt_ = true;
  const bool was = interrupt_;
  interrupt_ = false;
  return was;
}

void SignalWatch::service() {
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
  // once continued.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t only_tstp;
  sigemptyset(&only_tstp);
  sigaddset(&only_tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only_tstp, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &only_tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that woke us is pending, blocked: take it here, so that
  // the terminal is not taken a second time.
  sigset_t only_cont;
  sigemptyset(&only_cont);
  sigaddset(&only_cont, SIGCONT);
  const timespec zero{};
  while (sigtimedwait(&only_cont, nullptr, &zero) > 0) {
  }
  got_continue = 0;
  reclaim_all();
}

void SignalWatch::terminate(int signal_number) {
  release_all();
  restore_actions();
  // End the way the signal would have ended a program without a handler.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal_number);
}

}  // namespace vist
