// The number syntax shared by typed lines and table files: decimal numbers
// with an optional point and exponent, and "&" radix integers.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/arith.h"

namespace vist {

struct ParsedNumber {
  Ext value = 0;
  std::size_t used = 0;  // characters consumed, 0 to the text's length
  // False when the text does not start with a number (the value is then 0);
  // a check of table files tells such a field from a written 0.
  bool is_number = true;
};

// Never fails: text that does not start with a number gives 0, with `used`
// telling how far the scan got. Leading blanks are not skipped. Looks at no
// character beyond `text`. A zero mantissa gives +0, a "-0" included.
ParsedNumber parse_number(std::string_view text);

}  // namespace vist
