// A sweep as a whole, for any front end: its plan, the table rows read
// once, and the writer of its format; the points written in ranges, each
// range by a runner of its own, so that a front end may spread them over
// threads and put the texts out in point order.
//
// Without threads, sweep_text does everything in one call:
//
//   vist::MemoryFileOpener tables ...;  // or any FileOpener
//   const vist::SweepOptions options = vist::parse_sweep_options(
//       {"--system", "1", "--contract", "9", "--p-n", "0:1:0.01", "--p-n2", "0.2",
//        "--format", "json"});
//   const vist::SweepText result = vist::sweep_text(options, tables, "");
//   // result.status 0: result.text is the document; else result.problem says why
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/input_files.h"
#include "sweep/options.h"
#include "sweep/point_run.h"
#include "sweep/writer.h"

namespace vist {

class Sweep {
 public:
  // Reads the plan's table files through `opener`. Nothing when a run
  // would fail on them: `problem` then says so in words ("error 53 (file
  // not found: 3S4.DAT) at pgm-ctr: 90").
  static std::unique_ptr<Sweep> prepare(SweepPlan plan, FileOpener& opener, const SweepSource& source,
                                        std::string& problem);
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;

  const SweepPlan& plan() const { return plan_; }
  std::uint64_t count() const { return plan_.count; }
  SweepWriter& writer() { return *writer_; }
  // A runner for one thread.
  std::unique_ptr<PointRunner> runner() const;
  // Appends the texts of points first to last - 1. Safe to call from
  // several threads at once, each with a runner of its own.
  void write_points(PointRunner& runner, std::uint64_t first, std::uint64_t last,
                    std::string& out) const;

 private:
  Sweep(SweepPlan plan, SweepTables tables, const SweepSource& source);

  const SweepPlan plan_;
  const SweepTables tables_;
  const std::unique_ptr<SweepWriter> writer_;
};

struct SweepText {
  int status = 0;       // 0, 1 (the tables cannot be read), 2 (a bad option)
  std::string text;     // the output, when status is 0
  std::string problem;  // the words, when it is not
};

// The whole sweep on this thread, into one text. `tables_folder` is named in
// the output (a plot's title); the files come from `opener`.
SweepText sweep_text(const SweepOptions& options, FileOpener& opener,
                     const std::string& tables_folder);

}  // namespace vist
