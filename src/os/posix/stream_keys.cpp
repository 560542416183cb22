#include "os/posix/stream_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "os/posix/fd_write.h"
#include "os/posix/signals.h"

namespace vist {

StreamKeys::StreamKeys(int fd, DecoderOptions options, SignalWatch* signals,
                       std::function<void()> before_wait)
    : fd_(fd),
      timed_(options.mode == DecoderMode::terminal),
      terminal_(isatty(fd) == 1),
      queue_(options),
      signals_(signals),
      before_wait_(std::move(before_wait)) {}

Key StreamKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    // Keys that never run out (`yes | vist`) must not keep signals waiting.
    if (signals_ != nullptr) signals_->poll();
    if (const auto key = queue_.next_key()) return *key;
    if (byte_waiting()) {
      read_byte();
      continue;
    }
    // A terminal that has sent ESC gets a moment for the rest of the
    // sequence; without it, the ESC was the Esc key.
    const bool timed = timed_ && queue_.pending();
    switch (wait_for_bytes(timed ? KeyDecoder::escape_timeout_ms : -1)) {
      case Outcome::read:
        count_waiting();
        read_byte();
        break;
      case Outcome::timeout: queue_.timeout(); break;
      case Outcome::interrupt: return Key{KeyKind::other, 0};
    }
  }
}

bool StreamKeys::take_break() {
  bool taken = queue_.take_break();
  if (signals_ != nullptr) {
    signals_->poll();  // the other signals too, before every text
    if (signals_->take_interrupt()) taken = true;
  }
  return taken;
}

void StreamKeys::discard_keys() {
  queue_.discard();
  waiting_ = 0;
  if (isatty(fd_) != 0) tcflush(fd_, TCIFLUSH);
}

StreamKeys::Outcome StreamKeys::wait_for_bytes(int timeout_ms) {
  if (signals_ != nullptr) {
    switch (signals_->wait_readable(fd_, timeout_ms)) {
      case SignalWatch::Wait::ready: return Outcome::read;
      case SignalWatch::Wait::timeout: return Outcome::timeout;
      case SignalWatch::Wait::interrupt: return Outcome::interrupt;
    }
  }
  pollfd pfd{fd_, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&pfd, 1, timeout_ms);
    if (n > 0) return Outcome::read;
    if (n == 0) return Outcome::timeout;
    if (errno != EINTR) return Outcome::read;  // the read reports it
  }
}

bool StreamKeys::byte_waiting() const {
  return waiting_ > 0 && (signals_ == nullptr || signals_->acted() == waiting_as_of_);
}

void StreamKeys::count_waiting() {
  int count = 0;
  waiting_ = ioctl(fd_, FIONREAD, &count) == 0 ? count : 0;
  waiting_as_of_ = signals_ != nullptr ? signals_->acted() : 0;
}

// One byte at a time: a terminal in raw mode hands over everything typed,
// the next command for the shell included, to a larger read. Never
// blocking on a terminal: the bytes counted or seen there can be gone by
// the read (a break or a suspension typed behind them flushes the input,
// and so may another program), and a read that then waits for the next
// key leaves every signal unattended meanwhile, the break that flushed
// them included; waiting is the wait's, which signals end.
void StreamKeys::read_byte() {
  if (waiting_ > 0) --waiting_;
  std::uint8_t byte = 0;
  const ssize_t n = terminal_ ? read_without_blocking(fd_, &byte, 1) : ::read(fd_, &byte, 1);
  if (n == 1) {
    queue_.feed(translated(byte));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The end of a pipe, or a terminal that hung up.
    queue_.end_of_input();
  } else {
    waiting_ = 0;  // what was counted is no longer there
  }
}

}  // namespace vist
