// The one-line report of a run-time error: "Error", the number, " at
// pgm-ctr:", the place, in light grey from column 1 of the next row.
#pragma once

#include "console/screen.h"
#include "support/arith.h"

namespace vist {

// The number a run-time error is reported with: the recorded arithmetic
// fault if there is one (a statement's fault wins over a later failure in
// it), otherwise `number`; clears the record.
int reported_error_number(Arith& arith, int number);

// Shows the recorded arithmetic fault if there is one, otherwise `number`,
// and returns the number shown; clears the record. `error_location` is the
// number of the failing place. Characters go out one by one, without the
// fit rule of write_text.
int report_runtime_error(Screen& screen, Arith& arith, int number, int error_location);

}  // namespace vist
