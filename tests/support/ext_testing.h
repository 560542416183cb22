// Test helpers for the extended type: printing it in test messages, exact
// decimal fractions, and, where long double is the x87's own type, the
// native unit as an oracle.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "support/ext.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define VIST_NATIVE_X87 1
#else
#define VIST_NATIVE_X87 0
#endif

namespace vist {

inline std::ostream& operator<<(std::ostream& out, Ext value) { return out << to_string(value); }
// For GoogleTest's messages: the 80 bits without the padding after them.
inline void PrintTo(const X87Bits& bits, std::ostream* out) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x %016llx", bits.sign_exponent,
                static_cast<unsigned long long>(bits.significand));
  *out << text;
}

namespace testing {

// numerator / denominator rounded once to 64 bits: what the decimal literal
// with an L suffix is on x86 (0.3L is ratio(3, 10)).
inline Ext ratio(std::int64_t numerator, std::int64_t denominator) {
  return Ext(numerator) / Ext(denominator);
}

inline bool same_bits(Ext a, Ext b) { return a.bits() == b.bits(); }

// An encoding for a test's message: its value, or its bits where from_bits
// refuses it.
inline std::string text_of(X87Bits bits) {
  if (const std::optional<Ext> value = Ext::from_bits(bits)) return to_string(*value);
  char text[64];
  std::snprintf(text, sizeof text, "(not canonical: %04x %016llx)", bits.sign_exponent,
                static_cast<unsigned long long>(bits.significand));
  return text;
}

#if VIST_NATIVE_X87
// The 80 bits of a native value; the padding after them is noise.
inline X87Bits native_bits(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  X87Bits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

// The x87 makes only the encodings from_bits takes.
inline Ext from_native(long double value) { return Ext::from_bits(native_bits(value)).value(); }

inline long double to_native(Ext value) {
  const X87Bits bits = value.bits();
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &bits.significand, 8);
  std::memcpy(bytes + 8, &bits.sign_exponent, 2);
  long double native = 0;
  std::memcpy(&native, bytes, sizeof native);
  return native;
}
#endif

}  // namespace testing
}  // namespace vist
