#include "os/posix/fd_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace vist {
namespace {

// A pipe whose write end is non-blocking and full.
struct FullPipe {
  FullPipe() {
    if (pipe(fds) != 0) return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, '.');
    while (write(fds[1], block.data(), block.size()) > 0) {
      filled += block.size();
    }
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
  std::size_t filled = 0;
};

std::string numbered(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + '\n';
  return text;
}

TEST(WriteAll, WaitsUntilAFullNonBlockingPipeTakesEveryByte) {
  FullPipe pipe;
  ASSERT_GT(pipe.filled, 0u);
  const std::string text = numbered(300000);
  std::string received;
  std::thread reader([&] {
    // A slow reader: the writer meets EAGAIN again and again.
    char buffer[1000];
    ssize_t n;
    while ((n = read(pipe.fds[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      if (received.size() >= pipe.filled + text.size()) break;
    }
  });
  EXPECT_TRUE(write_all(pipe.fds[1], text));
  reader.join();
  ASSERT_EQ(received.size(), pipe.filled + text.size());
  EXPECT_EQ(received.substr(pipe.filled), text);
}

TEST(WriteAll, AFailureSaysWhy) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  errno = 0;
  EXPECT_FALSE(write_all(full, "report"));
  EXPECT_EQ(errno, ENOSPC);
  close(full);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(write_all(fds[1], "report"));
  EXPECT_EQ(errno, EPIPE);
  std::signal(SIGPIPE, SIG_DFL);
  close(fds[1]);
}

TEST(WriteAll, AWaitThatGivesUpEndsTheWrite) {
  FullPipe pipe;
  int waits = 0;
  EXPECT_FALSE(write_all(pipe.fds[1], "x", [&](int) { return ++waits < 3; }));
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(waits, 3);
  EXPECT_FALSE(write_within(pipe.fds[1], "x", 20));
  EXPECT_EQ(errno, EAGAIN);
}

// The standard output a shell shares with us may be blocking: the wait
// still bounds the write, and the descriptor is left as it was found.
TEST(WriteAll, ABlockingDescriptorIsWrittenWithoutBlocking) {
  FullPipe pipe;
  const int flags = fcntl(pipe.fds[1], F_GETFL);
  ASSERT_EQ(fcntl(pipe.fds[1], F_SETFL, flags & ~O_NONBLOCK), 0);
  EXPECT_FALSE(write_within(pipe.fds[1], "x", 20, Writes::never_blocking));
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(fcntl(pipe.fds[1], F_GETFL) & O_NONBLOCK, 0);

  char buffer[4096];
  ASSERT_GT(read(pipe.fds[0], buffer, sizeof buffer), 0);
  EXPECT_EQ(write_without_blocking(pipe.fds[1], "y", 1), 1);
  EXPECT_EQ(fcntl(pipe.fds[1], F_GETFL) & O_NONBLOCK, 0);
}

// The keys of a terminal shared with the shell: a read finds nothing
// rather than waiting, and leaves the descriptor blocking.
TEST(ReadWithoutBlocking, AnEmptyBlockingDescriptorSaysSoAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  char byte = 0;
  errno = 0;
  EXPECT_EQ(read_without_blocking(fds[0], &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_EQ(read_without_blocking(fds[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'k');
  EXPECT_EQ(fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vist
