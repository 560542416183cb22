#include "os/posix/stream_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "os/posix/signals.h"
#include "os/posix/stream_keys.h"

namespace vist {
namespace {

// The read end of a pipe with `bytes` in it, the write end kept open
// unless `close_after` says otherwise.
class PipeFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    close_writer();
  }
  void write_bytes(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  int reader() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

std::string names(KeySource& keys, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const Key key = keys.wait_key();
    if (!out.empty()) out += ' ';
    switch (key.kind) {
      case KeyKind::character: out += key.ch == ' ' ? std::string("SP") : std::string(1, key.ch); break;
      case KeyKind::backspace: out += "BS"; break;
      case KeyKind::left: out += "LEFT"; break;
      case KeyKind::escape: out += "ESC"; break;
      case KeyKind::enter: out += "ENTER"; break;
      case KeyKind::other: out += "OTHER"; break;
      case KeyKind::end_of_input: out += "EOI"; break;
    }
  }
  return out;
}

using StreamKeysTest = PipeFixture;

TEST_F(StreamKeysTest, KeysInOrderThenTheEndOfInputForEver) {
  PipeKeys keys(reader());
  write_bytes("1\x1b[D2\r\n\x1bx\x7f");
  close_writer();
  EXPECT_EQ(names(keys, 9), "1 LEFT 2 ENTER ESC x BS ENTER EOI");
  EXPECT_EQ(names(keys, 2), "EOI EOI");
  EXPECT_FALSE(keys.take_break());
}

TEST_F(StreamKeysTest, ABreakByteCountsInItsPlace) {
  PipeKeys keys(reader());
  write_bytes("0.3\x03" "7\r");
  EXPECT_FALSE(keys.take_break());  // nothing is read ahead to find it
  EXPECT_EQ(names(keys, 3), "0 . 3");
  EXPECT_FALSE(keys.take_break());
  EXPECT_EQ(names(keys, 2), "OTHER OTHER");  // the break's turn, until it is taken
  EXPECT_TRUE(keys.take_break());
  EXPECT_FALSE(keys.take_break());
  // Only what was read is dropped; the bytes after it stay in the pipe.
  keys.discard_keys();
  EXPECT_EQ(names(keys, 2), "7 ENTER");
}

TEST_F(StreamKeysTest, ReadsNoByteBeyondTheKeysTaken) {
  PipeKeys keys(reader());
  write_bytes("1 9\recho next\r");
  EXPECT_EQ(names(keys, 4), "1 SP 9 ENTER");
  char rest[32] = {};
  EXPECT_EQ(read(reader(), rest, sizeof rest), 10);
  EXPECT_EQ(std::string(rest), "echo next\r");
}

TEST_F(StreamKeysTest, BringsTheScreenUpToDateBeforeEveryWait) {
  int waits = 0;
  PipeKeys keys(reader(), nullptr, [&waits] { ++waits; });
  write_bytes("ab");
  EXPECT_FALSE(keys.take_break());
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(names(keys, 2), "a b");
  EXPECT_EQ(waits, 2);
}

TEST_F(StreamKeysTest, ATerminalsLoneEscIsTheEscKeyAfterAShortSilence) {
  StreamKeys keys(reader(), DecoderOptions{DecoderMode::terminal, 0x7f, true}, nullptr);
  write_bytes("a\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(names(keys, 2), "a ESC");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(KeyDecoder::escape_timeout_ms));
  write_bytes("\x1b[D\x1b[C\xd0\xb4z");
  EXPECT_EQ(names(keys, 4), "LEFT OTHER OTHER z");
}

TEST_F(StreamKeysTest, ASigintIsABreakAndEndsAWait) {
  SignalWatch signals;
  PipeKeys keys(reader(), &signals);
  raise(SIGINT);  // blocked until the key source looks
  EXPECT_EQ(names(keys, 1), "OTHER");
  EXPECT_TRUE(keys.take_break());
  EXPECT_FALSE(keys.take_break());
  write_bytes("k");
  EXPECT_EQ(names(keys, 1), "k");
}

// A pseudo-terminal in raw mode: the keyboard's end, and the terminal a
// program reads.
struct RawPty {
  RawPty() {
    keyboard = posix_openpt(O_RDWR | O_NOCTTY);
    if (keyboard < 0 || grantpt(keyboard) != 0 || unlockpt(keyboard) != 0) return;
    terminal = open(ptsname(keyboard), O_RDWR | O_NOCTTY);
    termios raw{};
    if (terminal < 0 || tcgetattr(terminal, &raw) != 0) return;
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
  }
  ~RawPty() {
    if (terminal >= 0) close(terminal);
    if (keyboard >= 0) close(keyboard);
  }
  // Types `bytes` and waits until the terminal holds them all.
  bool type(const std::string& bytes) const {
    if (write(keyboard, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = 0;
    while (ioctl(terminal, FIONREAD, &count) == 0 && count < static_cast<int>(bytes.size())) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return count == static_cast<int>(bytes.size());
  }
  int keyboard = -1;
  int terminal = -1;
};

// Keys the terminal drops after they were counted and before they were
// read (a break or a suspension typed behind them flushes its input, and
// so may another program) must leave a wait that a signal ends, not a read
// that holds every signal back until the next key.
TEST(StreamKeysOnATerminal, KeysDroppedBeforeTheirReadLeaveAWaitThatASignalEnds) {
  const RawPty pty;
  ASSERT_GE(pty.terminal, 0);
  SignalWatch signals;
  int waits = 0;
  StreamKeys keys(pty.terminal, DecoderOptions{DecoderMode::terminal, 0x7f, true}, &signals,
                  [&] {
                    if (++waits == 2) tcflush(pty.terminal, TCIFLUSH);  // "b" counted, not read
                  });
  ASSERT_TRUE(pty.type("ab"));
  EXPECT_EQ(names(keys, 1), "a");

  // A SIGINT from elsewhere while the key source waits; a key long after,
  // should the signal have gone unseen.
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread elsewhere([&] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the signal is the main thread's
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGINT);
    std::unique_lock<std::mutex> held(lock);
    if (!ended.wait_for(held, std::chrono::seconds(3), [&] { return done; }))
      (void)!write(pty.keyboard, "z", 1);
  });
  const std::string got = names(keys, 1);
  {
    const std::lock_guard<std::mutex> held(lock);
    done = true;
  }
  ended.notify_one();
  elsewhere.join();
  EXPECT_EQ(got, "OTHER");
  EXPECT_TRUE(keys.take_break());
}

}  // namespace
}  // namespace vist
