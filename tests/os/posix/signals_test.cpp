#include "os/posix/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vist {
namespace {

// Whether the process sleeps (in a wait: nothing else here does).
bool asleep(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") S") == 0;
}

struct CountingClaim : TerminalClaim {
  void release() override { log += 'r'; }
  void reclaim() override { log += 'c'; }
  void resized() override { log += 'z'; }
  std::string log;
};

TEST(SignalWatch, ASigintIsTakenOnce) {
  SignalWatch signals;
  EXPECT_FALSE(signals.take_interrupt());
  raise(SIGINT);
  raise(SIGINT);
  EXPECT_EQ(signals.wait_readable(-1, 1000), SignalWatch::Wait::interrupt);
  EXPECT_TRUE(signals.take_interrupt());
  EXPECT_FALSE(signals.take_interrupt());
}

// Outside the waits a SIGINT is recorded at once and taken without a wait,
// as the break check before every text does; inside a wait it wakes it.
TEST(SignalWatch, ASigintBetweenWaitsIsSeenByTheNextCheck) {
  SignalWatch signals;
  raise(SIGINT);
  EXPECT_TRUE(signals.take_interrupt());
  EXPECT_FALSE(signals.take_interrupt());

  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    while (!asleep(parent)) usleep(1000);
    kill(parent, SIGINT);
    _exit(0);
  }
  EXPECT_EQ(signals.wait_readable(-1, 5000), SignalWatch::Wait::interrupt);
  EXPECT_TRUE(signals.take_interrupt());
  int status = 0;
  waitpid(child, &status, 0);
}

TEST(SignalWatch, WaitsForAFileDescriptorOrTheTimeout) {
  SignalWatch signals;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(signals.wait_readable(fds[0], 0), SignalWatch::Wait::timeout);
  EXPECT_EQ(signals.wait_readable(fds[0], 20), SignalWatch::Wait::timeout);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(signals.wait_readable(fds[0], -1), SignalWatch::Wait::ready);
  close(fds[0]);
  close(fds[1]);
}

TEST(SignalWatch, ResizesAndContinuationsReachTheClaims) {
  SignalWatch signals;
  CountingClaim first, second;
  signals.add(first);
  signals.add(second);
  raise(SIGWINCH);
  signals.poll();
  raise(SIGCONT);
  EXPECT_EQ(signals.wait_readable(-1, 0), SignalWatch::Wait::timeout);
  EXPECT_EQ(first.log, "zc");
  EXPECT_EQ(second.log, "zc");
  signals.remove(first);
  raise(SIGWINCH);
  signals.poll();
  EXPECT_EQ(first.log, "zc");
  EXPECT_EQ(second.log, "zcz");
}

TEST(SignalWatch, PutsTheEarlierHandlersBack) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  { SignalWatch signals; }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler);
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGINT));
}

// Runs `body` in a child with a claim that reports its release on a pipe,
// and a second pipe for the body to write to (`words`); returns the child's
// wait status, whether the claim was released, and what reached `words`.
struct ChildEnd {
  int status = 0;
  bool released = false;
  std::string written;
};

template <class Body>
ChildEnd in_child(Body body) {
  int fds[2];
  int words[2];
  if (pipe(fds) != 0 || pipe(words) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct Reporter : TerminalClaim {
      explicit Reporter(int fd) : fd_(fd) {}
      void release() override { (void)!write(fd_, "r", 1); }
      void reclaim() override {}
      int fd_;
    } reporter(fds[1]);
    body(reporter, words[1]);
    _exit(0);
  }
  close(fds[1]);
  close(words[1]);
  ChildEnd end;
  waitpid(child, &end.status, 0);
  char c = 0;
  end.released = read(fds[0], &c, 1) == 1;
  char buffer[256];
  ssize_t n;
  while ((n = read(words[0], buffer, sizeof buffer)) > 0)
    end.written.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  close(words[0]);
  return end;
}

// Every signal whose default action ends the process ends it that way,
// after every claim has given the terminal back: at the next look, inside
// a wait or out of it.
TEST(SignalWatch, EveryFatalSignalReleasesTheClaimsFirst) {
  std::vector<int> fatal_signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                    SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGSTKFLT, SIGIO,   SIGPWR};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) fatal_signals.push_back(s);
  for (int fatal : fatal_signals) {
    for (bool in_wait : {false, true}) {
      const ChildEnd end = in_child([&](TerminalClaim& claim, int) {
        SignalWatch signals;
        signals.add(claim);
        raise(fatal);  // recorded only
        if (in_wait) signals.wait_readable(-1, 5000);
        else signals.poll();
        signals.remove(claim);
      });
      ASSERT_TRUE(WIFSIGNALED(end.status)) << strsignal(fatal) << " " << end.status;
      EXPECT_EQ(WTERMSIG(end.status), fatal) << strsignal(fatal);
      EXPECT_TRUE(end.released) << strsignal(fatal);
    }
  }
}

// A crash: nothing of the program is asked, claims included; the handler,
// on a stack of its own, puts back the recorded input settings and writes
// the recorded words, and the process ends by the signal itself. A stack
// that has overflowed is the case that needs the handler's own stack.
int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: the recursion only ends by the fault
  return deeper(depth + 1) + frame[0];
}

TEST(SignalWatch, ACrashRestoresTheRecordedTerminalAndEndsByItsSignal) {
  const struct {
    const char* what;
    int signal_number;
    void (*crash)();
  } cases[] = {
      {"SIGSEGV sent", SIGSEGV, [] { raise(SIGSEGV); }},
      {"SIGBUS sent", SIGBUS, [] { raise(SIGBUS); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      {"a stack overflow", SIGSEGV, [] { deeper(1); }},
  };
  for (const auto& c : cases) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int input = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(input, 0);
    termios found{};
    ASSERT_EQ(tcgetattr(input, &found), 0);
    const ChildEnd end = in_child([&](TerminalClaim& claim, int words) {
      SignalWatch signals;
      signals.add(claim);
      termios raw = found;
      cfmakeraw(&raw);
      tcsetattr(input, TCSANOW, &raw);
      crash_care::restore_settings(input, found);
      crash_care::reset_display(words, fcntl(words, F_GETFL), "the last words");
      c.crash();
    });
    termios after{};
    ASSERT_EQ(tcgetattr(input, &after), 0);
    close(input);
    close(terminal);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << c.what << " " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), c.signal_number) << c.what;
    EXPECT_FALSE(end.released) << c.what;  // the claim was not asked
    EXPECT_EQ(end.written, "the last words") << c.what;
    EXPECT_EQ(after.c_lflag, found.c_lflag) << c.what;
    EXPECT_EQ(after.c_iflag, found.c_iflag) << c.what;
  }
}

TEST(SignalWatch, ASignalIgnoredAtTheStartStaysIgnored) {
  const ChildEnd end = in_child([](TerminalClaim& claim, int) {
    std::signal(SIGPIPE, SIG_IGN);
    SignalWatch signals;
    signals.add(claim);
    raise(SIGPIPE);
    signals.poll();
    signals.remove(claim);
    _exit(7);
  });
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 7);
  EXPECT_FALSE(end.released);
}

// One that comes after the last look is not lost when the watch goes.
TEST(SignalWatch, AFatalSignalNotYetActedUponEndsTheProcessAtTheEnd) {
  const ChildEnd end = in_child([](TerminalClaim&, int) {
    {
      SignalWatch signals;
      raise(SIGTERM);
    }
    _exit(7);
  });
  ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
}

// Output must not be cut short by Ctrl+C: the wait goes on, the break
// stays recorded for the next check.
TEST(SignalWatch, AWaitForOutputIsNotEndedByASigint) {
  SignalWatch signals;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string block(65536, 'x');
  while (write(fds[1], block.data(), block.size()) > 0) {
  }
  raise(SIGINT);
  EXPECT_EQ(signals.wait_writable(fds[1], 30), SignalWatch::Wait::timeout);
  EXPECT_TRUE(signals.take_interrupt());
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  char buffer[65536];
  while (read(fds[0], buffer, sizeof buffer) > 0) {
  }
  EXPECT_EQ(signals.wait_writable(fds[1], -1), SignalWatch::Wait::ready);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vist
