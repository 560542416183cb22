#include "platform/web/page_keys.h"

#include <cstdint>
#include <utility>

#include "platform/web/page.h"

namespace vist {
namespace {

// take_break stops reading ahead once this many keys wait, as on a terminal:
// a long paste must not fill the memory.
constexpr std::size_t max_queued = 4096;

// The terminal component sends DEL for Backspace, as xterm does.
constexpr std::uint8_t page_erase = 127;

}  // namespace

PageKeys::PageKeys(std::function<void()> before_wait)
    : before_wait_(std::move(before_wait)),
      decoder_(DecoderOptions{DecoderMode::terminal, page_erase, true}) {}

Key PageKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (break_) return Key{KeyKind::other, 0};
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    if (ended_) return Key{KeyKind::end_of_input, 0};
    // After an ESC the rest of a sequence gets a moment; without it, the
    // ESC was the Esc key.
    const int timeout = decoder_.pending() ? KeyDecoder::escape_timeout_ms : -1;
    switch (vist_page_wait_keys(timeout)) {
      case vist_page_keys_ready: take_bytes(); break;
      case vist_page_keys_timeout:
        decoder_.timeout(events_);
        take_events();
        break;
      default:
        decoder_.end_of_input(events_);
        take_events();
        ended_ = true;
        break;
    }
  }
}

bool PageKeys::take_break() {
  while (!break_ && queue_.size() < max_queued && take_bytes()) {
  }
  const bool was = break_;
  break_ = false;
  return was;
}

void PageKeys::discard_keys() {
  queue_.clear();
  decoder_.reset();
  vist_page_drop_keys();
}

bool PageKeys::take_bytes() {
  std::uint8_t buffer[256];
  const int n = vist_page_take_keys(buffer, static_cast<int>(sizeof buffer));
  for (int i = 0; i < n; ++i) decoder_.feed(buffer[i], events_);
  take_events();
  return n > 0;
}

void PageKeys::take_events() {
  for (const KeyEvent& event : events_) {
    if (event.user_break) break_ = true;
    else if (event.key.kind != KeyKind::end_of_input) queue_.push_back(event.key);
  }
  events_.clear();
}

}  // namespace vist
