// What each platform gives main: its front ends for one run, its standard
// output and error, and the conventions of its command line. One
// implementation per platform, chosen by the build (os/posix/front_end.cpp,
// ...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/options.h"

namespace vist::front_end {

// The command line's conventions of the system built for.
#ifdef _WIN32
inline constexpr Os os = Os::windows;
#else
inline constexpr Os os = Os::posix;
#endif

// One run with the front ends that fit standard input and output; the
// process's exit status.
int run(const Options& options);

// `vist check`: the table files of the tables folder (--tables, else
// VIST_TABLES, else the current folder) checked and told on standard
// output; the check's exit status (frontend/check_command.h).
int check(const Options& options);

// `vist sweep` with the arguments after "sweep": the table files of the
// system, the points spread over the processors, the output; the process's
// exit status (0, 1 tables or output failed, 2 bad options, 128+N ended by
// signal N). Implemented beside run, in os/<system>/sweep_command.cpp.
int sweep(const std::vector<std::string_view>& arguments);

// All of `bytes` to standard output. False when that failed; `reason` then
// says why, or is empty when the reader went away (not worth a message).
bool write_output(std::string_view bytes, std::string& reason);

// A text to standard error, as far as it goes.
void write_error(std::string_view text);

}  // namespace vist::front_end
