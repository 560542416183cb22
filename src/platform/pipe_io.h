// The front end for pipes: keys from a standard input that is not a
// terminal, and the final screen as text on a standard output that is not
// one. Nothing is written while the run goes on.
#pragma once

#include <functional>
#include <string>

#include "console/screen.h"
#include "platform/stream_keys.h"

namespace vist {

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

// The screen as exactly 25 lines of UTF-8, each without its trailing
// blanks and ended by a line feed.
std::string screen_dump(const Screen& screen);

}  // namespace vist
