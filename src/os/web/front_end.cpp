// The front end of the web build. The page starts its runs itself through
// the entries of page.h, and the module leaves main out; were it linked in,
// main would get the same run, its texts going to the console of the page
// (or of node).
#include "frontend/front_end.h"

#include <cstdio>

#include "os/web/page_run.h"

namespace vist::front_end {

bool write_output(std::string_view bytes, std::string& reason) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0)
    return true;
  reason = "the console refused the text";
  return false;
}

void write_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int run(const Options& /*options*/) {
  page_run();
  return 0;
}

}  // namespace vist::front_end
