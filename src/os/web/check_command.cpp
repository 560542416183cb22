// `vist check` has no folder to look in on the page: the page checks each
// table file as it is loaded (check_table_file).
#include "frontend/front_end.h"

namespace vist::front_end {

int check(const Options& /*options*/) {
  write_error("vist check: the page checks its table files as they are loaded\n");
  return 2;
}

}  // namespace vist::front_end
