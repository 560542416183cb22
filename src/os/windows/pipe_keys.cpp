/*
 * Turns the bytes of a pipe or file into keys while staying open to a break. Each pass of
 * wait_key() looks for a pending break, then for a decoded key, and only then asks the reader for
 * one more byte to feed the queue.
 */
#include "os/windows/pipe_keys.h"

#include <cstdint>
#include <utility>

namespace vist::windows {

PipeKeys::PipeKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait)
    : reader_(input),
      breaks_(breaks),
      before_wait_(std::move(before_wait)),
      queue_(DecoderOptions{DecoderMode::pipe, 0, true}) {}

Key PipeKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (breaks_.pending()) return Key{KeyKind::other, 0};
    if (const auto key = queue_.next_key()) return *key;
    // After a wake by a break the earlier request may still be open; asking again then changes
    // nothing.
    reader_.request();
    const HANDLE handles[2] = {reader_.ready(), breaks_.event()};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) {
      std::uint8_t byte = 0;
      switch (reader_.take(byte)) {
        case HandleReader::Result::byte: queue_.feed(byte); break;
        case HandleReader::Result::ended: queue_.end_of_input(); break;
        case HandleReader::Result::none: break;
      }
    } else if (woke == WAIT_OBJECT_0 + 1) {
      // Looked at above; a wake for a break taken already only loops.
      if (!breaks_.pending()) ResetEvent(breaks_.event());
    } else {
      queue_.end_of_input();
    }
  }
}

bool PipeKeys::take_break() {
  bool taken = queue_.take_break();
  // Both sources are cleared in one call, so a break byte and a Ctrl+C recorded together count as
  // one break.
  if (breaks_.take()) taken = true;
  return taken;
}

void PipeKeys::discard_keys() { queue_.discard(); }

}  // namespace vist::windows
