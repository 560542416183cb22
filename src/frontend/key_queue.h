// The keys of one input, in the order they came, with the user breaks in
// their places among them: what a key source hands out, whatever reads the
// bytes and waits for them. Pure: bytes, timeouts and the end of the input
// go in, keys come out; it never reads or waits itself.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "console/keys.h"
#include "frontend/key_decoder.h"

namespace vist {

class KeyQueue {
 public:
  explicit KeyQueue(DecoderOptions options) : decoder_(options) {}

  // The input, as it comes: each byte is decoded and its events queued.
  void feed(std::uint8_t byte);
  // No byte came within KeyDecoder::escape_timeout_ms while pending().
  void timeout();
  // Nothing more will come.
  void end_of_input();
  // An event decoded elsewhere (a console's own key records), queued after
  // the others.
  void push(const KeyEvent& event);

  // The key a reader gets now, or nullopt when more input is needed first.
  // A break, when its turn comes, is recorded instead of handed out, and
  // `other` (a key the editor ignores) comes back at once while it stays
  // recorded, so that the reader's next break check acts on it. After the
  // end of the input: end_of_input, again and again.
  std::optional<Key> next_key();
  // True once for a break that next_key reached.
  bool take_break();
  // Drops every queued key and any partly received sequence; the end of
  // the input, once seen, stays.
  void discard();

  // Bytes of an unfinished sequence are held: wait at most
  // KeyDecoder::escape_timeout_ms for the next one (terminal mode).
  bool pending() const { return decoder_.pending(); }
  bool ended() const { return ended_; }

 private:
  void take_events();

  KeyDecoder decoder_;
  std::vector<KeyEvent> decoded_;
  std::deque<KeyEvent> queue_;
  bool break_ = false;
  bool ended_ = false;
};

}  // namespace vist
