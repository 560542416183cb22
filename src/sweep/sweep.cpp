/*
 * Turns a plan into written output: the tables are read first, so a run that would fail on them
 * stops before any point is computed, and each point is then run and handed straight to the writer
 * of the chosen format. sweep_text chains planning, preparing and running, and the first stage
 * that fails sets the status.
 */
#include "sweep/sweep.h"

#include <utility>

#include "frontend/explanation.h"
#include "sweep/csv.h"
#include "sweep/json.h"
#include "sweep/parallel_run.h"
#include "sweep/svg.h"

namespace vist {

std::unique_ptr<SweepWriter> make_sweep_writer(const SweepPlan& plan, const SweepSource& source) {
  switch (plan.format) {
    case SweepFormat::csv: return make_csv_writer(plan);
    case SweepFormat::json: return make_json_writer(plan, source);
    case SweepFormat::svg: return make_svg_writer(plan, source);
  }
  return make_csv_writer(plan);
}

std::unique_ptr<Sweep> Sweep::prepare(SweepPlan plan, FileOpener& opener, const SweepSource& source,
                                      std::string& problem) {
  RunOutcome failure;
  std::optional<SweepTables> tables = SweepTables::read(opener, plan.pair, failure);
  if (!tables) {
    problem = "the table files cannot be read: " + explain_outcome(failure);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<Sweep>(new Sweep(std::move(plan), std::move(*tables), source));
}

// Members are initialised in the order the class declares them, so the writer is built from plan_,
// already filled; the parameter plan has been moved from by then.
Sweep::Sweep(SweepPlan plan, SweepTables tables, const SweepSource& source)
    : plan_(std::move(plan)), tables_(std::move(tables)), writer_(make_sweep_writer(plan_, source)) {}

std::unique_ptr<PointRunner> Sweep::runner() const {
  return std::make_unique<PointRunner>(plan_, tables_);
}

void Sweep::write_points(PointRunner& runner, std::uint64_t first, std::uint64_t last,
                         std::string& out) const {
  // The range is half-open: 3 to 5 writes points 3 and 4, and equal bounds append nothing.
  for (std::uint64_t i = first; i < last; ++i) writer_->point(runner.run(i), out);
}

SweepText sweep_text(const SweepOptions& options, FileOpener& opener,
                     const std::string& tables_folder) {
  SweepText result;
  std::optional<SweepPlan> plan = plan_sweep(options, result.problem);
  if (!plan) {
    result.status = 2;
    return result;
  }
  const std::unique_ptr<Sweep> sweep = Sweep::prepare(std::move(*plan), opener, {tables_folder}, result.problem);
  if (!sweep) {
    result.status = 1;
    return result;
  }
  SweepOutput output;
  output.put = [&result](std::string_view text) {
    result.text.append(text);
    return true;
  };
  run_sweep(*sweep, 1, output);
  return result;
}

}  // namespace vist
