// The text of a file or a pipe, whatever editor saved it: plain bytes pass
// as they are; a UTF-8 byte order mark at the start is dropped; after a
// UTF-16 one (little- or big-endian, Notepad's "Unicode") the characters
// come out in UTF-8, so that the digits, blanks and line ends of the text
// are the bytes they would be in a plain file. A pure state machine: bytes
// go in, bytes come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vist {

enum class TextEncoding : std::uint8_t {
  bytes,          // no byte order mark: every byte as it is
  utf8_with_bom,  // EF BB BF, then UTF-8 (or bytes: they pass unchanged)
  utf16le,        // FF FE, then two bytes a unit, the low one first
  utf16be,        // FE FF, then two bytes a unit, the high one first
};

// "UTF-8 with a byte order mark", ...; "" for plain bytes.
std::string_view encoding_name(TextEncoding encoding);

class TextDecoder {
 public:
  // Appends to `out` the bytes that `byte` completes. The first bytes of
  // a stream are held until they are known to be a mark or not (at most
  // two, and only bytes that can begin one: EF, FF, FE).
  void feed(std::uint8_t byte, std::string& out);
  // The end of the stream: held bytes that began no mark are given as they
  // came; half a UTF-16 character becomes U+FFFD.
  void finish(std::string& out);

  // Every byte from now on comes out as it goes in: the start showed no
  // mark, or a UTF-8 one (already dropped).
  bool passes_bytes() const {
    return stage_ == Stage::text &&
           (encoding_ == TextEncoding::bytes || encoding_ == TextEncoding::utf8_with_bom);
  }

  // What the start of the stream showed: `bytes` until a mark is complete.
  TextEncoding encoding() const { return encoding_; }
  // UTF-16 units that made no character (a lone surrogate, an odd last
  // byte): each came out as U+FFFD.
  std::size_t malformed() const { return malformed_; }

 private:
  enum class Stage : std::uint8_t { start, text };
  void begin(std::uint8_t byte, std::string& out);
  void unit(std::uint16_t value, std::string& out);
  void replacement(std::string& out);

  Stage stage_ = Stage::start;
  TextEncoding encoding_ = TextEncoding::bytes;
  std::uint8_t held_[2] = {0, 0};  // bytes of a possible mark, or half a unit
  std::size_t held_count_ = 0;
  std::uint16_t high_surrogate_ = 0;  // 0: none waiting for its low half
  std::size_t malformed_ = 0;
};

// A whole text through a fresh decoder.
std::string decode_text(std::string_view bytes, TextEncoding* encoding = nullptr,
                        std::size_t* malformed = nullptr);

}  // namespace vist
