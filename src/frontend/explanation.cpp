#include "frontend/explanation.h"

#include "support/errors.h"

namespace vist {

std::string explain_outcome(const RunOutcome& outcome) {
  if (outcome.how != RunEnd::runtime_error) return {};
  std::string meaning(error_meaning(outcome.error_number));
  const std::string& file = outcome.error_path.empty() ? outcome.error_file : outcome.error_path;
  if (!file.empty()) meaning += (meaning.empty() ? "" : ": ") + file;
  std::string text = "error " + std::to_string(outcome.error_number);
  if (!meaning.empty()) text += " (" + meaning + ")";
  return text + " at pgm-ctr: " + std::to_string(outcome.error_place);
}

}  // namespace vist
