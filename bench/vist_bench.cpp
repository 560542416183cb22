// Micro-benchmarks of the core, each beside the standard library function
// that does the nearest thing on the same inputs: parse_number against
// strtold, format_picture_item against snprintf, decimal_form against its
// printf reference, shortest_text against std::to_chars. Then the model of one whole run (both passes over the
// four contract rows) and the whole run in process, without starting a
// process: the dialogue, the table files (held in memory), the model and the
// report drawn into the screen model.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/scripted_keys.h"
#include "driver/program.h"
#include "model/tables.h"
#include "model/whist.h"
#include "support/arith.h"
#include "support/float_text.h"
#include "support/format.h"
#include "support/input_files.h"
#include "support/memory_files.h"
#include "support/number_parse.h"
#include "sweep/options.h"
#include "sweep/sweep.h"

namespace {

const char* const table_names[] = {"3S4.DAT", "3S3.DAT", "3R4.DAT", "3R3.DAT", "3SN4.DAT", "3SN3.DAT"};

std::string read_example(const std::string& name) {
  std::ifstream in(std::string(VIST_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && text.str().empty()) {
    std::fprintf(stderr, "vist_bench: cannot read examples/%s\n", name.c_str());
    std::exit(1);
  }
  return text.str();
}

// The numbers as they come to parse_number: the fields of the six demo
// tables and answers as a user types them.
const std::vector<std::string>& number_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> all = {"0.3", "0.2", "0", "1", "9", "0.1885", "0.2105", "-12.5e2",
                                    ".5", "1E-2", "0.123456789", "123.456"};
    for (const char* name : table_names) {
      std::string field;
      for (char c : read_example(name) + ",") {
        if (c == ' ' || c == ',' || c == '\r' || c == '\n') {
          if (!field.empty()) all.push_back(field);
          field.clear();
        } else {
          field += c;
        }
      }
    }
    return all;
  }();
  return texts;
}

void BM_parse_number(benchmark::State& state) {
  const auto& texts = number_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(vist::parse_number(std::string_view(text)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_parse_number);

void BM_strtold(benchmark::State& state) {
  const auto& texts = number_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      char* end = nullptr;
      benchmark::DoNotOptimize(std::strtold(text.c_str(), &end));
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_strtold);

// Figures of the kind the report shows, as the single-precision values it
// holds.
const std::vector<float> figures = {0.2105F, 0.5319F, 2.43F, -1.25F, 0.0814F, 0.3F,
                                    0.85F,   12.3456F, -0.5F, 0.0F,   99.99F,  -3.5F};
constexpr std::string_view value_picture = " ##.####        ##.## ";

// One line of the value picture per figure: both of its items.
void BM_format_picture_item(benchmark::State& state) {
  vist::PictureFormatter picture;
  for (auto _ : state) {
    for (const float f : figures) {
      picture.set_picture(value_picture);
      benchmark::DoNotOptimize(picture.format_picture_item(vist::Single::exactly(f)));
      benchmark::DoNotOptimize(picture.format_picture_item(vist::Single::exactly(f)));
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(figures.size()));
}
BENCHMARK(BM_format_picture_item);

// The decimal form alone, and the printf path it replaces.
void BM_decimal_form(benchmark::State& state) {
  for (auto _ : state) {
    for (const float f : figures) {
      benchmark::DoNotOptimize(vist::decimal_form(vist::Single::exactly(f)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(figures.size()));
}
BENCHMARK(BM_decimal_form);

void BM_decimal_form_reference(benchmark::State& state) {
  for (auto _ : state) {
    for (const float f : figures) {
      benchmark::DoNotOptimize(vist::detail::decimal_form_reference(vist::Single::exactly(f)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(figures.size()));
}
BENCHMARK(BM_decimal_form_reference);

// The same two items through snprintf's fixed format.
void BM_snprintf(benchmark::State& state) {
  char text[64];
  for (auto _ : state) {
    for (const float f : figures) {
      const auto v = static_cast<double>(f);
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, " %7.4f        ", v));
      benchmark::DoNotOptimize(text);
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%5.2f ", v));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(figures.size()));
}
BENCHMARK(BM_snprintf);

// The figures of a run's JSON document as the singles it holds: the
// report's figures, quotients as the model stores them, and a few far out.
const std::vector<float>& json_figures() {
  static const std::vector<float> values = [] {
    std::vector<float> all = figures;
    vist::Arith arith;
    for (int i = 1; i <= 40; ++i) {
      all.push_back(arith.store(vist::Ext(i) / 7).value());
      all.push_back(arith.store(vist::Single::exactly(0.2105F) * i / 3).value());
    }
    all.insert(all.end(), {1e20F, -1.5e-7F, 67108872.0F, 3.4028235e38F, 1e-45F});
    return all;
  }();
  return values;
}

void BM_shortest_text(benchmark::State& state) {
  const std::vector<float>& values = json_figures();
  for (auto _ : state) {
    for (const float f : values) benchmark::DoNotOptimize(vist::shortest_text(f));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_shortest_text);

void BM_to_chars(benchmark::State& state) {
  const std::vector<float>& values = json_figures();
  char text[32];
  for (auto _ : state) {
    for (const float f : values) {
      benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, f));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_to_chars);

// The same text into a buffer, as the sweep's tables write it.
void BM_shortest_chars(benchmark::State& state) {
  const std::vector<float>& values = json_figures();
  char text[vist::max_float_chars];
  for (auto _ : state) {
    for (const float f : values) {
      benchmark::DoNotOptimize(vist::shortest_chars(f, text));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_shortest_chars);

// The eleven figures of each row of both demo tables of the first system.
struct PassFigures {
  float t[vist::contract_rows][vist::WhistModel::figures_per_row];
};

std::vector<PassFigures> first_system_figures() {
  vist::testing::MemoryFileOpener opener;
  opener.add_file("3S4.DAT", read_example("3S4.DAT"));
  opener.add_file("3S3.DAT", read_example("3S3.DAT"));
  vist::InputFiles files(opener);
  vist::open_table_pair(files, *vist::table_pair(vist::Single::exactly(2)));
  std::vector<PassFigures> passes(2);
  for (std::int16_t file_no = 1; file_no <= 2; ++file_no) {
    for (int row = 1; row <= vist::contract_rows; ++row) {
      for (int n = 1; n <= vist::WhistModel::figures_per_row; ++n) {
        passes[static_cast<std::size_t>(file_no - 1)]
            .t[row - 1][n - 1] = files.read_file_number(file_no).to_float();
      }
    }
  }
  return passes;
}

// The model's statements of one run, in the driver's order, for the
// answers 0.3 0.2 0 and system 1, contract 9.
void BM_model_both_passes(benchmark::State& state) {
  const std::vector<PassFigures> passes = first_system_figures();
  constexpr int contract_row = 3;
  for (auto _ : state) {
    vist::Arith arith;
    vist::WhistModel model;
    model.p_n = vist::Single::exactly(0.3F);
    model.p_n2 = vist::Single::exactly(0.2F);
    model.kkk = vist::Single::exactly(0.2105F);
    model.compute_q(arith, vist::Place::compute_q);
    for (const PassFigures& pass : passes) {
      for (int row = 1; row <= vist::contract_rows; ++row) {
        for (int n = 1; n <= vist::WhistModel::figures_per_row; ++n)
          model.table_figure(n)[row] = vist::Single::exactly(pass.t[row - 1][n - 1]);
        model.set_row_switches(row, arith);
        model.evaluate_row(row, arith);
        model.apply_bound_corrections(row, arith);
        model.apply_mo_n_fallback(row);
      }
      model.compute_q(arith, vist::Place::compute_q_again);
      model.reset_contract_mo_n(contract_row);
    }
    benchmark::DoNotOptimize(model);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_model_both_passes);

// Everything of a run but the process and the terminal.
void BM_whole_run_in_process(benchmark::State& state) {
  vist::testing::MemoryFileOpener opener;
  for (const char* name : table_names) opener.add_file(name, read_example(name));
  for (auto _ : state) {
    vist::Screen screen;
    vist::testing::ScriptedKeys keys;
    keys.type("0.3 0.2 0").enter().type("1 9").enter();
    benchmark::DoNotOptimize(vist::run(screen, keys, opener));
    benchmark::DoNotOptimize(screen);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_whole_run_in_process);

// A sweep of p(n) on the demo tables, as `vist sweep` computes it: one point
// is its two answer lines through the run's evaluation and its sixteen csv
// lines; the page's chart asks for 101 points as one JSON document.
std::unique_ptr<vist::Sweep> demo_sweep(vist::FileOpener& opener, const char* format, const char* range) {
  std::string problem;
  auto plan = vist::plan_sweep(vist::parse_sweep_options({"--system", "1", "--contract", "9", "--p-n", range,
                                                          "--p-n2", "0.2", "--format", format}),
                               problem);
  auto sweep = plan ? vist::Sweep::prepare(std::move(*plan), opener, {}, problem) : nullptr;
  if (!sweep) {
    std::fprintf(stderr, "vist_bench: %s\n", problem.c_str());
    std::exit(1);
  }
  return sweep;
}

void BM_sweep_point_csv(benchmark::State& state) {
  vist::testing::MemoryFileOpener opener;
  for (const char* name : table_names) opener.add_file(name, read_example(name));
  const auto sweep = demo_sweep(opener, "csv", "0:0.999999:0.000001");
  const auto runner = sweep->runner();
  std::string out;
  std::uint64_t point = 0;
  for (auto _ : state) {
    out.clear();
    sweep->write_points(*runner, point, point + 1, out);
    point = (point + 1) % sweep->count();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sweep_point_csv);

void BM_sweep_json_101_points(benchmark::State& state) {
  vist::testing::MemoryFileOpener opener;
  for (const char* name : table_names) opener.add_file(name, read_example(name));
  const vist::SweepOptions options = vist::parse_sweep_options(
      {"--system", "1", "--contract", "9", "--p-n", "0:1:0.01", "--p-n2", "0.2", "--format", "json"});
  for (auto _ : state) benchmark::DoNotOptimize(vist::sweep_text(options, opener, ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sweep_json_101_points);

}  // namespace

BENCHMARK_MAIN();
