// Exact arithmetic: stored quantities are single precision, every expression
// is evaluated in x87 extended precision (64-bit significand, round to
// nearest even), and a value is rounded once, to single, when it is stored.
//
// `Single` is the stored type. It converts implicitly to `Ext`, so any
// arithmetic on it is extended; nothing converts back implicitly: the only
// way to get a `Single` from an expression is `Arith::store`, which rounds
// and records overflow. Divisions go through `Arith::divide`, which records
// division by zero. Faults are recorded, first one only, in
// `pending_arith_error` and reported by `check_statement_end`.
#pragma once

#include <cstdint>
#include <limits>

#include "support/errors.h"

namespace vist {

using Ext = long double;
static_assert(std::numeric_limits<Ext>::digits == 64,
              "vist needs long double to be the x87 80-bit extended type");

class Single {
 public:
  constexpr Single() = default;
  constexpr operator Ext() const { return value_; }  // NOLINT(google-explicit-constructor)
  constexpr float value() const { return value_; }
  std::uint32_t bits() const;

  // For tests and tables of constants known to be in range.
  static constexpr Single exactly(float value) { return Single(value); }

 private:
  friend class Arith;
  constexpr explicit Single(float value) : value_(value) {}
  float value_ = 0.0F;
};

class Arith {
 public:
  // Rounds to single precision. Beyond the single range records 6; a value
  // that is not a number records 5. A tiny value becomes subnormal or 0.
  Single store(Ext value);

  // n / d in extended precision; a zero divisor (0/0 too) records 11.
  Ext divide(Ext numerator, Ext denominator);

  // Keeps the first number only.
  void record(int error_number);

  int pending_arith_error() const { return pending_; }
  void clear() { pending_ = 0; }

  // After every statement: a recorded fault ends the run at `place`.
  void check_statement_end(Place place);

 private:
  int pending_ = 0;
};

}  // namespace vist
