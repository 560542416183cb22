#include "frontend/key_decoder.h"

namespace vist {
namespace {

constexpr std::uint8_t ctrl_c = 3;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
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

}  // namespace

void KeyDecoder::reset() {
  state_ = State::ground;
  alt_ = false;
  after_cr_ = false;
  answer_open_ = false;
  params_.clear();
  utf8_left_ = 0;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyEvent>& out) {
  if (options_.mode != DecoderMode::pipe || text_.passes_bytes()) {
    decode(byte, out);
    return;
  }
  decoded_.clear();
  text_.feed(byte, decoded_);
  for (const char c : decoded_) decode(static_cast<std::uint8_t>(c), out);
}

void KeyDecoder::decode(std::uint8_t byte, std::vector<KeyEvent>& out) {
  const std::size_t before = out.size();
  dispatch(byte, out);
  for (std::size_t i = before; i < out.size(); ++i) {
    const KeyEvent& event = out[i];
    if (event.user_break || event.key.kind == KeyKind::enter) answer_open_ = false;
    else if (event.key.kind != KeyKind::other) answer_open_ = true;
  }
}

void KeyDecoder::dispatch(std::uint8_t byte, std::vector<KeyEvent>& out) {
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
  } else if (byte == line_feed && pipe) {
    if (!swallow_lf) out.push_back(key(KeyKind::enter));
  } else if (byte == tab && pipe) {
    // Tab-separated answers read like blank-separated ones.
    out.push_back(key(KeyKind::character, ' '));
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
    // Controls (LF, that is Ctrl+J or Ctrl+Enter, and Tab among them);
    // bytes >= 128 of an 8-bit charset.
    out.push_back(key(KeyKind::other));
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

// Only the plain Left: the forms with a modifier (ESC [ 1 ; m D, the older
// ESC [ m D and ESC O m D, rxvt's ESC [ d and ESC O d) are keys with Ctrl,
// Shift or Alt, which the editor does not know.
bool KeyDecoder::is_left(char final_byte) const { return final_byte == 'D' && params_.empty(); }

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
  if (options_.mode == DecoderMode::pipe) {
    decoded_.clear();
    text_.finish(decoded_);
    for (const char c : decoded_) decode(static_cast<std::uint8_t>(c), out);
  }
  const std::size_t before = out.size();
  settle(out);
  for (std::size_t i = before; i < out.size(); ++i)
    if (out[i].key.kind != KeyKind::other) answer_open_ = true;
  // The last line of a file often lacks its line end; in a pipe that still
  // ends the answer.
  if (answer_open_ && options_.mode == DecoderMode::pipe) out.push_back(key(KeyKind::enter));
  answer_open_ = false;
  after_cr_ = false;
  out.push_back(key(KeyKind::end_of_input));
}

}  // namespace vist
