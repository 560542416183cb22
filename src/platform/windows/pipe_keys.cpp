/*
 * Turns the bytes a HandleReader collects into queued keys, with breaks kept apart: those decoded
 * in break_, those from the console in the BreakWatch. wait_key() sleeps on both events, while
 * take_break() only polls. A break goes ahead of queued keys, and those ahead of the end.
 */
#include "platform/windows/pipe_keys.h"

#include <utility>

namespace vist::windows {

PipeKeys::PipeKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait)
    : reader_(input),
      breaks_(breaks),
      before_wait_(std::move(before_wait)),
      decoder_(DecoderOptions{DecoderMode::pipe, 0, true}) {}

Key PipeKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (break_ || breaks_.pending()) return Key{KeyKind::other, 0};
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    if (ended_) return Key{KeyKind::end_of_input, 0};
    const HANDLE handles[2] = {reader_.ready(), breaks_.event()};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    // A take() running between the handler's store and its SetEvent leaves the event set with no
    // break recorded; unless reset, it would keep this loop spinning.
    if (woke == WAIT_OBJECT_0) take_bytes();
    else if (woke == WAIT_OBJECT_0 + 1 && !breaks_.pending()) ResetEvent(breaks_.event());
    else if (woke == WAIT_FAILED) ended_ = true;
  }
}

void PipeKeys::take_bytes() {
  const bool ended = reader_.take(bytes_);
  for (const char byte : bytes_) decoder_.feed(static_cast<std::uint8_t>(byte), events_);
  bytes_.clear();
  // The reader reports the end again on later calls; the decoder hears it once.
  if (ended && !ended_) {
    decoder_.end_of_input(events_);
    ended_ = true;
  }
  for (const KeyEvent& event : events_) {
    if (event.user_break) break_ = true;
    else if (event.key.kind != KeyKind::end_of_input) queue_.push_back(event.key);
  }
  events_.clear();
}

bool PipeKeys::take_break() {
  if (!ended_ && !break_) take_bytes();
  const bool console_break = breaks_.take();
  const bool was = break_ || console_break;
  break_ = false;
  return was;
}

void PipeKeys::discard_keys() {
  queue_.clear();
  decoder_.reset();
}

}  // namespace vist::windows
