/*
 * Feeds bytes to a KeyDecoder and checks the key events it appends to the caller's vector, in pipe
 * mode and in terminal mode. Most tests are tables run through one helper, which plays a script
 * into a fresh decoder and turns the events into a line of names. The tests of reset and pending
 * drive a decoder by hand, because they look at its state between bytes. The same bytes can decode
 * differently in the two modes: in a pipe silence means nothing, while on a terminal it settles an
 * open escape sequence.
 */
#include "frontend/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/saved_text.h"

namespace vist {
namespace {

// Runs the decoder over a script of bytes in which "<T>" stands for the
// escape timeout and "<E>" for the end of input, and names what came out:
// typed characters as themselves ("SP" for the blank), then BS, LEFT, ESC,
// ENTER, OTHER, EOI and BREAK.
std::string decode(DecoderOptions options, const std::string& script) {
  // A new decoder for each script, so a sequence left open by one case cannot leak into the next.
  KeyDecoder decoder(options);
  std::vector<KeyEvent> events;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // Near the end of the script compare looks at the shorter rest, so it does not read past the
    // end.
    if (script.compare(i, 3, "<T>") == 0) {
      decoder.timeout(events);
      // Together with the loop's own step this skips the three characters of the marker.
      i += 2;
    } else if (script.compare(i, 3, "<E>") == 0) {
      decoder.end_of_input(events);
      i += 2;
    } else {
      // A plain char may be signed, and the cast makes a byte such as 0xd0 arrive as 208 and not
      // as a negative number.
      decoder.feed(static_cast<std::uint8_t>(script[i]), events);
    }
  }
  std::string names;
  for (const KeyEvent& e : events) {
    if (!names.empty()) names += ' ';
    // A break is tested first, and its key is not looked at.
    if (e.user_break) {
      names += "BREAK";
      continue;
    }
    switch (e.key.kind) {
      case KeyKind::character:
        // Names are joined by blanks, so a typed blank needs a name of its own to stay visible.
        names += e.key.ch == ' ' ? std::string("SP") : std::string(1, e.key.ch);
        break;
      case KeyKind::backspace: names += "BS"; break;
      case KeyKind::left: names += "LEFT"; break;
      case KeyKind::escape: names += "ESC"; break;
      case KeyKind::enter: names += "ENTER"; break;
      case KeyKind::other: names += "OTHER"; break;
      case KeyKind::end_of_input: names += "EOI"; break;
    }
  }
  return names;
}

// The script is a std::string because it may hold a NUL byte. Such a literal has to be given with
// its length, as the four control bytes of the terminal table are, or it would end at the NUL.
struct Case {
  const char* what;
  std::string script;
  const char* keys;
};

// The values are the mode, the terminal's erasing character and whether high bytes are read as
// UTF-8. A pipe has no erasing character to name, yet 8 and 127 still decode as Backspace there.
const DecoderOptions pipe_mode{DecoderMode::pipe, 0, true};
const DecoderOptions terminal_utf8{DecoderMode::terminal, 0x7f, true};

// A CSI sequence ends at its first final byte, so in ESC [ [ A the second bracket closes it and
// the A is typed as text; terminal mode takes the same four bytes as one function key. Ignored
// control and high bytes leave no event here, while a terminal reports OTHER for them.
TEST(KeyDecoderPipe, DecodesBytesByTheirValueAlone) {
  // Some literals are split, as in "\x1b" "a", because a hex escape takes in the hex digits that
  // follow it.
  const Case cases[] = {
      {"printables", "0.3 ~z", "0 . 3 SP ~ z"},
      {"CR, LF and CR LF are one Enter each", "a\rb\nc\r\nd", "a ENTER b ENTER c ENTER d"},
      {"CR CR and LF CR are two", "\r\r\n\r", "ENTER ENTER ENTER"},
      {"backspace 8 and 127", "a\x08\x7f", "a BS BS"},
      {"Left in CSI and SS3 form", "\x1b[D\x1bOD", "LEFT LEFT"},
      {"a modified Left is just another sequence", "\x1b[1;5Dx", "OTHER x"},
      {"other CSI sequences whole", "\x1b[A\x1b[15~\x1b[[Ax", "OTHER OTHER OTHER A x"},
      {"SS3 takes one byte", "\x1bOP\x1bO5D", "OTHER OTHER D"},
      {"ESC before a plain byte", "\x1b" "a\x1b\r", "ESC a ESC ENTER"},
      {"ESC ESC [ D is Esc, then Left", "\x1b\x1b[D", "ESC LEFT"},
      {"an unfinished sequence at the end", "\x1b[12<E>", "OTHER EOI"},
      {"a control byte breaks a sequence", "\x1b[1\r", "OTHER ENTER"},
      {"Ctrl+C is a break in its place", "1\x03" "2", "1 BREAK 2"},
      {"Tab is typed as a blank", "1\t2\t", "1 SP 2 SP"},
      {"other bytes dropped", "\x01\x1a\x80\xd0\xb4\xff" "x", "x"},
      {"no timing in a pipe", "\x1b<T>[D", "LEFT"},
      {"end of input", "<E>", "EOI"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(pipe_mode, c.script), c.keys) << c.what;
}

// A last line without its line end still answers.
TEST(KeyDecoderPipe, TheEndOfInputAfterAnUnterminatedAnswerIsItsEnter) {
  // The extra Enter depends on whether an answer is open. Characters, Esc and Backspace open one;
  // a line end or a break closes it. So "1 9" at the end gives ENTER EOI, but after "1" and CR LF
  // only EOI follows.
  const Case cases[] = {
      {"an unterminated answer", "0\r1 9<E>", "0 ENTER 1 SP 9 ENTER EOI"},
      {"an answer ending in Esc", "1\x1b<E>", "1 ESC ENTER EOI"},
      {"a lone Backspace edits too", "\r\x7f<E>", "ENTER BS ENTER EOI"},
      {"after a line end, none", "1\r\n<E>", "1 ENTER EOI"},
      {"ignored keys open no answer", "1\n\x1b[A\x01<E>", "1 ENTER OTHER EOI"},
      {"a break abandons the answer", "1\x03<E>", "1 BREAK EOI"},
      {"nothing at all", "<E>", "EOI"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(pipe_mode, c.script), c.keys) << c.what;
}

// PowerShell 5 writes its files in UTF-16 with a byte order mark: CR NUL LF
// NUL would otherwise be two Enters, and every answer retried.
TEST(KeyDecoderPipe, MarkedInputGivesTheKeysOfItsText) {
  const Case cases[] = {
      {"two answers", "0.3 0.2 0\r\n1 9\r\n", "0 . 3 SP 0 . 2 SP 0 ENTER 1 SP 9 ENTER"},
      {"LF line ends, a Tab", "1\t2\n", "1 SP 2 ENTER"},
      {"Ctrl+C and Backspace", "1\x08\x03", "1 BS BREAK"},
      {"letters are dropped as in UTF-8", "1Ж€𝄞2", "1 2"},
  };
  for (const Case& c : cases) {
    for (const testing::SavedAs as : testing::every_saving) {
      SCOPED_TRACE(std::string(c.what) + ", " + testing::saving_name(as));
      EXPECT_EQ(decode(pipe_mode, testing::saved_as(as, c.script)), c.keys);
      // The last answer needs no line end, and half a character at the end
      // types nothing.
      EXPECT_EQ(decode(pipe_mode, testing::saved_as(as, "1 9") + "<E>"), "1 SP 9 ENTER EOI");
      // The 2 is appended after the encoding, as a single byte. In UTF-16 that is half a character
      // and types nothing, while in the other encodings it is a whole 2 that opens an answer and
      // gets its Enter. The end marker is also added afterwards, since decode would not recognise
      // it once encoded.
      EXPECT_EQ(decode(pipe_mode, testing::saved_as(as, "1\r\n") + "2<E>"),
                as == testing::SavedAs::utf16le || as == testing::SavedAs::utf16be
                    ? "1 ENTER EOI"
                    : "1 ENTER 2 ENTER EOI");
    }
  }
}

// Discarding keys (a too-small start, an error's wait) forgets answers, not
// how the stream is written: the UTF-16 after it still reads as text.
TEST(KeyDecoderPipe, ResetKeepsTheInputsEncoding) {
  for (const testing::SavedAs as : {testing::SavedAs::utf16le, testing::SavedAs::utf16be}) {
    SCOPED_TRACE(testing::saving_name(as));
    const std::string bytes = testing::saved_as(as, "12\r\n3\r\n");
    KeyDecoder decoder(pipe_mode);
    std::vector<KeyEvent> events;
    // Five bytes are the two of the byte order mark, the two of the 1 and the first of the 2.
    for (std::size_t i = 0; i < 5; ++i) decoder.feed(static_cast<std::uint8_t>(bytes[i]), events);
    decoder.reset();  // inside the 2: its first byte is kept
    // Drops the 1 typed before the reset, so the comparison starts with the 2.
    events.clear();
    for (std::size_t i = 5; i < bytes.size(); ++i)
      decoder.feed(static_cast<std::uint8_t>(bytes[i]), events);
    // CR LF must still give one Enter after the reset, which holds only if the bytes are still
    // paired as UTF-16.
    std::vector<KeyEvent> expected{{false, {KeyKind::character, '2'}},
                                   {false, {KeyKind::enter, 0}},
                                   {false, {KeyKind::character, '3'}},
                                   {false, {KeyKind::enter, 0}}};
    EXPECT_EQ(events, expected);
  }
}

// An Esc waits here for what follows: a key after it makes one Alt combination, reported as OTHER,
// and only a timeout or the end of input turns it into ESC. Thus ESC ESC [ D is a single OTHER,
// where a pipe gives ESC LEFT. The end of input adds no Enter to an unfinished answer.
TEST(KeyDecoderTerminal, DecodesKeysOfATerminal) {
  const Case cases[] = {
      {"printables and Enter", "1 x\r", "1 SP x ENTER"},
      {"Enter sends CR; LF (Ctrl+J, Ctrl+Enter) is ignored", "\n\r\n", "OTHER ENTER OTHER"},
      {"backspaces", "\x7f\x08", "BS BS"},
      {"Left in CSI and SS3 form", "\x1b[D\x1bOD", "LEFT LEFT"},
      {"Left with Ctrl, Shift or Alt is ignored",
       "\x1b[1;5D\x1b[1;2D\x1b[1;3D\x1bO5D\x1b[5D\x1b[d\x1bOd",
       "OTHER OTHER OTHER OTHER OTHER OTHER OTHER"},
      {"other arrows", "\x1b[A\x1b[B\x1b[C\x1bOC\x1b[1;5C", "OTHER OTHER OTHER OTHER OTHER"},
      {"Home End Insert Delete PgUp", "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[1~\x1b[4~",
       "OTHER OTHER OTHER OTHER OTHER OTHER OTHER"},
      {"function keys", "\x1bOP\x1bOS\x1b[15~\x1b[24;5~\x1b[[A\x1b[[E",
       "OTHER OTHER OTHER OTHER OTHER OTHER"},
      {"Alt with a key", "\x1bx\x1b" "1\x1b\x7f\x1b\r", "OTHER OTHER OTHER OTHER"},
      {"Alt with an arrow", "\x1b\x1b[D\x1b\x1bOD", "OTHER OTHER"},
      {"a lone Esc needs the timeout", "\x1b<T>a", "ESC a"},
      {"Esc then a key after the timeout", "\x1b<T>\x1b<T>[D", "ESC ESC [ D"},
      {"Esc Esc then silence", "\x1b\x1b<T>", "ESC"},
      {"a sequence cut by silence", "\x1b[<T>D", "OTHER D"},
      {"Cyrillic letters in UTF-8", "\xd0\xb4\xd0\x96x", "OTHER OTHER x"},
      {"three- and four-byte characters", "\xe2\x82\xac\xf0\x9f\x98\x80" "1", "OTHER OTHER 1"},
      {"Alt with a Cyrillic letter", "\x1b\xd0\xb4" "a", "OTHER a"},
      {"a stray continuation byte", "\xb4" "a", "OTHER a"},
      {"a broken character", "\xd0" "a", "OTHER a"},
      {"Ctrl+C", "1\x03", "1 BREAK"},
      {"Ctrl+C with Alt", "\x1b\x03", "BREAK"},
      {"Ctrl+C breaks a sequence and still counts", "\x1b[1\x03", "OTHER BREAK"},
      {"Tab and other controls", std::string("\t\x01\x00\x1a", 4), "OTHER OTHER OTHER OTHER"},
      {"end of input settles an Esc", "\x1b<E>", "ESC EOI"},
      {"a hung-up terminal answers nothing", "1 9<E>", "1 SP 9 EOI"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(terminal_utf8, c.script), c.keys) << c.what;
}

// The configured character is accepted in addition to 8 and 127, not instead of them. Without that
// setting the same byte 0x15 is an ignored key.
TEST(KeyDecoderTerminal, TheErasingCharacterOfTheTerminalIsBackspace) {
  const DecoderOptions ctrl_u{DecoderMode::terminal, 0x15, true};
  EXPECT_EQ(decode(ctrl_u, "a\x15\x7f\x08"), "a BS BS BS");
  EXPECT_EQ(decode(terminal_utf8, "\x15"), "OTHER");
}

// With UTF-8 off, the bytes d0 b4 are two ignored keys; the table above expects one OTHER for the
// same pair.
TEST(KeyDecoderTerminal, AnEightBitCharsetIgnoresEachHighByte) {
  const DecoderOptions koi8{DecoderMode::terminal, 0x7f, false};
  EXPECT_EQ(decode(koi8, "\xc4\xd0\xb4" "a"), "OTHER OTHER OTHER a");
}

// An open sequence can be an escape or a character whose first byte has come, and pending reports
// both.
TEST(KeyDecoderTerminal, PendingWhileASequenceIsOpen) {
  KeyDecoder decoder(terminal_utf8);
  std::vector<KeyEvent> events;
  EXPECT_FALSE(decoder.pending());
  decoder.feed(0x1b, events);
  EXPECT_TRUE(decoder.pending());
  decoder.feed('[', events);
  decoder.feed('1', events);
  EXPECT_TRUE(decoder.pending());
  // The tilde completes the sequence, which leaves the first event in the vector.
  decoder.feed('~', events);
  EXPECT_FALSE(decoder.pending());
  decoder.feed(0xd0, events);
  EXPECT_TRUE(decoder.pending());
  // The reset throws away the half-read character without an event, so the a that follows is the
  // second event and not the third.
  decoder.reset();
  EXPECT_FALSE(decoder.pending());
  decoder.feed('a', events);
  // Must be an ASSERT: the next line reads events[1], which would be out of bounds if the count
  // were wrong.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].key.ch, 'a');
}

}  // namespace
}  // namespace vist
