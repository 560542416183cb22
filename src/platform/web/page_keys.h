// The keys typed into the page's terminal: its bytes decoded as a terminal's
// (printable keys, Backspace, Left, Enter, Esc; a lone Esc told from the
// start of a sequence by a short silence; everything else ignored). Keys
// typed ahead wait in order; a Ctrl+C among them is recorded as a user break
// at once.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "console/keys.h"
#include "platform/key_decoder.h"

namespace vist {

class PageKeys : public KeySource {
 public:
  // `before_wait` runs before every wait for a key, to bring the page's
  // screen up to date.
  explicit PageKeys(std::function<void()> before_wait);

  // The next key. Waits (the page stays responsive) when none is typed
  // ahead; `other` at once while a break is recorded; end_of_input, again
  // and again, once the page has ended the keys.
  Key wait_key() override;
  // Takes what the page holds without waiting, then the recorded break.
  bool take_break() override;
  void discard_keys() override;

 private:
  // Decodes the bytes the page holds now; false when it holds none.
  bool take_bytes();
  void take_events();

  std::function<void()> before_wait_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
  std::vector<KeyEvent> events_;
  bool break_ = false;
  bool ended_ = false;
};

}  // namespace vist
