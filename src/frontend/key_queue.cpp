/*
 * Events pass from the decoder through decoded_ into queue_, where next_key takes them one at a
 * time; a break holds back the keys behind it until take_break clears it.
 */
#include "frontend/key_queue.h"

namespace vist {

void KeyQueue::feed(std::uint8_t byte) {
  if (ended_) return;
  decoder_.feed(byte, decoded_);
  take_events();
}

void KeyQueue::timeout() {
  decoder_.timeout(decoded_);
  take_events();
}

void KeyQueue::end_of_input() {
  if (ended_) return;
  decoder_.end_of_input(decoded_);
  take_events();
  ended_ = true;
}

void KeyQueue::push(const KeyEvent& event) { queue_.push_back(event); }

void KeyQueue::take_events() {
  // The decoder's end event is dropped here because next_key makes its own from ended_, once the
  // queue is empty, and can repeat it.
  for (const KeyEvent& event : decoded_)
    if (event.user_break || event.key.kind != KeyKind::end_of_input) queue_.push_back(event);
  decoded_.clear();
}

std::optional<Key> KeyQueue::next_key() {
  if (!break_ && !queue_.empty()) {
    const KeyEvent event = queue_.front();
    queue_.pop_front();
    if (!event.user_break) return event.key;
    break_ = true;
  }
  if (break_) return Key{KeyKind::other, 0};
  if (ended_) return Key{KeyKind::end_of_input, 0};
  return std::nullopt;
}

bool KeyQueue::take_break() {
  const bool was = break_;
  break_ = false;
  return was;
}

void KeyQueue::discard() {
  queue_.clear();
  decoder_.reset();
}

}  // namespace vist
