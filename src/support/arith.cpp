#include "support/arith.h"

namespace vist {

// What a faulty store leaves: 0, with the fault recorded.
Single Arith::fault(int error_number) {
  record(error_number);
  return Single(0.0F);
}

void Arith::record(int error_number) {
  if (pending_ == 0) pending_ = error_number;
}

void Arith::check_statement_end(Place place) {
  if (pending_ != 0) throw RuntimeError(pending_, place);
}

}  // namespace vist
