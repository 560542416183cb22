/*
 * Tests SignalWatch with real signals, raised in the test process itself or sent by a forked
 * child. Signals are noted when they arrive and acted on in wait_readable, poll or take_interrupt,
 * which is why the tests call one of these after raising. The claims that were added are told of
 * resizes, continuations and fatal signals; for the fatal ones a child dies in place of the test.
 */
#include "platform/posix/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace vist {
namespace {

// Notes its calls as letters, so one comparison checks their number and their order.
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
  // With -1 there is no descriptor to watch, so just a signal or the timeout can end the wait.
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
    // Gives the parent 50 ms to get into its wait, so that the signal has to wake it.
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
  // No time limit here: the byte written just before must end the wait.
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
  // A continuation is passed on within the wait but does not count as its result, which stays
  // timeout.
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
  // A null set only reads the mask, to see that SIGINT was not left blocked.
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGINT));
}

// SIGTERM and SIGHUP end the process the way they would without a
// handler, after every claim has given the terminal back.
TEST(SignalWatch, AFatalSignalReleasesTheClaimsFirst) {
  for (int fatal : {SIGTERM, SIGHUP}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct Reporter : TerminalClaim {
        explicit Reporter(int fd) : fd_(fd) {}
        void release() override { (void)!write(fd_, "released", 8); }
        void reclaim() override {}
        int fd_;
      } reporter(fds[1]);
      SignalWatch signals;
      signals.add(reporter);
      raise(fatal);
      signals.wait_readable(-1, 5000);
      _exit(0);  // not reached
    }
    // Without this the read below would not end if the child died without writing, as a write end
    // would still be open here.
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Dying by the signal is required; an ordinary exit, even with status 0, fails here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), fatal);
    char buffer[16] = {};
    EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer), "released");
    close(fds[0]);
  }
}

}  // namespace
}  // namespace vist
