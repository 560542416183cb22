// A key source over a file descriptor: the bytes of a pipe or of a terminal
// in raw mode, decoded into keys and handed out in order (frontend/
// key_queue). Bytes are read one at a time and only while a key is awaited,
// so whatever follows the last key the run needs is left for the next
// reader (the shell, after the last answer typed ahead on a terminal).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "console/keys.h"
#include "frontend/key_decoder.h"
#include "frontend/key_queue.h"

namespace vist {

class SignalWatch;

class StreamKeys : public KeySource {
 public:
  // `signals` may be null (then a SIGINT is not seen); `before_wait` runs
  // before every wait for a key, to bring the shown screen up to date.
  StreamKeys(int fd, DecoderOptions options, SignalWatch* signals,
             std::function<void()> before_wait = {});

  // The next key, read when none is queued. A break byte in its turn, or a
  // SIGINT during the wait, makes it return `other` at once so that the
  // caller's next check acts on the break; end_of_input, again and again,
  // once the input has ended.
  Key wait_key() override;
  // A break byte that wait_key reached, or a SIGINT. Reads nothing: a break
  // byte counts only when the keys before it have been taken, so the same
  // bytes give the same run however they arrive.
  bool take_break() override;
  void discard_keys() override;

 protected:
  // A byte as read, before it is decoded.
  virtual std::uint8_t translated(std::uint8_t byte) { return byte; }

 private:
  enum class Outcome { read, timeout, interrupt };
  Outcome wait_for_bytes(int timeout_ms);
  // Whether a read now takes a byte that is there already, without a wait.
  bool byte_waiting() const;
  void count_waiting();
  void read_byte();

  int fd_;
  bool timed_;  // terminal mode: an open escape sequence ends after a silence
  bool terminal_;  // the descriptor is one: its input may be flushed under a read
  KeyQueue queue_;
  SignalWatch* signals_;
  std::function<void()> before_wait_;
  // Bytes known to wait in the descriptor (FIONREAD after a wait), as of
  // the signals' acted() then: each is read without a wait of its own.
  int waiting_ = 0;
  unsigned long waiting_as_of_ = 0;
};

// The bytes of a pipe as keys, by the pipe rules of DecoderMode::pipe. The
// end of the input ends the run like a break.
class PipeKeys : public StreamKeys {
 public:
  explicit PipeKeys(int fd, SignalWatch* signals = nullptr,
                    std::function<void()> before_wait = {})
      : StreamKeys(fd, DecoderOptions{DecoderMode::pipe, 0, true}, signals,
                   std::move(before_wait)) {}
};

}  // namespace vist
