#include "os/posix/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

namespace vist {
namespace {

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
    usleep(50 * 1000);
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

// Runs `body` in a child with a SignalWatch and a claim that reports its
// release on a pipe; returns the child's wait status and whether the claim
// was released.
struct ChildEnd {
  int status = 0;
  bool released = false;
};

template <class Body>
ChildEnd in_child(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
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
    body(reporter);
    _exit(0);
  }
  close(fds[1]);
  ChildEnd end;
  waitpid(child, &end.status, 0);
  char c = 0;
  end.released = read(fds[0], &c, 1) == 1;
  close(fds[0]);
  return end;
}

// Every signal whose default action ends the process ends it that way,
// after every claim has given the terminal back: at the next look, inside
// a wait or out of it.
TEST(SignalWatch, EveryFatalSignalReleasesTheClaimsFirst) {
  for (int fatal : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                    SIGXCPU, SIGXFSZ, SIGPIPE}) {
    for (bool in_wait : {false, true}) {
      const ChildEnd end = in_child([&](TerminalClaim& claim) {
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

TEST(SignalWatch, ASignalIgnoredAtTheStartStaysIgnored) {
  const ChildEnd end = in_child([](TerminalClaim& claim) {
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
  const ChildEnd end = in_child([](TerminalClaim&) {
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
