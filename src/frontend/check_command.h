// `vist check`: the parts every system shares. main reads the arguments
// after "check" with parse_options and prints the help; the system's side
// (front_end::check) opens its tables folder, and end_of_check writes what
// the check found.
#pragma once

#include <string>
#include <string_view>

#include "frontend/options.h"
#include "frontend/table_check.h"

namespace vist {

// Each ending in a line feed.
std::string check_usage_text();
std::string check_help_text();

// The words, or with --json the document, to standard output through
// front_end::write_output. `folder` names where the files were looked for.
// Gives the check's status (0 or 1), and 1 when the output cannot be
// written.
int end_of_check(const Options& options, const TablesCheck& check, std::string_view folder);

}  // namespace vist
