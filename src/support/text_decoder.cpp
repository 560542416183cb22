/*
 * Turns a stream of bytes into UTF-8 text, one byte at a time. feed() hands bytes to begin() until
 * the start proves to be a mark or plain text; from then on it copies them, or pairs them into
 * UTF-16 units for unit(), which joins surrogate pairs. The same held_ buffer serves both phases,
 * so begin() empties it when it settles the encoding. finish() must follow the last byte, since
 * nothing else releases what is still held.
 */
#include "support/text_decoder.h"

namespace vist {

namespace {

constexpr std::uint8_t utf8_mark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t utf16le_mark[] = {0xFF, 0xFE};
constexpr std::uint8_t utf16be_mark[] = {0xFE, 0xFF};

bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void put(std::string& out, unsigned value) { out.push_back(static_cast<char>(value)); }

// Each further byte carries six bits, the lead byte the rest: 0x20AC gives E2 82 AC. unit() passes
// no surrogate here, and the pairs it joins end at 0x10FFFF, so four bytes are enough.
void put_utf8(std::uint32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    put(out, code_point);
  } else if (code_point < 0x800) {
    put(out, 0xC0 | (code_point >> 6));
    put(out, 0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(out, 0xE0 | (code_point >> 12));
    put(out, 0x80 | ((code_point >> 6) & 0x3F));
    put(out, 0x80 | (code_point & 0x3F));
  } else {
    put(out, 0xF0 | (code_point >> 18));
    put(out, 0x80 | ((code_point >> 12) & 0x3F));
    put(out, 0x80 | ((code_point >> 6) & 0x3F));
    put(out, 0x80 | (code_point & 0x3F));
  }
}

}  // namespace

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::bytes: return "";
    case TextEncoding::utf8_with_bom: return "UTF-8 with a byte order mark";
    case TextEncoding::utf16le: return "UTF-16 little-endian";
    case TextEncoding::utf16be: return "UTF-16 big-endian";
  }
  return "";
}

void TextDecoder::feed(std::uint8_t byte, std::string& out) {
  if (stage_ == Stage::start) {
    begin(byte, out);
    return;
  }
  if (encoding_ == TextEncoding::bytes || encoding_ == TextEncoding::utf8_with_bom) {
    put(out, byte);
    return;
  }
  if (held_count_ == 0) {
    held_[0] = byte;
    held_count_ = 1;
    return;
  }
  held_count_ = 0;
  const auto first = static_cast<std::uint16_t>(held_[0]);
  const auto second = static_cast<std::uint16_t>(byte);
  unit(encoding_ == TextEncoding::utf16le ? static_cast<std::uint16_t>(first | (second << 8))
                                          : static_cast<std::uint16_t>((first << 8) | second),
       out);
}

void TextDecoder::begin(std::uint8_t byte, std::string& out) {
  if (held_count_ == 0 && (byte == utf8_mark[0] || byte == utf16le_mark[0] ||
                           byte == utf16be_mark[0])) {
    held_[0] = byte;
    held_count_ = 1;
    return;
  }
  // Only the UTF-8 mark has three bytes, so only it needs a second byte held.
  if (held_count_ == 1 && held_[0] == utf8_mark[0] && byte == utf8_mark[1]) {
    held_[1] = byte;
    held_count_ = 2;
    return;
  }
  // Stays `bytes` when the mark breaks off: EF BB 41 matches none of the cases below and comes out
  // as those three bytes.
  TextEncoding found = TextEncoding::bytes;
  if (held_count_ == 2 && byte == utf8_mark[2]) {
    found = TextEncoding::utf8_with_bom;
  } else if (held_count_ == 1 && held_[0] == utf16le_mark[0] && byte == utf16le_mark[1]) {
    found = TextEncoding::utf16le;
  } else if (held_count_ == 1 && held_[0] == utf16be_mark[0] && byte == utf16be_mark[1]) {
    found = TextEncoding::utf16be;
  }
  stage_ = Stage::text;
  encoding_ = found;
  if (found != TextEncoding::bytes) {
    held_count_ = 0;
    return;
  }
  // No mark: what was held and this byte are plain text.
  for (std::size_t i = 0; i < held_count_; ++i) put(out, held_[i]);
  held_count_ = 0;
  put(out, byte);
}

void TextDecoder::unit(std::uint16_t value, std::string& out) {
  if (high_surrogate_ != 0) {
    const std::uint16_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (is_low_surrogate(value)) {
      // Each half carries ten bits: D83D DE00 gives 0x3D and 0x200, so 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      const std::uint32_t high_bits = static_cast<std::uint32_t>(high) - 0xD800u;
      const std::uint32_t low_bits = static_cast<std::uint32_t>(value) - 0xDC00u;
      put_utf8(0x10000u + (high_bits << 10u) + low_bits, out);
      return;
    }
    // Only the waiting half is replaced; `value` is still judged on its own below, as it may be a
    // character or begin a new pair.
    replacement(out);
  }
  if (is_high_surrogate(value)) {
    high_surrogate_ = value;
  } else if (is_low_surrogate(value)) {
    replacement(out);
  } else {
    put_utf8(value, out);
  }
}

void TextDecoder::replacement(std::string& out) {
  ++malformed_;
  put_utf8(0xFFFD, out);
}

void TextDecoder::finish(std::string& out) {
  // A stream that ends inside a possible mark, such as a lone EF, is plain text and does not count
  // as malformed.
  if (stage_ == Stage::start) {
    for (std::size_t i = 0; i < held_count_; ++i) put(out, held_[i]);
    held_count_ = 0;
    stage_ = Stage::text;
    return;
  }
  // The surrogate goes before the odd byte because it came first; a stream ending with both gives
  // two U+FFFD.
  if (high_surrogate_ != 0) {
    high_surrogate_ = 0;
    replacement(out);
  }
  if (held_count_ != 0) {
    held_count_ = 0;
    replacement(out);
  }
}

std::string decode_text(std::string_view bytes, TextEncoding* encoding, std::size_t* malformed) {
  TextDecoder decoder;
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), text);
  decoder.finish(text);
  if (encoding != nullptr) *encoding = decoder.encoding();
  if (malformed != nullptr) *malformed = decoder.malformed();
  return text;
}

}  // namespace vist
