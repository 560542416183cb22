// Exact arithmetic: stored quantities are single precision, every expression
// is evaluated in extended precision (`Ext`: a 64-bit significand, round to
// nearest even), and a value is rounded once, to single, when it is stored.
//
// `Single` is the stored type. It converts implicitly to `Ext`, so any
// arithmetic on it is extended; nothing converts back implicitly: the only
// way to get a `Single` from an expression is `Arith::store`, which rounds
// and records overflow. Divisions go through `Arith::divide`, which records
// division by zero. Faults are recorded, first one only, in
// `pending_arith_error` and reported by `check_statement_end`.
#pragma once

#include <bit>
#include <cstdint>

#include "support/errors.h"
#include "support/ext.h"

namespace vist {

class Single {
 public:
  constexpr Single() = default;
  constexpr operator Ext() const { return value_; }  // NOLINT(google-explicit-constructor)
  constexpr float value() const { return value_; }
  constexpr std::uint32_t bits() const { return std::bit_cast<std::uint32_t>(value_); }

  // For tests and tables of constants known to be in range.
  static constexpr Single exactly(float value) { return Single(value); }

 private:
  friend class Arith;
  constexpr explicit Single(float value) : value_(value) {}
  float value_ = 0.0F;
};

// Arithmetic of two singles in extended precision: the same results as
// through Ext, with the exact cases found faster.
VIST_EXT_INLINE Ext operator*(Single a, Single b) {
  return Ext::product_of_singles(a.value(), b.value());
}
VIST_EXT_INLINE Ext operator+(Single a, Single b) {
  return Ext::sum_of_singles(a.value(), b.value());
}
VIST_EXT_INLINE Ext operator-(Single a, Single b) {
  return Ext::difference_of_singles(a.value(), b.value());
}

class Arith {
 public:
  // Rounds to single precision. Beyond the single range records 6; a value
  // that is not a number records 5. A tiny value becomes subnormal or 0.
  Single store(Ext value) {
    if (value.is_nan()) [[unlikely]] return fault(error::illegal_function_call);
    // One rounding, straight from extended to single.
    const float rounded = value.to_float();
    if ((std::bit_cast<std::uint32_t>(rounded) & 0x7FFF'FFFF) == 0x7F80'0000) [[unlikely]] {
      return fault(error::overflow);
    }
    return Single(rounded);
  }

  // n / d in extended precision; a zero divisor (0/0 too) records 11.
  VIST_EXT_INLINE Ext divide(Ext numerator, Ext denominator) {
    if (denominator.is_zero()) [[unlikely]] {
      record(error::division_by_zero);
      return 0;
    }
    return numerator / denominator;
  }

  // Keeps the first number only.
  void record(int error_number);

  int pending_arith_error() const { return pending_; }
  void clear() { pending_ = 0; }

  // After every statement: a recorded fault ends the run at `place`.
  void check_statement_end(Place place);

 private:
  Single fault(int error_number);
  int pending_ = 0;
};

}  // namespace vist
