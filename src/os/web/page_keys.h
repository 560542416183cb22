// The keys typed into the page's terminal: its bytes decoded as a terminal's
// (printable keys, Backspace, Left, Enter, Esc; everything else ignored)
// through the shared key queue, one key event of the page at a time: where
// an event ends, a sequence it opened is settled, so a lone Esc is Esc
// however soon the next key follows, without the silence a terminal needs.
// Ctrl+C comes apart from the bytes, as a terminal's SIGINT does: recorded
// at once, acted upon at the next text or key wait.
#pragma once

#include <functional>

#include "console/keys.h"
#include "frontend/key_queue.h"

namespace vist {

class PageKeys : public KeySource {
 public:
  // `before_wait` runs before every wait for a key, to bring the page's
  // screen up to date; it gets the count of Enter keys handed out so far.
  explicit PageKeys(std::function<void(int)> before_wait);

  // The next key. Waits (the page stays responsive) when none is typed
  // ahead; `other` at once while a break is recorded; end_of_input, again
  // and again, once the page has ended the keys.
  Key wait_key() override;
  bool take_break() override;
  void discard_keys() override;

  // The Enter keys handed out so far: the answer lines the run has taken.
  int enters() const { return enters_; }

 private:
  void take_bytes();

  std::function<void(int)> before_wait_;
  KeyQueue queue_;
  int enters_ = 0;
};

}  // namespace vist
