/*
 * Holds the words of the check command and its last step, which turns the findings into text or
 * JSON, writes them out and settles the exit status.
 */
#include "frontend/check_command.h"

#include "frontend/front_end.h"
#include "frontend/table_check_report.h"

namespace vist {

std::string check_usage_text() { return "usage: vist check [--json] [--tables DIR] [--help]\n"; }

// Opens with the usage line itself, so the two texts cannot drift apart.
std::string check_help_text() {
  return check_usage_text() +
         "\n"
         "Reads the six table files (3S4.DAT 3S3.DAT, 3R4.DAT 3R3.DAT, 3SN4.DAT\n"
         "3SN3.DAT) as a run reads them and tells, for each: whether it was found\n"
         "and where, how many numbers it holds (a run reads 44: four rows of\n"
         "eleven), every field that does not read as the number it shows (an\n"
         "empty field or text reads as 0), control bytes, a byte order mark or\n"
         "UTF-16 (read as its text: fine), the rows in which a divisor of the model\n"
         "is 0 whatever the answers are, and the 4 x 11 figures as read.\n"
         "\n"
         "Exit status: 0 when no file that was found has a fault and at least one\n"
         "system has both of its files; 1 otherwise.\n"
         "\n"
         "  --json          the findings as one JSON document on standard output\n"
         "  --tables DIR    check the table files in DIR instead of the current\n"
         "                  folder (also --tables=DIR; the environment variable\n"
         "                  VIST_TABLES does the same, the option wins)\n"
         "  -h, --help      show this help and exit\n";
}

// The whole output is built before any of it is written, and the check's own status counts only
// once the writing has succeeded.
int end_of_check(const Options& options, const TablesCheck& check, std::string_view folder) {
  const std::string text =
      options.json ? table_check_json(check, folder) : table_check_text(check, folder);
  std::string reason;
  if (!front_end::write_output(text, reason)) {
    // An empty reason means that the reader went away: nothing is said then, but the status is
    // still 1, even if the check found no fault.
    if (!reason.empty())
      front_end::write_error("vist check: cannot write the findings: " + reason + "\n");
    return 1;
  }
  return check.status();
}

}  // namespace vist
