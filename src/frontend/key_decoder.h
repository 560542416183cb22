// Turns the bytes of a keyboard stream into the keys of the line editor. A
// pure state machine: bytes, a timeout and the end of input go in, keys and
// user breaks come out. It never reads or waits itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.h"
#include "support/text_decoder.h"

namespace vist {

// One decoded event: a key for the editor, or a user break (Ctrl+C), which
// no reader of keys gets to see.
struct KeyEvent {
  bool user_break = false;
  Key key;
  friend bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.user_break == b.user_break && a.key.kind == b.key.kind && a.key.ch == b.key.ch;
  }
};

enum class DecoderMode {
  // Bytes from a pipe or file, decided by their values alone (no timing),
  // so that the same bytes give the same keys however they arrive: 32 to
  // 126 typed, Tab typed as a blank, CR, LF and CR LF one Enter each, 8 and
  // 127 Backspace, ESC [ D and ESC O D Left, other escape sequences one
  // ignored key, ESC before anything else Esc, byte 3 a user break in its
  // place, any other byte dropped. The end of the input right after a typed
  // but unterminated answer is an Enter for it. Input that starts with a
  // UTF-16 byte order mark (PowerShell 5's files) is read as the
  // characters it holds, so its CR NUL LF NUL is one Enter; a UTF-8 mark
  // is dropped (TextDecoder).
  pipe,
  // Bytes from a terminal in raw mode: a lone Esc is told from the start of
  // a sequence by a short silence (the timeout event); Alt+key, modified
  // keys (Ctrl+Left too), function keys and non-ASCII characters are
  // consumed whole and ignored. Enter sends CR; LF (Ctrl+J, Ctrl+Enter) and
  // Tab are ignored keys.
  terminal,
};

struct DecoderOptions {
  DecoderMode mode = DecoderMode::pipe;
  // The terminal's erase character (VERASE), also Backspace; 0 for none.
  std::uint8_t erase = 0;
  // Whether bytes of 128 and more come as UTF-8 sequences (terminal mode).
  bool utf8 = true;
};

class KeyDecoder {
 public:
  // How long a terminal is given to send the rest of an escape sequence.
  static constexpr int escape_timeout_ms = 50;

  explicit KeyDecoder(DecoderOptions options) : options_(options) {}

  // Each call appends the events the input completes to `out`.
  void feed(std::uint8_t byte, std::vector<KeyEvent>& out);
  // No byte came within escape_timeout_ms while a sequence was open
  // (terminal mode; a pipe has no timing and ignores it).
  void timeout(std::vector<KeyEvent>& out);
  // Nothing more will come: an open sequence is settled, a pipe's
  // unterminated answer gets its Enter, then end_of_input.
  void end_of_input(std::vector<KeyEvent>& out);

  // True while bytes of an unfinished sequence are held: the reader should
  // wait at most escape_timeout_ms for the next byte (terminal mode).
  bool pending() const { return state_ != State::ground; }

  // Forgets a partly received sequence and the answer being typed. What
  // the start of a pipe showed (UTF-16, and half a character of it) stays:
  // it belongs to the stream, not to the answer.
  void reset();

 private:
  enum class State {
    ground,
    escape,         // ESC seen
    alt_escape,     // ESC ESC seen: Alt with the key that follows
    csi,            // ESC [ and maybe parameters
    csi_bracket,    // ESC [ [: the Linux console's function keys
    ss3,            // ESC O and maybe parameters (terminal mode)
    utf8,           // inside a multi-byte character
  };

  void decode(std::uint8_t byte, std::vector<KeyEvent>& out);
  void dispatch(std::uint8_t byte, std::vector<KeyEvent>& out);
  void ground(std::uint8_t byte, std::vector<KeyEvent>& out);
  void after_escape(std::uint8_t byte, std::vector<KeyEvent>& out);
  void in_csi(std::uint8_t byte, std::vector<KeyEvent>& out);
  void in_ss3(std::uint8_t byte, std::vector<KeyEvent>& out);
  void in_utf8(std::uint8_t byte, std::vector<KeyEvent>& out);
  // An open sequence ends here: ESC alone is Esc, anything longer ignored.
  void settle(std::vector<KeyEvent>& out);
  // A finished sequence, or `other` when it was typed with Alt.
  void emit_sequence(KeyKind kind, std::vector<KeyEvent>& out);
  bool is_left(char final_byte) const;

  DecoderOptions options_;
  State state_ = State::ground;
  bool alt_ = false;            // the open sequence was preceded by ESC ESC
  bool after_cr_ = false;       // pipe mode: a LF right after CR is swallowed
  bool answer_open_ = false;    // a key that edits came after the last Enter
  std::string params_;          // parameter bytes of the open CSI or SS3
  int utf8_left_ = 0;           // continuation bytes still expected
  TextDecoder text_;            // pipe mode: the input's bytes as text
  std::string decoded_;         // what text_ gave for the byte fed
};

}  // namespace vist
