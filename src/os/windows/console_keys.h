// The keyboard of a Windows console: its input mode while the run reads
// keys, the mapping of console key events onto the line editor's keys, and
// the key source over ReadConsoleInputW.
#pragma once

#include <windows.h>

#include <functional>

#include "console/keys.h"
#include "frontend/key_queue.h"
#include "os/windows/break_watch.h"

namespace vist::windows {

// What one console key event means to the line editor.
struct ConsoleKey {
  bool user_break = false;
  Key key;
  int count = 0;  // how many times the key was typed (auto-repeat); 0: none
};

// Key presses only, by the character they type and their virtual key:
// 32 to 126 typed (also with AltGr, which is Ctrl+Alt), Backspace and
// Ctrl+H, Enter and Ctrl+M (and the keypad's Enter), Esc, Left (also the
// keypad's, and with Shift); a character made with Alt and the keypad's
// digits comes with the release of Alt. Everything else is no key: Alt with
// a key, Ctrl with the arrows or Enter, Tab, the function and other
// editing keys, letters of other alphabets. Byte 3 is the user break.
ConsoleKey key_of_event(const KEY_EVENT_RECORD& event);

// The console's input mode for as long as it lives: no line editing and
// no echo, Ctrl+C and Ctrl+Break to the control handler (processed input),
// size changes reported. The mode found at the start comes back when it
// ends.
class ConsoleInputMode {
 public:
  explicit ConsoleInputMode(HANDLE input);
  ~ConsoleInputMode();
  ConsoleInputMode(const ConsoleInputMode&) = delete;
  ConsoleInputMode& operator=(const ConsoleInputMode&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool saved_ok_ = false;
};

// The key source of a console. Reads one input event at a time and only
// while a key is awaited, so keys typed after the last answer stay in the
// console for the program that reads next. Keys (and a break byte) are
// handed out in order through the shared key queue; Ctrl+C and Ctrl+Break
// come through the control handler and are recorded at once.
class ConsoleKeys : public KeySource {
 public:
  // `before_wait` runs before every wait for a key, to bring the shown
  // screen up to date; `resized` when the console reports a new size.
  ConsoleKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait = {},
              std::function<void()> resized = {});

  // The next key. Returns `other` at once while a break is recorded, so
  // that the caller's next check acts on it.
  Key wait_key() override;
  bool take_break() override;
  // Drops the keys still queued and the console's own input buffer.
  void discard_keys() override;

 private:
  // Reads one waiting input event, if there is one.
  void read_event();

  HANDLE input_;
  BreakWatch& breaks_;
  std::function<void()> before_wait_;
  std::function<void()> resized_;
  KeyQueue queue_;
};

}  // namespace vist::windows
