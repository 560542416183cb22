#include "platform/key_decoder.h"

#include <algorithm>

namespace vist {
namespace {

constexpr std::uint8_t ctrl_c = 3;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t esc = 27;
constexpr std::uint8_t del = 127;

// Parameter bytes beyond this are still consumed but no longer kept; no key
// of interest has that many.
constexpr std::size_t max_params = 16;

KeyEvent key(KeyKind kind, char ch = 0) { return KeyEvent{false, Key{kind, ch}}; }
KeyEvent user_break() { return KeyEvent{true, Key{}}; }

bool is_printable(std::uint8_t byte) { return byte >= 32 && byte <= 126; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
bool is_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void KeyDecoder::reset() {
  state_ = State::ground;
  alt_ = false;
  after_cr_ = false;
  params_.clear();
  utf8_left_ = 0;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::ground: ground(byte, out); break;
    case State::escape:
    case State::alt_escape: after_escape(byte, out); break;
    case State::csi:
    case State::csi_bracket: in_csi(byte, out); break;
    case State::ss3: in_ss3(byte, out); break;
    case State::utf8: in_utf8(byte, out); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const bool pipe = options_.mode == DecoderMode::pipe;
  const bool swallow_lf = after_cr_;
  after_cr_ = false;

  if (byte == ctrl_c) {
    out.push_back(user_break());
  } else if (byte == esc) {
    state_ = State::escape;
  } else if (byte == carriage_return) {
    out.push_back(key(KeyKind::enter));
    after_cr_ = pipe;
  } else if (byte == line_feed) {
    if (!swallow_lf) out.push_back(key(KeyKind::enter));
  } else if (byte == backspace || byte == del ||
             (!pipe && options_.erase != 0 && byte == options_.erase)) {
    out.push_back(key(KeyKind::backspace));
  } else if (is_printable(byte)) {
    out.push_back(key(KeyKind::character, static_cast<char>(byte)));
  } else if (pipe) {
    // Any other byte of a pipe is dropped without a key.
  } else if (byte >= 0x80 && options_.utf8) {
    // A whole UTF-8 character is one ignored key; a byte that cannot start
    // one is an ignored key by itself.
    if (byte >= 0xc2 && byte <= 0xdf) utf8_left_ = 1;
    else if (byte >= 0xe0 && byte <= 0xef) utf8_left_ = 2;
    else if (byte >= 0xf0 && byte <= 0xf4) utf8_left_ = 3;
    else utf8_left_ = 0;
    if (utf8_left_ > 0) state_ = State::utf8;
    else out.push_back(key(KeyKind::other));
  } else {
    out.push_back(key(KeyKind::other));  // controls; bytes >= 128 of an 8-bit charset
  }
}

void KeyDecoder::after_escape(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const bool pipe = options_.mode == DecoderMode::pipe;
  alt_ = state_ == State::alt_escape;
  if (byte == '[') {
    state_ = State::csi;
    params_.clear();
    return;
  }
  if (byte == 'O') {
    state_ = State::ss3;
    params_.clear();
    return;
  }
  if (pipe) {
    // ESC before anything else is the Esc key; the byte stands on its own.
    out.push_back(key(KeyKind::escape));
    state_ = State::ground;
    ground(byte, out);
    return;
  }
  if (byte == esc) {
    if (state_ == State::alt_escape) out.push_back(key(KeyKind::escape));
    state_ = State::alt_escape;  // Alt with Esc, or Alt with a sequence
    return;
  }
  state_ = State::ground;
  alt_ = false;
  if (byte == ctrl_c) {
    out.push_back(user_break());  // Ctrl+C with Alt still breaks
  } else if (byte >= 0x80) {
    ground(byte, out);  // Alt with a non-ASCII character: one ignored key
  } else {
    out.push_back(key(KeyKind::other));  // Alt with a key
  }
}

bool KeyDecoder::is_left(char final_byte) const {
  if (options_.mode == DecoderMode::pipe) return final_byte == 'D' && params_.empty();
  if (final_byte == 'd') return params_.empty();  // rxvt's Shift/Ctrl+Left
  if (final_byte != 'D') return false;
  // ESC [ D, ESC [ 1 ; m D and the older ESC [ m D / ESC O m D modifier forms.
  if (params_.empty() || is_digits(params_)) return true;
  return params_.size() > 2 && params_.compare(0, 2, "1;") == 0 && is_digits(params_.substr(2));
}

void KeyDecoder::emit_sequence(KeyKind kind, std::vector<KeyEvent>& out) {
  out.push_back(key(alt_ ? KeyKind::other : kind));
  state_ = State::ground;
  alt_ = false;
  params_.clear();
}

void KeyDecoder::in_csi(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const bool terminal = options_.mode == DecoderMode::terminal;
  if (state_ == State::csi_bracket) {
    // ESC [ [ and one letter: F1 to F5 of the Linux console.
    if (is_printable(byte)) {
      emit_sequence(KeyKind::other, out);
      return;
    }
  } else if (terminal && byte == '[' && params_.empty()) {
    state_ = State::csi_bracket;
    return;
  } else if (byte >= 0x20 && byte <= 0x3f) {
    if (params_.size() < max_params) params_.push_back(static_cast<char>(byte));
    return;
  } else if (is_final(byte)) {
    emit_sequence(is_left(static_cast<char>(byte)) ? KeyKind::left : KeyKind::other, out);
    return;
  }
  // A byte that cannot continue the sequence: the broken sequence is one
  // ignored key and the byte is decoded on its own.
  emit_sequence(KeyKind::other, out);
  ground(byte, out);
}

void KeyDecoder::in_ss3(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const bool terminal = options_.mode == DecoderMode::terminal;
  if (terminal && ((byte >= '0' && byte <= '9') || byte == ';')) {
    if (params_.size() < max_params) params_.push_back(static_cast<char>(byte));
    return;
  }
  if (is_printable(byte)) {
    const bool left = is_final(byte) && is_left(static_cast<char>(byte));
    emit_sequence(left ? KeyKind::left : KeyKind::other, out);
    return;
  }
  emit_sequence(KeyKind::other, out);
  ground(byte, out);
}

void KeyDecoder::in_utf8(std::uint8_t byte, std::vector<KeyEvent>& out) {
  if (byte >= 0x80 && byte <= 0xbf) {
    if (--utf8_left_ == 0) emit_sequence(KeyKind::other, out);
    return;
  }
  utf8_left_ = 0;
  emit_sequence(KeyKind::other, out);
  ground(byte, out);
}

void KeyDecoder::timeout(std::vector<KeyEvent>& out) {
  if (options_.mode == DecoderMode::pipe) return;  // a pipe has no timing
  settle(out);
}

void KeyDecoder::settle(std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::ground: return;
    case State::escape:
    case State::alt_escape:
      out.push_back(key(KeyKind::escape));
      state_ = State::ground;
      alt_ = false;
      return;
    case State::csi:
    case State::csi_bracket:
    case State::ss3:
    case State::utf8:
      utf8_left_ = 0;
      emit_sequence(KeyKind::other, out);
      return;
  }
}

void KeyDecoder::end_of_input(std::vector<KeyEvent>& out) {
  settle(out);
  after_cr_ = false;
  out.push_back(key(KeyKind::end_of_input));
}

}  // namespace vist
