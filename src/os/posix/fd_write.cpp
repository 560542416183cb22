/*
 * Sends bytes to a descriptor in a loop that writes, drops what was taken and waits when no more
 * fits. The wait is a callback, so the variant with a time limit is the same loop with a wait that
 * knows its deadline. Single non-blocking calls borrow O_NONBLOCK, and errno carries the reason
 * for a failure out to the caller.
 */
#include "os/posix/fd_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vist {
namespace {

bool poll_writable(int fd, int timeout_ms) {
  pollfd pfd{fd, POLLOUT, 0};
  for (;;) {
    const int n = ::poll(&pfd, 1, timeout_ms);
    if (n != 0 && !(n < 0 && errno == EINTR)) return true;  // a failure: the write reports it
    if (n == 0) return false;
  }
}

// `call` once with O_NONBLOCK on the open file description, put back after.
template <typename Call>
ssize_t without_blocking(int fd, const Call& call) {
  const int flags = ::fcntl(fd, F_GETFL);
  // Flags that could not be read, or that already hold O_NONBLOCK, are left alone and not put
  // back.
  const bool set_here = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (set_here) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = call();
  // The second fcntl may overwrite errno, which write_all reads to tell a full descriptor from a
  // failed one.
  const int call_errno = errno;
  if (set_here) ::fcntl(fd, F_SETFL, flags);
  errno = call_errno;
  return n;
}

}  // namespace

ssize_t write_without_blocking(int fd, const void* data, std::size_t size) {
  return without_blocking(fd, [&] { return ::write(fd, data, size); });
}

ssize_t read_without_blocking(int fd, void* data, std::size_t size) {
  return without_blocking(fd, [&] { return ::read(fd, data, size); });
}

bool write_all(int fd, std::string_view bytes, const WaitWritable& wait, Writes writes) {
  while (!bytes.empty()) {
    const ssize_t n = writes == Writes::never_blocking
                          ? write_without_blocking(fd, bytes.data(), bytes.size())
                          : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const bool more = wait ? wait(fd) : poll_writable(fd, -1);
    if (!more) {
      // The wait may have left another value in errno.
      errno = EAGAIN;
      return false;
    }
  }
  return true;
}

bool write_within(int fd, std::string_view bytes, int timeout_ms, Writes writes) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  return write_all(
      fd, bytes,
      [deadline](int descriptor) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With a limit of 500 ms and 200 gone, poll gets 300. Nothing left gives up here, since a
        // negative timeout would make poll wait forever.
        return left.count() > 0 && poll_writable(descriptor, static_cast<int>(left.count()));
      },
      writes);
}

}  // namespace vist
