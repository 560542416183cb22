// The keys the line editor knows, and the source they come from. Front ends
// turn their input (a terminal, a pipe, a test script) into these keys.
#pragma once

namespace vist {

enum class KeyKind {
  character,     // a printable code 32 to 126, in `ch`
  backspace,
  left,          // the Left arrow
  escape,
  enter,
  other,         // any other key: ignored by the editor
  end_of_input,  // nothing more will come: ends the run like a user break
};

struct Key {
  KeyKind kind = KeyKind::other;
  char ch = 0;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key; typed-ahead keys come first, in order. A front
  // end that shows the screen brings it up to date before it waits.
  virtual Key wait_key() = 0;
  // True once for each recorded user break (Ctrl+C), which it clears.
  virtual bool take_break() = 0;
  // Drops every key typed ahead.
  virtual void discard_keys() = 0;
};

// Before a text or figure is written and before each key wait: a recorded
// break drops the waiting keys and ends the run (throws UserBreak).
void check_break(KeySource& keys);

}  // namespace vist
