// The key source of a standard input that is no console (a pipe or a
// file): its bytes decoded by the pipe rules, as on every platform.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "platform/key_decoder.h"
#include "platform/windows/break_watch.h"
#include "platform/windows/handle_reader.h"

namespace vist::windows {

class PipeKeys : public KeySource {
 public:
  // `before_wait` runs before every wait for a key (a screen shown in a
  // console is brought up to date).
  PipeKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait = {});

  Key wait_key() override;
  // Takes in what has been read already, without waiting, so that a Ctrl+C
  // byte read ahead of other keys counts, then takes the recorded break.
  bool take_break() override;
  void discard_keys() override;

 private:
  void take_bytes();

  HandleReader reader_;
  BreakWatch& breaks_;
  std::function<void()> before_wait_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
  std::vector<KeyEvent> events_;
  std::string bytes_;
  bool break_ = false;
  bool ended_ = false;
};

}  // namespace vist::windows
