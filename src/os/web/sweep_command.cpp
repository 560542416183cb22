// `vist sweep` in the web build: the page computes its sweeps through the
// core (sweep/sweep.h) itself; a command line it has not.
#include "frontend/front_end.h"

namespace vist::front_end {

int sweep(const std::vector<std::string_view>& /*arguments*/) {
  write_error("vist sweep: not in the page; the Explore panel sweeps there\n");
  return 2;
}

}  // namespace vist::front_end
