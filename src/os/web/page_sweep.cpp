// The page's sweeps (the Explore panel): the same plan, table rows and
// point runs as `vist sweep`. For the chart, each point's figures go to the
// page as the singles themselves, without a text between; for scripts, the
// document `vist sweep --format json` writes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/explanation.h"
#include "os/web/page.h"
#include "os/web/page_files.h"
#include "sweep/options.h"
#include "sweep/point_run.h"
#include "sweep/json.h"
#include "sweep/writer.h"

namespace vist {
namespace {

// The arguments after "sweep", each ended by a NUL.
std::vector<std::string_view> arguments_of(const char* text, int length) {
  std::vector<std::string_view> arguments;
  const std::string_view all(text, static_cast<std::size_t>(length < 0 ? 0 : length));
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    const std::size_t stop = end == std::string_view::npos ? all.size() : end;
    arguments.push_back(all.substr(start, stop - start));
    start = stop + 1;
  }
  return arguments;
}

void tell_problem(int status, const std::string& problem) {
  vist_page_swept(nullptr, 0, status, problem.data(), static_cast<int>(problem.size()));
}

float single_or_gap(const std::optional<Single>& value) {
  return value ? value->value() : std::nanf("");
}

// One point's singles, in the order of page.h's vist_page_swept.
void append_point(const PointResult& point, Answer varied, std::vector<float>& out) {
  const RunOutcome& outcome = *point.outcome;
  const RunRecord& record = outcome.record;
  std::optional<Single> x;
  if (record.first_answer) {
    const auto& first = *record.first_answer;
    x = varied == Answer::p_n ? first.p_n : varied == Answer::p_n2 ? first.p_n2 : first.kkk;
  }
  out.push_back(single_or_gap(x));
  out.push_back(outcome.how == RunEnd::runtime_error ? static_cast<float>(outcome.error_number)
                                                     : 0.0F);
  // A point whose run ended in an error is a gap: its rows are not all there.
  const bool whole = outcome.how == RunEnd::normal;
  for (const PassRecord* pass : {&record.four_players, &record.three_players}) {
    for (const bool responsible : {true, false}) {
      for (std::size_t row = 0; row < contract_rows; ++row) {
        const bool there = whole && row < pass->rows.size();
        const RowFigures* f = nullptr;
        if (there) f = responsible ? &pass->rows[row].responsible : &pass->rows[row].half_responsible;
        out.push_back(f != nullptr ? f->k_whist.value() : std::nanf(""));
        out.push_back(f != nullptr ? f->mo_n.value() : std::nanf(""));
      }
    }
  }
}

void sweep_figures(const std::vector<std::string_view>& arguments) {
  const SweepOptions options = parse_sweep_options(arguments);
  if (options.action != SweepOptions::Action::sweep) return tell_problem(2, options.problem);
  std::string problem;
  const std::optional<SweepPlan> plan = plan_sweep(options, problem);
  if (!plan) return tell_problem(2, problem);
  if (plan->varied.size() != 1) return tell_problem(2, "the chart varies one answer");
  PageFileOpener files;
  RunOutcome failure;
  const std::optional<SweepTables> tables = SweepTables::read(files, plan->pair, failure);
  if (!tables) return tell_problem(1, "the table files cannot be read: " + explain_outcome(failure));
  PointRunner runner(*plan, *tables);
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(plan->count) * vist_page_sweep_values_per_point);
  for (std::uint64_t i = 0; i < plan->count; ++i) append_point(runner.run(i), plan->varied[0], values);
  vist_page_swept(values.data(), static_cast<int>(values.size()), 0, nullptr, 0);
}

// Through the JSON writer itself rather than sweep_text, which would bring
// the writers of every format (the plot's is large) into the page's module.
void sweep_document(const std::vector<std::string_view>& arguments) {
  std::vector<std::string_view> with_format = arguments;
  with_format.insert(with_format.end(), {"--format", "json"});
  const SweepOptions options = parse_sweep_options(with_format);
  if (options.action != SweepOptions::Action::sweep) return tell_problem(2, options.problem);
  std::string problem;
  const std::optional<SweepPlan> plan = plan_sweep(options, problem);
  if (!plan) return tell_problem(2, problem);
  PageFileOpener files;
  RunOutcome failure;
  const std::optional<SweepTables> tables = SweepTables::read(files, plan->pair, failure);
  if (!tables) return tell_problem(1, "the table files cannot be read: " + explain_outcome(failure));
  const std::unique_ptr<SweepWriter> writer = make_json_writer(*plan, SweepSource{});
  PointRunner runner(*plan, *tables);
  std::string text;
  writer->begin(text);
  for (std::uint64_t i = 0; i < plan->count; ++i) writer->point(runner.run(i), text);
  writer->end(text);
  vist_page_swept(nullptr, 0, 0, text.data(), static_cast<int>(text.size()));
}

}  // namespace
}  // namespace vist

extern "C" void vist_page_sweep(const char* arguments, int length, int document) {
  const std::vector<std::string_view> list = vist::arguments_of(arguments, length);
  if (document != 0) vist::sweep_document(list);
  else vist::sweep_figures(list);
}
