#include "os/windows/console_keys.h"

#include <utility>

namespace vist::windows {

ConsoleKey key_of_event(const KEY_EVENT_RECORD& event) {
  const wchar_t ch = event.uChar.UnicodeChar;
  const DWORD state = event.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const auto typed = [](KeyKind kind, char c, int count) {
    return ConsoleKey{false, Key{kind, c}, count};
  };

  if (event.bKeyDown == 0) {
    // Alt held while digits are typed on the keypad makes a character,
    // which the console delivers with the release of Alt.
    if (event.wVirtualKeyCode == VK_MENU && ch >= 32 && ch <= 126)
      return typed(KeyKind::character, static_cast<char>(ch), 1);
    return {};
  }
  const int count = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  if (ch == 3) return ConsoleKey{true, Key{}, 1};
  // Alt with a key is no key; Ctrl with Alt is AltGr, which types.
  if (alt && !ctrl) return {};
  if (ch >= 32 && ch <= 126) return typed(KeyKind::character, static_cast<char>(ch), count);
  switch (ch) {
    case 8: return typed(KeyKind::backspace, 0, count);
    case 13: return typed(KeyKind::enter, 0, count);
    case 27: return typed(KeyKind::escape, 0, count);
    case 0:
      // No character: Left, or a console that leaves the character out of
      // Esc, Backspace or Enter (wine's, reading a terminal, does for Esc).
      if (ctrl) return {};
      switch (event.wVirtualKeyCode) {
        case VK_LEFT: return typed(KeyKind::left, 0, count);
        case VK_ESCAPE: return typed(KeyKind::escape, 0, count);
        case VK_BACK: return typed(KeyKind::backspace, 0, count);
        case VK_RETURN: return typed(KeyKind::enter, 0, count);
        default: return {};
      }
    default: return {};
  }
}

ConsoleInputMode::ConsoleInputMode(HANDLE input) : input_(input) {
  if (GetConsoleMode(input_, &saved_) == 0) return;
  saved_ok_ = true;
  // Quick edit and insert mode, which need ENABLE_EXTENDED_FLAGS to change,
  // stay as the user has them.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

ConsoleInputMode::~ConsoleInputMode() {
  if (saved_ok_) SetConsoleMode(input_, saved_);
}

ConsoleKeys::ConsoleKeys(HANDLE input, BreakWatch& breaks, std::function<void()> before_wait,
                         std::function<void()> resized)
    : input_(input),
      breaks_(breaks),
      before_wait_(std::move(before_wait)),
      resized_(std::move(resized)),
      queue_(DecoderOptions{}) {}

Key ConsoleKeys::wait_key() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (breaks_.pending()) return Key{KeyKind::other, 0};
    if (const auto key = queue_.next_key()) return *key;
    const HANDLE handles[2] = {input_, breaks_.event()};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) {
      read_event();
    } else if (woke != WAIT_OBJECT_0 + 1) {
      queue_.end_of_input();  // the console is gone
    }
    // A wake by the break event is looked at above; one that found the
    // break taken already only loops.
    if (woke == WAIT_OBJECT_0 + 1 && !breaks_.pending()) ResetEvent(breaks_.event());
  }
}

void ConsoleKeys::read_event() {
  INPUT_RECORD record{};
  DWORD got = 0;
  if (ReadConsoleInputW(input_, &record, 1, &got) == 0) {
    queue_.end_of_input();
    return;
  }
  if (got == 0) return;
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    if (resized_) resized_();
    return;
  }
  if (record.EventType != KEY_EVENT) return;
  const ConsoleKey key = key_of_event(record.Event.KeyEvent);
  for (int i = 0; i < key.count; ++i) queue_.push(KeyEvent{key.user_break, key.key});
}

bool ConsoleKeys::take_break() {
  bool taken = queue_.take_break();
  if (breaks_.take()) taken = true;
  return taken;
}

void ConsoleKeys::discard_keys() {
  queue_.discard();
  FlushConsoleInputBuffer(input_);
}

}  // namespace vist::windows
