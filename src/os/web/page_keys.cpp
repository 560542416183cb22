#include "os/web/page_keys.h"

#include <cstdint>
#include <utility>

#include "os/web/page.h"

namespace vist {
namespace {

// The terminal component sends DEL for Backspace, as xterm does.
constexpr std::uint8_t page_erase = 127;

}  // namespace

PageKeys::PageKeys(std::function<void(int)> before_wait)
    : before_wait_(std::move(before_wait)),
      queue_(DecoderOptions{DecoderMode::terminal, page_erase, true}) {}

Key PageKeys::wait_key() {
  if (before_wait_) before_wait_(enters_);
  for (;;) {
    if (const auto key = queue_.next_key()) {
      if (key->kind == KeyKind::enter) ++enters_;
      return *key;
    }
    switch (vist_page_wait_keys()) {
      case vist_page_keys_ready: take_bytes(); break;
      case vist_page_keys_break: return Key{KeyKind::other, 0};  // the caller's check acts
      default: queue_.end_of_input(); break;
    }
  }
}

bool PageKeys::take_break() {
  const bool queued = queue_.take_break();
  return vist_page_take_break() != 0 || queued;
}

void PageKeys::discard_keys() {
  queue_.discard();
  vist_page_drop_keys();
}

void PageKeys::take_bytes() {
  std::uint8_t buffer[256];
  int event_done = 0;
  const int n = vist_page_take_keys(buffer, static_cast<int>(sizeof buffer), &event_done);
  for (int i = 0; i < n; ++i) queue_.feed(buffer[i]);
  // The event is whole: what it left open is settled as a terminal's
  // silence would settle it (ESC alone is Esc, a cut sequence is ignored).
  if (event_done != 0) queue_.timeout();
}

}  // namespace vist
