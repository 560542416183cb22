// A key source over a file descriptor: the bytes of a pipe or of a terminal
// in raw mode, decoded into keys. Typed-ahead keys wait in order in a queue;
// a Ctrl+C among them (or a SIGINT) is recorded as a user break at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "platform/key_decoder.h"

namespace vist {

class SignalWatch;

class StreamKeys : public KeySource {
 public:
  // `signals` may be null (then a SIGINT is not seen); `before_wait` runs
  // before every wait for a key, to bring the shown screen up to date.
  StreamKeys(int fd, DecoderOptions options, SignalWatch* signals,
             std::function<void()> before_wait = {});

  // The next key. Waits when none is typed ahead; returns `other` at once
  // while a break is recorded, so that the caller's next check acts on it;
  // end_of_input, again and again, once the input has ended.
  Key wait_key() override;
  // Reads what is already there without waiting, so that a Ctrl+C typed
  // ahead of other keys counts, then takes the recorded break.
  bool take_break() override;
  void discard_keys() override;

 private:
  enum class Outcome { read, timeout, interrupt };
  Outcome wait_for_bytes(int timeout_ms);
  void read_some();
  void take_events();

  int fd_;
  DecoderOptions options_;
  KeyDecoder decoder_;
  SignalWatch* signals_;
  std::function<void()> before_wait_;
  std::deque<Key> queue_;
  std::vector<KeyEvent> events_;
  bool break_ = false;
  bool ended_ = false;
};

// The bytes of a pipe as keys: 32 to 126 typed, CR / LF / CR LF Enter,
// 8 and 127 Backspace, ESC [ D and ESC O D Left, other escape sequences
// ignored whole, ESC before anything else Esc, byte 3 the user break. The
// end of the input ends the run like a break.
class PipeKeys : public StreamKeys {
 public:
  explicit PipeKeys(int fd, SignalWatch* signals = nullptr,
                    std::function<void()> before_wait = {})
      : StreamKeys(fd, DecoderOptions{DecoderMode::pipe, 0, true}, signals,
                   std::move(before_wait)) {}
};

}  // namespace vist
