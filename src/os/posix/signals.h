// The signals a run takes care of: Ctrl+C (SIGINT) is the user break; Ctrl+Z
// (SIGTSTP) suspends with the terminal given back and taken again on resume
// (also after a SIGSTOP from elsewhere, seen as SIGCONT); a resize
// (SIGWINCH) redraws; every other signal whose default action ends the
// process ends it by that signal, with the terminal restored first:
//
// - those that can come at any time without a fault behind them (SIGTERM,
//   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
//   SIGXFSZ, SIGPIPE, SIGSTKFLT, SIGIO, SIGPWR and the real-time signals)
//   are acted upon by the main line: every claim releases the terminal;
// - the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
//   SIGSYS) may mean that the program's own state is broken, so nothing of
//   it is trusted: a handler on a stack of its own puts back what
//   CrashCare records (below) by calls that are safe in a handler, then
//   the default action ends the process, a core dump where the system
//   makes one.
//
// A signal the process was started with ignored stays ignored.
//
// The other handlers only set flags (volatile sig_atomic_t), and
// interrupted calls restart, so a signal may come at any time; the main
// line acts upon the flags at known points, never in the middle of output:
// at every key, before every text (the break check), after every block read
// from a file, and inside every wait, which sleeps with the signals let
// through atomically (ppoll) so that none is missed between the look at the
// flags and the sleep. Reading the flags costs no system call.
#pragma once

#include <termios.h>

#include <csignal>
#include <memory>
#include <string_view>
#include <vector>

namespace vist {

// A part of a front end that changes the terminal and must give it back.
class TerminalClaim {
 public:
  virtual ~TerminalClaim() = default;
  // Before a suspension or a fatal signal: the terminal as it was found.
  // Must not wait long: the terminal may take no output at all.
  virtual void release() = 0;
  // After the process continues: the terminal as the run needs it.
  virtual void reclaim() = 0;
  // The terminal changed its size.
  virtual void resized() {}
};

// What a crash leaves to do for the terminal, recorded by the claims that
// changed it while they hold it. At most one of each; the handler reads
// them, so they live outside any object.
namespace crash_care {
// The input settings to put back on `fd` (tcsetattr); -1: none.
void restore_settings(int fd, const termios& settings);
void no_settings();
// `words` (static text) to write to the display at `fd`, non-blocking;
// then the descriptor's flags put back to `flags` (F_GETFL as found), in
// case the crash came while a write had made it non-blocking. -1: none.
void reset_display(int fd, int flags, std::string_view words);
void no_display();
}  // namespace crash_care

class SignalWatch {
 public:
  // Installs the handlers, and the stack of the crash handler.
  SignalWatch();
  // Puts back the previous handlers, stack and signal mask; a fatal signal
  // that came after the last look then ends the process by its default
  // action. Claims still added are not released here: finish them first.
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
  // Waits until `fd` takes output (or has failed), acting upon signals as
  // they come. A SIGINT is recorded, and ends this wait only `until_break`
  // (then `interrupt` while it is not taken): how long output may still
  // take after a break is the caller's to say.
  Wait wait_writable(int fd, int timeout_ms, bool until_break = false);

  // True once for each recorded SIGINT (several before one call count as
  // one).
  bool take_interrupt();

  // Acts upon the signals that came so far, without waiting.
  void poll();

  // Changes whenever signals have been acted upon: what was known about a
  // terminal before (how many bytes wait in it) may no longer hold, since
  // a suspension lets the shell read it.
  unsigned long acted() const { return acted_; }

 private:
  Wait wait_for(int fd, short events, int timeout_ms, bool interruptible);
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
  sigset_t old_mask_{};   // the mask at start-up
  sigset_t watched_{};    // every signal handled on the main line
  sigset_t sleep_mask_{}; // the mask inside a wait: all of them let through
  std::unique_ptr<char[]> crash_stack_;
  stack_t old_stack_{};
  std::vector<TerminalClaim*> claims_;
  bool interrupt_ = false;
  unsigned long acted_ = 0;
};

}  // namespace vist
