// Writing all of a text to a standard handle: a console gets it as UTF-16
// (so that it shows whatever the console's code page), anything else gets
// the bytes unchanged.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vist::windows {

// Every byte, retrying after short writes. False when the handle refuses;
// GetLastError() then tells why.
bool write_all(HANDLE handle, std::string_view utf8);

// Whether the handle is a console (input or screen buffer).
bool is_console(HANDLE handle);

// Whether a failed write only means that the reader went away (a closed
// pipe), which is not worth a message.
bool reader_went_away(DWORD windows_error);

// Windows' own words for an error code, without the line end.
std::string describe_error(DWORD windows_error);

}  // namespace vist::windows
