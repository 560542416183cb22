// Number parsing computed with the x87's own long double, as the program
// did before its arithmetic became portable: the oracle of the parse tests
// and of the parse fuzz target. Only where long double is the x87's type.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/ext_testing.h"

#if VIST_NATIVE_X87
namespace vist::testing {

struct X87Parsed {
  long double value = 0;
  std::size_t used = 0;
};

X87Parsed x87_parse_number(std::string_view text);

// 10^n as that parser formed it: exact up to 10^18, then through exp2l.
long double x87_power_of_ten(int n);

}  // namespace vist::testing
#endif
