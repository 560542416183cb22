// The signals a run takes care of: Ctrl+C (SIGINT) is the user break; Ctrl+Z
// (SIGTSTP) suspends with the terminal given back and taken again on resume
// (also after a SIGSTOP from elsewhere, seen as SIGCONT); a resize
// (SIGWINCH) redraws; SIGTERM, SIGHUP and SIGQUIT end the process with the
// terminal restored first.
//
// The handlers only set flags (volatile sig_atomic_t). The signals other
// than SIGINT are blocked except inside SignalWatch's waits, so every one of
// them is acted upon on the main line, at a known point, never in the middle
// of output. SIGINT is not blocked: its handler only records the break, and
// the check before every text reads that record without a system call.
#pragma once

#include <csignal>
#include <vector>

namespace vist {

// A part of a front end that changes the terminal and must give it back.
class TerminalClaim {
 public:
  virtual ~TerminalClaim() = default;
  // Before a suspension or a fatal signal: the terminal as it was found.
  virtual void release() = 0;
  // After the process continues: the terminal as the run needs it.
  virtual void reclaim() = 0;
  // The terminal changed its size.
  virtual void resized() {}
};

class SignalWatch {
 public:
  // Installs the handlers (leaving alone a signal the process was started
  // with ignored) and blocks the signals outside the waits.
  SignalWatch();
  // Puts back the previous handlers and signal mask.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Claims are released in the reverse order of adding, reclaimed in order.
  void add(TerminalClaim& claim);
  void remove(TerminalClaim& claim);

  enum class Wait { ready, timeout, interrupt };
  // Waits until `fd` is readable (or has hung up), at most timeout_ms (-1:
  // no limit, 0: only looks), acting upon signals as they come. A fd of -1
  // waits for signals only. Returns `interrupt` while a SIGINT is recorded
  // and not yet taken.
  Wait wait_readable(int fd, int timeout_ms);

  // True once for each recorded SIGINT (several before one call count as
  // one). Costs no system call; the other signals wait for the next wait or
  // poll().
  bool take_interrupt();

  // Acts upon the signals that came so far, without waiting.
  void poll();

 private:
  Wait wait_blocked(int fd, int timeout_ms);
  void service();
  void release_all();
  void reclaim_all();
  void suspend();
  [[noreturn]] void terminate(int signal_number);
  void restore_actions();

  struct Saved {
    int signal_number;
    struct sigaction action;
  };
  std::vector<Saved> saved_;
  sigset_t old_mask_{};   // the mask at start-up: used inside the waits
  std::vector<TerminalClaim*> claims_;
  bool interrupt_ = false;
};

}  // namespace vist
