// A sweep's points spread over threads: pieces of consecutive points
// handed out in turn, each written by a thread into a text of its own, the
// texts put out strictly in point order. The same bytes for any number of
// threads; memory for a few pieces per thread, whatever the number of
// points. Plain C++ threads: the front ends give it the output, the stop
// and the progress.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "sweep/sweep.h"

namespace vist {

struct SweepOutput {
  // Writes a text; false when it could not (the sweep then stops).
  std::function<bool(std::string_view)> put;
  // True when the sweep is to stop now (an interrupt); looked at often.
  std::function<bool()> stopped = [] { return false; };
  // After each piece put out: the points done so far.
  std::function<void(std::uint64_t done)> progress = [](std::uint64_t) {};
};

enum class SweepEnd { done, put_failed, stopped, failed };

// The whole output of `sweep`, its points on `jobs` threads (this one
// alone for 1). `failed`: a thread could not go on (memory ran out).
SweepEnd run_sweep(Sweep& sweep, int jobs, const SweepOutput& output);

// Points in a piece for the format: about 32 KB of output.
std::uint64_t points_per_piece(SweepFormat format);

}  // namespace vist
