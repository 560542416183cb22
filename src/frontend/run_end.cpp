#include "frontend/run_end.h"

#include <string>

#include "frontend/explanation.h"
#include "frontend/front_end.h"
#include "frontend/run_json.h"
#include "frontend/screen_dump.h"

namespace vist {

int end_of_run(const Options& options, const RunOutcome* outcome, const Screen& screen,
               bool screen_on_stdout) {
  int status = 0;
  std::string text;
  const char* what = "report";
  if (options.json) {
    if (outcome != nullptr) {
      text = run_json(*outcome);
      what = "figures";
    } else {
      front_end::write_error("vist: the run failed unexpectedly; there are no figures to write\n");
      status = 1;
    }
  } else if (!screen_on_stdout) {
    text = screen_dump(screen);
  }
  std::string reason;
  if (!text.empty() && !front_end::write_output(text, reason)) {
    if (!reason.empty())
      front_end::write_error(std::string("vist: cannot write the ") + what + ": " + reason + "\n");
    status = 1;
  }
  if (outcome != nullptr) {
    const std::string explanation = explain_outcome(*outcome);
    if (!explanation.empty()) front_end::write_error("vist: " + explanation + "\n");
  }
  return status;
}

}  // namespace vist
