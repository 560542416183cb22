// The key source of a standard input that is no console (a pipe or a
// file): its bytes decoded by the pipe rules and handed out in order, a
// break byte in its place (frontend/key_queue), as on every platform. A
// Ctrl+C or Ctrl+Break at a console the process is attached to is a break
// as well.
#pragma once

#include <windows.h>

#include <functional>

#include "console/keys.h"
#include "frontend/key_queue.h"
#include "os/windows/break_watch.h"
#include "os/windows/handle_reader.h"

namespace vist::windows {

class PipeKeys : public KeySource {
 public:
  // `before_wait` runs before every wait for a key (a screen shown in a
  // console is brought up to date).
  PipeKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait = {});

  Key wait_key() override;
  bool take_break() override;
  void discard_keys() override;

 private:
  HandleReader reader_;
  BreakWatch& breaks_;
  std::function<void()> before_wait_;
  KeyQueue queue_;
};

}  // namespace vist::windows
