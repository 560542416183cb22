/*
 * Checks how key_of_event reduces a Windows key record to an editor key, a repeat count and a
 * break flag. The `event` helper builds the records; one table holds those that must give a key, a
 * second those that must give none, and the last test takes Ctrl+C apart from both. A count of 0
 * is how an ignored event shows.
 */
#include "os/windows/console_keys.h"

#include <gtest/gtest.h>

namespace vist::windows {
namespace {

// Starts from a zeroed record, so fields not set here, such as the scan code, are 0. The defaults
// describe one press with no modifier held.
KEY_EVENT_RECORD event(bool down, WORD vk, wchar_t ch, DWORD state = 0, WORD repeat = 1) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = down ? TRUE : FALSE;
  e.wRepeatCount = repeat;
  e.wVirtualKeyCode = vk;
  e.uChar.UnicodeChar = ch;
  e.dwControlKeyState = state;
  return e;
}

TEST(ConsoleKeyEvents, MapOntoTheEditorsKeys) {
  constexpr DWORD ctrl = LEFT_CTRL_PRESSED, shift = SHIFT_PRESSED;
  // Windows reports AltGr as left Ctrl together with right Alt. A mapping that refused every event
  // with Ctrl or Alt down would lose characters such as @ on layouts that type them with AltGr.
  constexpr DWORD altgr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
  struct {
    const char* what;
    KEY_EVENT_RECORD event;
    KeyKind kind;
    // `ch` is 0 for keys that type nothing, even when the record carried a code: Backspace arrives
    // with 8 and leaves with 0.
    char ch;
    // Windows may fold a held key into one record, so the repeat count has to come through:
    // wRepeatCount 3 on the digit gives a count of 3.
    int count;
  } const cases[] = {
      {"a letter", event(true, 'A', L'a'), KeyKind::character, 'a', 1},
      {"a digit held down", event(true, '7', L'7', 0, 3), KeyKind::character, '7', 3},
      {"a blank", event(true, VK_SPACE, L' '), KeyKind::character, ' ', 1},
      {"a tilde", event(true, VK_OEM_3, L'~', shift), KeyKind::character, '~', 1},
      {"AltGr types its character", event(true, 'Q', L'@', altgr), KeyKind::character, '@', 1},
      {"Backspace", event(true, VK_BACK, 8), KeyKind::backspace, 0, 1},
      {"Ctrl+H", event(true, 'H', 8, ctrl), KeyKind::backspace, 0, 1},
      {"Enter", event(true, VK_RETURN, 13), KeyKind::enter, 0, 1},
      {"the keypad's Enter", event(true, VK_RETURN, 13, ENHANCED_KEY), KeyKind::enter, 0, 1},
      {"Ctrl+M", event(true, 'M', 13, ctrl), KeyKind::enter, 0, 1},
      {"Esc", event(true, VK_ESCAPE, 27), KeyKind::escape, 0, 1},
      // wine's console, reading a terminal, leaves the character out.
      {"Esc without its character", event(true, VK_ESCAPE, 0), KeyKind::escape, 0, 1},
      {"Left", event(true, VK_LEFT, 0, ENHANCED_KEY), KeyKind::left, 0, 1},
      {"the keypad's Left", event(true, VK_LEFT, 0), KeyKind::left, 0, 1},
      {"Shift+Left", event(true, VK_LEFT, 0, shift | ENHANCED_KEY), KeyKind::left, 0, 1},
      {"a character made with Alt and the keypad", event(false, VK_MENU, L'A'), KeyKind::character,
       'A', 1},
  };
  for (const auto& c : cases) {
    const ConsoleKey key = key_of_event(c.event);
    EXPECT_FALSE(key.user_break) << c.what;
    EXPECT_EQ(key.key.kind, c.kind) << c.what;
    EXPECT_EQ(key.key.ch, c.ch) << c.what;
    EXPECT_EQ(key.count, c.count) << c.what;
  }
}

// These differ from accepted events in small ways: Enter with 13 is a key while Ctrl+Enter with 10
// is not, and a release of Alt counts only when it carries a character. The key's kind is not
// checked here, since a count of 0 already says there is none.
TEST(ConsoleKeyEvents, OtherKeysAreNoKeys) {
  // Left Alt alone, unlike the Ctrl and Alt pair of AltGr, makes a letter no key even though the
  // record holds its character.
  constexpr DWORD ctrl = LEFT_CTRL_PRESSED, alt = LEFT_ALT_PRESSED;
  struct {
    const char* what;
    KEY_EVENT_RECORD event;
  } const cases[] = {
      {"a release", event(false, 'A', L'a')},
      {"Alt+a letter", event(true, 'X', L'x', alt)},
      {"Alt+Left", event(true, VK_LEFT, 0, alt | ENHANCED_KEY)},
      {"Ctrl+Left", event(true, VK_LEFT, 0, ctrl | ENHANCED_KEY)},
      {"Ctrl+Enter", event(true, VK_RETURN, 10, ctrl)},
      {"Ctrl+Backspace", event(true, VK_BACK, 127, ctrl)},
      {"Tab", event(true, VK_TAB, 9)},
      {"Ctrl+A", event(true, 'A', 1, ctrl)},
      {"F1", event(true, VK_F1, 0)},
      {"Right", event(true, VK_RIGHT, 0, ENHANCED_KEY)},
      {"Delete", event(true, VK_DELETE, 0, ENHANCED_KEY)},
      {"Shift alone", event(true, VK_SHIFT, 0, SHIFT_PRESSED)},
      {"a Cyrillic letter", event(true, 'L', L'д')},
      {"a release of Alt that made nothing", event(false, VK_MENU, 0)},
  };
  for (const auto& c : cases) {
    const ConsoleKey key = key_of_event(c.event);
    EXPECT_FALSE(key.user_break) << c.what;
    EXPECT_EQ(key.count, 0) << c.what;
  }
}

TEST(ConsoleKeyEvents, CtrlCAsAKeyIsTheBreak) {
  // Only with processed input off; with it on, the control handler gets it.
  const ConsoleKey key = key_of_event(event(true, 'C', 3, LEFT_CTRL_PRESSED));
  EXPECT_TRUE(key.user_break);
  // The count is 1, so the break is not mistaken for an ignored control letter such as Ctrl+A,
  // which gives 0.
  EXPECT_EQ(key.count, 1);
}

}  // namespace
}  // namespace vist::windows
