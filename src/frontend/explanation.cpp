/*
 * Turns the outcome of a failed run into words for standard error: one function gives the error
 * itself, the other advice on where table files are looked for. Both return an empty string when
 * they do not apply, so a caller can test for that.
 */
#include "frontend/explanation.h"

#include "frontend/terminal_safe.h"
#include "support/errors.h"

namespace vist {

std::string explain_outcome(const RunOutcome& outcome) {
  if (outcome.how != RunEnd::runtime_error) return {};
  std::string meaning(error_meaning(outcome.error_number));
  // The path is preferred because it shows where the file was sought; the bare name stands in when
  // there is none.
  const std::string file =
      terminal_safe(outcome.error_path.empty() ? outcome.error_file : outcome.error_path);
  if (!file.empty()) meaning += (meaning.empty() ? "" : ": ") + file;
  std::string text = "error " + std::to_string(outcome.error_number);
  // With neither a meaning nor a file, the brackets are left out altogether.
  if (!meaning.empty()) text += " (" + meaning + ")";
  return text + " at pgm-ctr: " + std::to_string(outcome.error_place);
}

std::string missing_tables_hint(const RunOutcome& outcome, std::string_view demo_tables,
                                Os os) {
  // Whether a folder was named is not tested here, so the caller must ask for the hint only when
  // none was.
  if (outcome.how != RunEnd::runtime_error || outcome.error_number != error::file_not_found)
    return {};
  std::string text =
      os == Os::windows
          ? "vist: the table files are looked for in the current folder; name another\n"
            "  with --tables FOLDER, or for every run with 'setx VIST_TABLES FOLDER'\n"
            "  (it counts in windows opened after it)\n"
          : "vist: the table files are looked for in the current folder; name another\n"
            "  with --tables DIR, or for every run with 'export VIST_TABLES=DIR' in the\n"
            "  shell's profile (~/.profile)\n";
  if (!demo_tables.empty())
    text += (os == Os::windows ? "vist: the demo tables are beside vist.exe, in "
                               : "vist: demo tables are installed in ") +
            terminal_safe(demo_tables) + "\n";
  return text;
}

}  // namespace vist
