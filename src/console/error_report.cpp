/*
 * Chooses the number a failure is shown under and writes the report line at the cursor.
 */
#include "console/error_report.h"

#include <string>

#include "support/format.h"

namespace vist {

int reported_error_number(Arith& arith, int number) {
  // Read before clear() wipes it: with fault 6 pending and `number` 5, the result is 6.
  const int shown = arith.pending_arith_error() != 0 ? arith.pending_arith_error() : number;
  arith.clear();
  return shown;
}

int report_runtime_error(Screen& screen, Arith& arith, int number, int error_location) {
  const int shown = reported_error_number(arith, number);
  // Set before end_line, since a scroll fills the new row with the current attribute.
  screen.set_text_attribute(7);
  screen.end_line();
  const std::string line = "Error" + format_number_plain(shown) + " at pgm-ctr:" +
                           format_number_plain(error_location);
  for (char ch : line) screen.put_char(static_cast<std::uint8_t>(ch));
  return shown;
}

}  // namespace vist
