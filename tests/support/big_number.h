// Whole numbers of up to 1280 bits for the tests' exact references (the
// decimal digits of a single, the powers of ten): plain schoolbook
// arithmetic in 32-bit words, nothing shared with the code under test.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vist::testing {

class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value = 0) {
    words_[0] = static_cast<std::uint32_t>(value);
    words_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = words_[1] != 0 ? 2 : words_[0] != 0 ? 1 : 0;
  }

  BigNumber& operator*=(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) {
      if (size_ == kWords) throw std::length_error("BigNumber: more than 1280 bits");
      words_[size_++] = static_cast<std::uint32_t>(carry);
    }
    if (factor == 0) size_ = 0;
    return *this;
  }

  // n x 2^bits and n x 5^count, a word's worth at a time.
  BigNumber& times_power_of_two(int bits) {
    for (; bits > 0; bits -= 31) *this *= std::uint32_t{1} << (bits < 31 ? bits : 31);
    return *this;
  }
  BigNumber& times_power_of_five(int count) {
    constexpr std::uint32_t kFiveTo13 = 1'220'703'125;
    for (; count >= 13; count -= 13) *this *= kFiveTo13;
    for (; count > 0; --count) *this *= 5;
    return *this;
  }

  int bit_width() const {
    if (size_ == 0) return 0;
    return 32 * static_cast<int>(size_ - 1) + static_cast<int>(std::bit_width(words_[size_ - 1]));
  }
  bool bit(int i) const {
    const auto word = static_cast<std::size_t>(i / 32);
    return word < size_ && ((words_[word] >> (i % 32)) & 1) != 0;
  }

  // In decimal, without leading zeros: "0" for 0.
  std::string decimal() const {
    // Nine digits at a time, the lowest first, by division of the whole.
    constexpr std::uint32_t kChunk = 1'000'000'000;
    BigNumber rest = *this;
    std::array<std::uint32_t, kWords * 32 / 29 + 1> chunks{};
    std::size_t count = 0;
    while (rest.size_ != 0) {
      std::uint64_t remainder = 0;
      for (std::size_t i = rest.size_; i-- > 0;) {
        const std::uint64_t t = remainder << 32 | rest.words_[i];
        rest.words_[i] = static_cast<std::uint32_t>(t / kChunk);
        remainder = t % kChunk;
      }
      while (rest.size_ != 0 && rest.words_[rest.size_ - 1] == 0) --rest.size_;
      chunks[count++] = static_cast<std::uint32_t>(remainder);
    }
    if (count == 0) return "0";
    std::string text = std::to_string(chunks[count - 1]);
    for (std::size_t i = count - 1; i-- > 0;) {
      const std::string part = std::to_string(chunks[i]);
      text.append(9 - part.size(), '0').append(part);
    }
    return text;
  }

 private:
  static constexpr std::size_t kWords = 40;
  std::array<std::uint32_t, kWords> words_{};
  std::size_t size_ = 0;  // words up to the highest nonzero one
};

}  // namespace vist::testing
