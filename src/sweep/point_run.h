// One point of a sweep: its two answer lines through the run's own
// evaluation, against table rows read once for the whole sweep.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/line_input.h"
#include "driver/evaluation.h"
#include "driver/program.h"
#include "model/tables.h"
#include "model/whist.h"
#include "support/arith.h"
#include "support/float_text.h"
#include "support/input_files.h"
#include "sweep/options.h"

namespace vist {

// The table rows of one system, read as a run reads them: the pair opened,
// the four rows of the four-player file and then of the three-player file,
// every file closed. The same singles at every point, so read once.
class SweepTables : public TableRows {
 public:
  // The rows, or nothing when the run would fail on the files: then
  // `failure` holds that error as a run's outcome would (its number and
  // place, the file and where it was looked for), for the words.
  static std::optional<SweepTables> read(FileOpener& opener, const TablePair& pair,
                                         RunOutcome& failure);

  void read_row(std::int16_t file_no, int row, WhistModel& model, Arith& arith) override;

 private:
  SweepTables() = default;
  using Row = std::array<Single, WhistModel::figures_per_row>;
  std::array<std::array<Row, contract_rows>, 2> rows_{};  // four players, three players
  std::int16_t first_file_no_ = 1;
};

// The texts of a point's figures, which a writer may keep for the runner's
// next point: consecutive points repeat many figures, and a figure's text
// costs more than a look at its bits.
struct FigureTexts {
  // Passes, kinds of whist, rows, figures.
  static constexpr std::size_t count = std::size_t{2} * 2 * contract_rows * 5;
  struct Text {
    std::uint32_t bits = 0xFFFFFFFFU;  // a NaN's, which no figure is
    std::uint8_t size = 0;
    char chars[max_float_chars];
  };
  std::array<Text, count> texts{};
};

// What a point's run gave, valid until the runner's next point.
struct PointResult {
  std::uint64_t index = 0;
  // The texts typed for p(n), p(n+2) and KKK.
  std::array<std::string_view, 3> typed;
  // The run's record and end; never a break (nothing breaks a point).
  const RunOutcome* outcome = nullptr;
  FigureTexts* kept = nullptr;  // the runner's, for the writer
};

// Runs points one after another, each as a fresh run; one per thread.
class PointRunner {
 public:
  PointRunner(const SweepPlan& plan, SweepTables tables);
  PointRunner(const PointRunner&) = delete;
  PointRunner& operator=(const PointRunner&) = delete;

  const PointResult& run(std::uint64_t index);

 private:
  const SweepPlan& plan_;
  // A copy of the rows of its own, small, beside the thread's other data.
  SweepTables tables_;
  RunOutcome outcome_;
  FigureTexts kept_;
  PointResult result_;
  // The texts of the answers that are ranges; the others are the plan's.
  std::array<std::array<char, max_point_text>, 3> point_texts_{};
  std::array<char, LineInput::max_line + 1> first_line_{};
};

}  // namespace vist
