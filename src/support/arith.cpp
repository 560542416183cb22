#include "support/arith.h"

#include <cmath>
#include <cstring>

namespace vist {

std::uint32_t Single::bits() const {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value_, sizeof bits);
  return bits;
}

Single Arith::store(Ext value) {
  if (std::isnan(value)) {
    record(error::illegal_function_call);
    return Single(0.0F);
  }
  // One rounding, straight from extended to single.
  const auto rounded = static_cast<float>(value);
  if (std::isinf(rounded)) {
    record(error::overflow);
    return Single(0.0F);
  }
  return Single(rounded);
}

Ext Arith::divide(Ext numerator, Ext denominator) {
  if (denominator == 0) {
    record(error::division_by_zero);
    return 0;
  }
  return numerator / denominator;
}

void Arith::record(int error_number) {
  if (pending_ == 0) pending_ = error_number;
}

void Arith::check_statement_end(Place place) {
  if (pending_ != 0) throw RuntimeError(pending_, place);
}

}  // namespace vist
