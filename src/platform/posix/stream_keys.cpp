#include "platform/posix/stream_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/signals.h"

namespace vist {
namespace {

// take_break stops reading ahead once this many keys wait: a source that
// never runs dry (`yes | vist`) must not fill the memory.
constexpr std::size_t max_queued = 4096;

}  // namespace

StreamKeys::StreamKeys(int fd, DecoderOptions options, SignalWatch* signals,
                       std::function<void()> before_wait)
    : fd_(fd),
      options_(options),
      decoder_(options),
      signals_(signals),
      before_wait_(std::move(before_wait)) {}

Key StreamKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (break_) return Key{KeyKind::other, 0};
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    if (ended_) return Key{KeyKind::end_of_input, 0};
    // A terminal that has sent ESC gets a moment for the rest of the
    // sequence; without it, the ESC was the Esc key.
    const bool timed = decoder_.pending() && options_.mode == DecoderMode::terminal;
    switch (wait_for_bytes(timed ? KeyDecoder::escape_timeout_ms : -1)) {
      case Outcome::read: read_some(); break;
      case Outcome::timeout:
        decoder_.timeout(events_);
        take_events();
        break;
      case Outcome::interrupt: return Key{KeyKind::other, 0};
    }
  }
}

bool StreamKeys::take_break() {
  while (!ended_ && !break_ && queue_.size() < max_queued &&
         wait_for_bytes(0) == Outcome::read)
    read_some();
  if (signals_ != nullptr && signals_->take_interrupt()) break_ = true;
  const bool was = break_;
  break_ = false;
  return was;
}

void StreamKeys::discard_keys() {
  queue_.clear();
  decoder_.reset();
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

void StreamKeys::read_some() {
  std::uint8_t buffer[256];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buffer[i], events_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The end of a pipe, or a terminal that hung up.
    decoder_.end_of_input(events_);
    ended_ = true;
  }
  take_events();
}

void StreamKeys::take_events() {
  for (const KeyEvent& event : events_) {
    if (event.user_break) break_ = true;
    else if (event.key.kind != KeyKind::end_of_input) queue_.push_back(event.key);
  }
  events_.clear();
}

}  // namespace vist
