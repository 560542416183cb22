// The keyboard of a terminal: its input settings while the run reads keys,
// and the key source over it.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>

#include "os/posix/signals.h"
#include "os/posix/stream_keys.h"

namespace vist {

// Raw input without echo for as long as it lives: every key arrives at once
// as its bytes. Ctrl+C and Ctrl+Z stay signals (SIGINT, SIGTSTP), so that a
// break is recorded the moment it is typed, even ahead of other keys;
// Ctrl+\ and flow control (Ctrl+S, Ctrl+Q) become ordinary, ignored keys.
// The settings found at the start come back when it ends, on suspension,
// before a fatal signal and after a crash.
class RawInput final : public TerminalClaim {
 public:
  explicit RawInput(int fd);
  ~RawInput() override;
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

  void release() override;
  void reclaim() override;

  // The terminal's own erase character, 0 when it has none.
  std::uint8_t erase_char() const { return erase_; }
  // True for each of the bytes that were waiting when the raw settings
  // were taken (at the start or on a resume): they were typed under the
  // terminal's own settings, which turn the CR of Enter into LF.
  bool take_cooked_byte();
  // False when the descriptor is no terminal (nothing is changed then).
  bool active() const { return saved_ok_; }

 private:
  int fd_;
  termios saved_{};
  bool saved_ok_ = false;
  std::uint8_t erase_ = 0;
  int cooked_left_ = 0;
};

// The key source of a terminal: terminal-mode decoding with its erase
// character and its character set.
class TtyKeys : public StreamKeys {
 public:
  TtyKeys(int fd, RawInput& input, bool utf8, SignalWatch& signals,
          std::function<void()> before_wait = {})
      : StreamKeys(fd, DecoderOptions{DecoderMode::terminal, input.erase_char(), utf8}, &signals,
                   std::move(before_wait)),
        input_(input) {}

 protected:
  // Enter typed ahead, before the raw settings, arrived as LF; in raw mode
  // LF is Ctrl+J, which the editor ignores.
  std::uint8_t translated(std::uint8_t byte) override {
    return input_.take_cooked_byte() && byte == '\n' ? '\r' : byte;
  }

 private:
  RawInput& input_;
};

}  // namespace vist
