// Operands for testing the extended type: random values of every kind the
// x87 format holds, weighted towards those where rounding is hard.
#pragma once

#include <bit>
#include <cstdint>
#include <random>

#include "support/ext.h"

namespace vist::testing {

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  // One operand: singles and doubles as the program's figures are, whole
  // numbers, full 64-bit significands near 1 and anywhere in the range,
  // significands with long runs of ones or zeros (carries, ties), values
  // at the ends of the range, zeros, infinities and NaNs, among them pairs
  // of NaNs that differ only in their signs. Only encodings the x87 makes:
  // from_bits takes no others.
  // Every draw is a statement of its own, so that the sequence does not
  // depend on the compiler's order of evaluating arguments.
  Ext next() {
    const std::uint16_t sign = below(2) == 0 ? 0 : 0x8000;
    const int kind = below(16);
    switch (kind) {
      case 0:
      case 1:
        return Ext(std::bit_cast<float>(static_cast<std::uint32_t>(bits())));
      case 2:
        return Ext(std::bit_cast<double>(bits()));
      case 3: {  // a single near 1, as the figures are
        const auto near_one = static_cast<std::uint32_t>(0x3E00'0000 + below(0x0200'0000));
        return Ext(std::bit_cast<float>(near_one | (sign != 0 ? 0x8000'0000U : 0)));
      }
      case 4: {
        const auto whole = static_cast<std::int64_t>(bits());
        return Ext(whole >> below(64));
      }
      case 5:
      case 6:
      case 7:
      case 8:
      case 9: {
        const int biased = 16383 - 40 + below(80);
        const std::uint64_t m = kind <= 7 ? random_significand() : patterned_significand();
        return with_exponent(sign, biased, m);
      }
      case 10: {
        const int biased = 1 + below(0x7FFE);
        return with_exponent(sign, biased, random_significand());
      }
      case 11: {  // near the top of the range
        const int biased = 0x7FFE - below(70);
        return with_exponent(sign, biased, patterned_significand());
      }
      case 12: {  // near the bottom, subnormals included
        const int biased = below(70);
        const std::uint64_t m = patterned_significand();
        const int shift = 1 + below(63);
        return Ext::from_bits({static_cast<std::uint16_t>(sign | biased), biased == 0 ? m >> shift : m})
            .value();
      }
      case 13: {  // near the ends of the single range
        const int end = below(2) == 0 ? 127 : -126;
        const int biased = 16383 + end - 30 + below(60);
        const std::uint64_t m = below(2) == 0 ? patterned_significand() : random_significand();
        return with_exponent(sign, biased, m);
      }
      case 14:
        return special(sign);
      default: {
        const int biased = 16383 - 3 + below(6);
        return with_exponent(sign, biased, patterned_significand() >> 40 << 40);
      }
    }
  }

 private:
  static Ext with_exponent(std::uint16_t sign, int biased, std::uint64_t significand) {
    return Ext::from_bits({static_cast<std::uint16_t>(sign | biased), significand | (1ULL << 63)}).value();
  }

  std::uint64_t random_significand() { return bits() | (1ULL << 63); }

  // Runs of ones and zeros: ties and near-ties after a shift or a product.
  std::uint64_t patterned_significand() {
    std::uint64_t m = 0;
    int at = 64;
    while (at > 0) {
      const int run = 1 + below(at < 20 ? at : 20);
      at -= run;
      if (below(2) == 0) m |= ((1ULL << run) - 1) << at;
    }
    if (below(4) == 0) {
      const int flipped = below(64);
      m ^= 1ULL << flipped;
    }
    return m | (1ULL << 63);
  }

  Ext special(std::uint16_t sign) {
    switch (below(7)) {
      case 0:
        return Ext::from_bits({sign, 0}).value();
      case 1:
        return Ext::from_bits({static_cast<std::uint16_t>(sign | 0x7FFF), 1ULL << 63}).value();
      case 2:  // a quiet NaN with a payload
        return nan({static_cast<std::uint16_t>(sign | 0x7FFF), bits() | (3ULL << 62)});
      case 3: {  // a signalling NaN
        const std::uint64_t payload = (bits() & ~(3ULL << 62)) | 1;
        return nan({static_cast<std::uint16_t>(sign | 0x7FFF), payload | (1ULL << 63)});
      }
      case 4:
        return sign != 0 ? -Ext::largest() : Ext::largest();
      case 5: {
        // The last NaN drawn with the other sign, as it is or quieted as a
        // chain carries it: a pair with equal significands, of which the
        // x87 takes the positive one.
        X87Bits mirror = last_nan_;
        mirror.sign_exponent ^= 0x8000;
        if (below(2) == 0) mirror.significand |= 1ULL << 62;
        return nan(mirror);
      }
      default: {  // a subnormal
        const std::uint64_t m = bits();
        return Ext::from_bits({sign, (m >> (1 + below(63))) | 1}).value();
      }
    }
  }

  Ext nan(X87Bits bits) {
    last_nan_ = bits;
    return Ext::from_bits(bits).value();
  }

  std::mt19937_64 random_;
  X87Bits last_nan_{0x7FFF, 0xC000'0000'0000'0001};
};

// The four operations, and one of them applied to any arithmetic type: the
// extended type, and the native types it is compared with.
enum class Op { add, subtract, multiply, divide };
inline const char* const op_signs[] = {"+", "-", "*", "/"};

template <class Number>
Number apply(Op op, Number a, Number b) {
  switch (op) {
    case Op::add:
      return a + b;
    case Op::subtract:
      return a - b;
    case Op::multiply:
      return a * b;
    default:
      return a / b;
  }
}

}  // namespace vist::testing
