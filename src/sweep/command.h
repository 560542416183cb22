// `vist sweep`: the part every system shares, from the arguments after
// "sweep" to a sweep ready to run. The system's side (front_end::sweep)
// gives the opener of its tables folder, runs the points and writes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/input_files.h"
#include "sweep/options.h"
#include "sweep/sweep.h"

namespace vist {

struct SweepStart {
  SweepOptions options;
  std::unique_ptr<Sweep> sweep;  // null: nothing to run, and `status` is the exit status
  int status = 0;
};

// Reads the arguments: the help written to standard output, or a bad option
// or plan said on standard error with status 2; else the table files read
// from the tables folder (--tables, else VIST_TABLES, else the current one)
// through the opener `open_folder` makes for it, any failure of theirs said
// with status 1.
SweepStart start_sweep(const std::vector<std::string_view>& arguments,
                       const std::function<std::unique_ptr<FileOpener>(const std::string&)>& open_folder);

// "  37% [#######.............] 3,700,000 of 10,000,000 points  1.52 M/s  0:04 left"
// on standard error, once the sweep has taken half a second and only where
// standard error is a terminal or console (`shown`); redrawn at most ten
// times a second, over the line before, and blanked at the end.
class SweepProgress {
 public:
  SweepProgress(std::uint64_t total, bool shown);
  void update(std::uint64_t done);
  void clear();

 private:
  std::uint64_t total_;
  bool shown_;
  std::size_t width_ = 0;  // of the line on the screen, 0 when none is
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace vist
