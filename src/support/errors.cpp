/*
 * Turns a run-time error number into a short English phrase through a single switch, keeping no
 * state and allocating nothing.
 */
#include "support/errors.h"

namespace vist {

// Each view refers to a string literal, so it stays valid for the whole run and needs no copy.
// Because the switch is over a plain int, the compiler will not point out a constant added to the
// error namespace without a case here: its number would silently get the empty default.
std::string_view error_meaning(int number) {
  switch (number) {
    case error::illegal_function_call: return "illegal function call";
    case error::overflow: return "overflow";
    case error::out_of_memory: return "out of memory";
    case error::division_by_zero: return "division by zero";
    case error::out_of_string_space: return "out of string space";
    case error::out_of_paper: return "out of paper";
    case error::internal_error: return "internal error";
    case error::file_not_found: return "file not found";
    case error::bad_file_mode: return "bad file mode";
    case error::file_already_open: return "file already open";
    case error::device_error: return "device error";
    case error::input_past_end: return "input past end of file";
    case error::bad_file_name: return "bad file name";
    case error::too_many_files: return "too many open files";
    case error::write_protected: return "medium write-protected";
    case error::drive_not_ready: return "drive not ready";
    case error::disk_media_error: return "disk medium error";
    case error::rename_across_disks: return "not the same device";
    case error::path_file_access_error: return "path or file access error";
    case error::path_not_found: return "path not found";
    default: return "";
  }
}

}  // namespace vist
