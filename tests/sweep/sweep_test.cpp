// The sweep against the dialogue's own run, in process: every point's
// figures and end equal to a whole run typed the same two lines.
#include "sweep/sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_keys.h"
#include "console/screen.h"
#include "driver/program.h"
#include "support/memory_files.h"
#include "sweep/parallel_run.h"

namespace vist {
namespace {

using testing::MemoryFileOpener;
using testing::ScriptedKeys;

// Binary mode keeps the file's line ends as they are on every platform. A file that cannot be
// opened gives an empty string here without a failure, so the trouble shows only later, in the
// test that uses the table.
std::string golden_table(const std::string& name) {
  std::ifstream in(std::string(VIST_SOURCE_DIR) + "/tests/golden/tables/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two tables each for 3S, 3R and 3SN, loaded into memory under the names the program opens. Tests
// that need damaged or missing tables fill an opener of their own.
MemoryFileOpener golden_tables() {
  MemoryFileOpener files;
  for (const char* name : {"3S4.DAT", "3S3.DAT", "3R4.DAT", "3R3.DAT", "3SN4.DAT", "3SN3.DAT"})
    files.add_file(name, golden_table(name));
  return files;
}

// For arguments that must be accepted. The expectation does not stop the test: on a refusal the
// parser's words are reported and the options are returned all the same.
SweepOptions options_of(std::vector<std::string_view> arguments) {
  const SweepOptions options = parse_sweep_options(arguments);
  EXPECT_EQ(options.action, SweepOptions::Action::sweep) << options.problem;
  return options;
}

// Takes the arguments through the three stages in their order: options, plan, then the sweep with
// its tables read. A failed stage reports its problem and the result is null, so callers assert on
// the pointer before using it. The plan is moved into the sweep; read it afterwards through
// sweep->plan().
std::unique_ptr<Sweep> prepared(const std::vector<std::string_view>& arguments, FileOpener& files) {
  std::string problem;
  auto plan = plan_sweep(options_of(arguments), problem);
  EXPECT_TRUE(plan.has_value()) << problem;
  if (!plan) return nullptr;
  auto sweep = Sweep::prepare(std::move(*plan), files, {}, problem);
  EXPECT_NE(sweep, nullptr) << problem;
  return sweep;
}

void expect_same_single(const std::optional<Single>& a, const std::optional<Single>& b, const char* what) {
  // This assertion leaves the helper when only one side has a value, so the dereference of b below
  // needs no check of its own.
  ASSERT_EQ(a.has_value(), b.has_value()) << what;
  if (a) {
    // Bits rather than values: == on floating-point numbers would take 0 and -0 for equal and a
    // NaN as different from itself.
    EXPECT_EQ(a->bits(), b->bits()) << what;
  }
}

void expect_same_figures(const RowFigures& a, const RowFigures& b) {
  EXPECT_EQ(a.p_check.bits(), b.p_check.bits());
  EXPECT_EQ(a.mo_n1.bits(), b.mo_n1.bits());
  EXPECT_EQ(a.k_whist.bits(), b.k_whist.bits());
  EXPECT_EQ(a.p_n2_prime.bits(), b.p_n2_prime.bits());
  EXPECT_EQ(a.mo_n.bits(), b.mo_n.bits());
}

// The point's outcome and a whole run's, member by member, bit for bit.
void expect_same_run(const RunOutcome& point, const RunOutcome& run) {
  // How the run ended is compared along with the figures: a point that fails must fail with the
  // same error number at the same place as the dialogue does.
  EXPECT_EQ(point.how, run.how);
  EXPECT_EQ(point.error_number, run.error_number);
  EXPECT_EQ(point.error_place, run.error_place);
  const RunRecord& a = point.record;
  const RunRecord& b = run.record;
  // A fatal assertion ends only this function, not the test that called it; the caller goes on to
  // its next point, so one mismatch does not hide others.
  ASSERT_EQ(a.first_answer.has_value(), b.first_answer.has_value());
  if (a.first_answer) {
    expect_same_single(a.first_answer->p_n, b.first_answer->p_n, "p_n");
    expect_same_single(a.first_answer->p_n2, b.first_answer->p_n2, "p_n2");
    expect_same_single(a.first_answer->kkk, b.first_answer->kkk, "kkk");
  }
  ASSERT_EQ(a.second_answer.has_value(), b.second_answer.has_value());
  if (a.second_answer) {
    expect_same_single(a.second_answer->system_no, b.second_answer->system_no, "system");
    expect_same_single(a.second_answer->contract, b.second_answer->contract, "contract");
  }
  EXPECT_EQ(a.contract_row, b.contract_row);
  expect_same_single(a.kkk_used, b.kkk_used, "kkk_used");
  ASSERT_EQ(a.system.has_value(), b.system.has_value());
  if (a.system) {
    EXPECT_EQ(a.system->three_player.name, b.system->three_player.name);
  }
  // Both passes are compared by the same loop, through pointers to spare copying the tables of
  // rows.
  for (const auto& [pa, pb] : {std::pair{&a.four_players, &b.four_players},
                               std::pair{&a.three_players, &b.three_players}}) {
    // The counts must agree before rows are indexed in both. They also show where a run broke off,
    // since the passes keep the rows finished before an error.
    ASSERT_EQ(pa->rows.size(), pb->rows.size());
    for (std::size_t r = 0; r < pa->rows.size(); ++r) {
      EXPECT_EQ(pa->rows[r].contract, pb->rows[r].contract);
      expect_same_figures(pa->rows[r].responsible, pb->rows[r].responsible);
      expect_same_figures(pa->rows[r].half_responsible, pb->rows[r].half_responsible);
    }
  }
}

// The dialogue typed the point's two lines.
RunOutcome dialogue_run(const PointResult& point, const SweepPlan& plan, FileOpener& files) {
  const std::string first = std::string(point.typed[0]) + " " + std::string(point.typed[1]) + " " +
                            std::string(point.typed[2]);
  Screen screen;
  ScriptedKeys keys;
  keys.type(first).enter().type(plan.second_line).enter();
  return run(screen, keys, files);
}

TEST(Sweep, EveryPointIsTheDialoguesRunOfItsLines) {
  MemoryFileOpener files = golden_tables();
  // The error counts follow from the ranges. KKK 0:1:0.25 makes five points, of which 0.5 and 1
  // fail. P(n) 0:1E38:2E37 makes six, of which four fail, so the points both before and after the
  // limit are covered.
  const struct {
    std::vector<std::string_view> arguments;
    int error_points;  // points that end in a run-time error
  } cases[] = {
      {{"--system", "1", "--contract", "9", "--p-n", "0:0.6:0.05", "--p-n2", "0.2"}, 0},
      {{"--system", "2", "--contract", "10", "--p-n", "0.3", "--p-n2", "0:0.5:0.125", "--kkk", "0.25"}, 0},
      // KKK typed 0 takes its default, contract 7's for a contract outside 7 to 10.
      {{"--system", "3", "--contract", "12", "--p-n", "0.3", "--p-n2", "0.2", "--kkk", "-0.1:0.1:0.05"}, 0},
      // (1 - KKK) - p(n+2) is 0 at KKK 0.5: q's divisor; at KKK 1, q + 1.
      {{"--system", "1", "--contract", "8", "--p-n", "0.3", "--p-n2", "0.5", "--kkk", "0:1:0.25"}, 2},
      // MO(n+1) beyond the single range once p(n) is large enough.
      {{"--system", "1", "--contract", "9", "--p-n", "0:1E38:2E37", "--p-n2", "0.2"}, 4},
      {{"--system", "2", "--contract", "7", "--p-n", "0:0.5:0.25", "--p-n2", "0:0.5:0.25"}, 0},
      {{"--system", "1", "--contract", "9", "--p-n", "&H1", "--p-n2", ".5", "--kkk", "1e-1"}, 0},
  };
  for (const auto& c : cases) {
    // Indexes 5 and 7 are the values after --p-n and --p-n2, so a new case must keep its arguments
    // in this order: system, contract, p-n, p-n2, then the rest.
    SCOPED_TRACE(std::string(c.arguments[5]) + " " + std::string(c.arguments[7]));
    const std::unique_ptr<Sweep> sweep = prepared(c.arguments, files);
    ASSERT_NE(sweep, nullptr);
    // One runner serves all points of a case, so anything left over from one point would show in
    // the next. In the KKK case, the point at 0.75 follows one that ended in an error.
    const std::unique_ptr<PointRunner> runner = sweep->runner();
    int errors = 0;
    for (std::uint64_t i = 0; i < sweep->count(); ++i) {
      const PointResult& point = runner->run(i);
      if (point.outcome->how == RunEnd::runtime_error) ++errors;
      // Each result is compared at once, before the runner is asked for another point, because
      // run() hands out a reference.
      expect_same_run(*point.outcome, dialogue_run(point, sweep->plan(), files));
    }
    EXPECT_EQ(errors, c.error_points);
  }
}

// A row that fails in the middle of the three-player pass: the rows before
// it stand, as in the run's record.
TEST(Sweep, AnErrorInThePassesKeepsTheRowsBeforeIt) {
  MemoryFileOpener files;
  // In a good row the second column is 1 and the fourth 0; the failing row below differs only in
  // its fourth column, which is 1 as well.
  const std::string row = "2,1,2,0,4,0,1,0,2,3,3\r\n";
  // t4 = t2: p_check's divisor is 0 in the third row.
  const std::string zero_divisor = "2,1,2,1,4,0,1,0,2,3,3\r\n";
  files.add_file("3S4.DAT", row + row + row + row);
  files.add_file("3S3.DAT", row + row + zero_divisor + row);
  const std::unique_ptr<Sweep> sweep =
      prepared({"--system", "1", "--contract", "9", "--p-n", "0.25", "--p-n2", "0:0.25:0.125", "--kkk", "0.5"}, files);
  ASSERT_NE(sweep, nullptr);
  const std::unique_ptr<PointRunner> runner = sweep->runner();
  // P(n+2) takes the three values 0, 0.125 and 0.25. All three must fail, because the zero divisor
  // comes from the table and not from the answers.
  for (std::uint64_t i = 0; i < sweep->count(); ++i) {
    const PointResult& point = runner->run(i);
    EXPECT_EQ(point.outcome->how, RunEnd::runtime_error);
    // The four-player pass comes first and finishes its four rows; the three-player pass keeps the
    // two rows before the failing third.
    EXPECT_EQ(point.outcome->record.four_players.rows.size(), 4U);
    EXPECT_EQ(point.outcome->record.three_players.rows.size(), 2U);
    expect_same_run(*point.outcome, dialogue_run(point, sweep->plan(), files));
  }
}

TEST(Sweep, TablesThatCannotBeReadEndTheSweepBeforeAnyPoint) {
  const std::string row = "1,2,3,4,5,6,7,8,9,10,11\r\n";
  // One case for each kind of failure: a file that is missing, one with three rows where four are
  // read, and a number too large for a single, whose largest value is about 3.4E38.
  const struct {
    std::string four, three;
    const char* words;
  } cases[] = {
      {row + row + row + row, "", "error 53 (file not found: 3S3.DAT) at pgm-ctr: 100"},
      {row + row + row, row + row + row + row, "error 62 (input past end of file: 3S4.DAT) at pgm-ctr: 130"},
      {row + row + row + row, row + "1E39,2,3,4,5,6,7,8,9,10,11\r\n" + row + row,
       "error 6 (overflow: 3S3.DAT) at pgm-ctr: 130"},
  };
  for (const auto& c : cases) {
    MemoryFileOpener files;
    files.add_file("3S4.DAT", c.four);
    // An empty text stands for a missing file: the file is not added at all, which gives error 53
    // rather than the error 62 of a file that ends too soon.
    if (!c.three.empty()) files.add_file("3S3.DAT", c.three);
    std::string problem;
    auto plan = plan_sweep(options_of({"--system", "1", "--contract", "9", "--p-n", "0:1:0.5", "--p-n2", "0.2"}), problem);
    // Planning succeeds with these tables, since it is not given the files; the failure has to
    // come from prepare.
    ASSERT_TRUE(plan.has_value()) << problem;
    EXPECT_EQ(Sweep::prepare(std::move(*plan), files, {}, problem), nullptr);
    EXPECT_EQ(problem, std::string("the table files cannot be read: ") + c.words);
    // A failed prepare must leave no table open, also when the second file is the one that fails.
    EXPECT_EQ(files.open_streams(), 0);
    // The same failure through the one-call form: status 1 and no output, not even the beginning
    // of one.
    const SweepText text = sweep_text(options_of({"--system", "1", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2"}), files, "");
    EXPECT_EQ(text.status, 1);
    EXPECT_TRUE(text.text.empty());
  }
}

// Refusals come in two stages. Parsing rejects what is wrong with an option by itself, such as an
// unknown name or a bad job count; planning rejects options that parse but do not make a sweep
// together, such as a missing answer or too many points.
TEST(Sweep, OptionsAndPlansThatAreRefused) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* problem;  // a part of the words
  } cases[] = {
      {{"--system", "1", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2", "--colour"}, "unrecognised option '--colour'"},
      {{"--system", "1", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2", "extra"}, "unexpected argument 'extra'"},
      {{"--system", "1", "--contract", "9", "--p-n"}, "'--p-n' needs a value"},
      {{"--system", "1", "--contract", "9", "--p-n=", "--p-n2", "0.2"}, "not an empty one"},
      {{"--format", "png"}, "csv, json or svg"},
      {{"--jobs", "0"}, "from 1 to 1024"},
      {{"--jobs", "two"}, "from 1 to 1024"},
  };
  for (const auto& c : cases) {
    const SweepOptions options = parse_sweep_options(c.arguments);
    EXPECT_EQ(options.action, SweepOptions::Action::bad_usage) << c.problem;
    EXPECT_NE(options.problem.find(c.problem), std::string::npos) << options.problem;
  }

  // The limit applies to the points of all ranges together: 0:1:0.001 has 1001 and 0:1:0.0001 has
  // 10001, neither too many alone, but their product is 10011001. The single range 0:1:0.0000001
  // is over by just one point.
  const struct {
    std::vector<std::string_view> arguments;
    const char* problem;
  } plans[] = {
      {{"--system", "1", "--contract", "9", "--p-n2", "0.2"}, "'--p-n' is needed"},
      {{"--contract", "9", "--p-n", "0.1", "--p-n2", "0.2"}, "'--system' is needed"},
      {{"--system", "1", "--p-n", "0.1", "--p-n2", "0.2"}, "'--contract' is needed"},
      {{"--system", "4", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2"}, "not one of the systems"},
      {{"--system", "1.5", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2"}, "not one of the systems"},
      {{"--system", "1", "--contract", "1E39", "--p-n", "0.1", "--p-n2", "0.2"}, "error 6 (overflow)"},
      {{"--system", "1:3:1", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2"}, "one number"},
      {{"--system", "1", "--contract", "9", "--p-n", "x", "--p-n2", "0.2"}, "--p-n: 'x' is not a number"},
      {{"--system", "1", "--contract", "9", "--p-n", "0:1:0", "--p-n2", "0.2"}, "step of 0"},
      {{"--system", "1", "--contract", "9", "--p-n", "0:1:1", "--p-n2", "0:1:1", "--kkk", "0:1:1"}, "at most two"},
      {{"--system", "1", "--contract", "9", "--p-n", "0:1:0.0000001", "--p-n2", "0.2"}, "more than 10000000 points"},
      {{"--system", "1", "--contract", "9", "--p-n", "0:1:0.001", "--p-n2", "0:1:0.0001"}, "more than 10000000 points"},
      {{"--system", "1", "--contract", "9", "--p-n", "0.1", "--p-n2", "0.2", "--format", "svg"}, "plots against a range"},
  };
  for (const auto& c : plans) {
    std::string problem;
    EXPECT_FALSE(plan_sweep(parse_sweep_options(c.arguments), problem).has_value()) << c.problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }

  // --force lets a long sweep through; the points are counted, not made.
  std::string problem;
  // The same range that was refused above, now with --force. Its 10000001 points are never run
  // here, so the test stays quick.
  const auto forced = plan_sweep(
      parse_sweep_options({"--system", "1", "--contract", "9", "--p-n", "0:1:0.0000001", "--p-n2", "0.2", "--force"}),
      problem);
  ASSERT_TRUE(forced.has_value()) << problem;
  EXPECT_EQ(forced->count, 10'000'001U);
}

TEST(Sweep, TwoRangesRunThroughTheLaterAnswerFastest) {
  std::string problem;
  const auto plan = plan_sweep(
      parse_sweep_options({"--system", "1", "--contract", "9", "--p-n", "0.3", "--p-n2", "0:0.2:0.1", "--kkk", "0.1:0.2:0.1"}),
      problem);
  ASSERT_TRUE(plan.has_value()) << problem;
  EXPECT_EQ(plan->count, 6U);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
  // With three values of p(n+2) and two of KKK, point i has the indexes i / 2 and i % 2: point 3
  // is (1, 1). KKK, the later answer, changes at every point.
  for (std::uint64_t i = 0; i < plan->count; ++i)
    order.emplace_back(plan->index_in(Answer::p_n2, i), plan->index_in(Answer::kkk, i));
  EXPECT_EQ(order, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

// Runs the sweep to its end on the given number of threads and returns all it put out.
std::string swept(Sweep& sweep, int jobs) {
  std::string text;
  SweepOutput output;
  // The text is appended without a lock, so this relies on put being called by one thread at a
  // time. Returning true asks for more; false would end the sweep with put_failed.
  output.put = [&text](std::string_view bytes) {
    text.append(bytes);
    return true;
  };
  EXPECT_EQ(run_sweep(sweep, jobs, output), SweepEnd::done);
  return text;
}

// The pieces come back in point order whatever the threads do.
TEST(Sweep, TheSameBytesForAnyNumberOfThreads) {
  MemoryFileOpener files = golden_tables();
  for (const char* format : {"csv", "json", "svg"}) {
    // 601 values of p(n) and three of KKK make 1803 points, enough to share among the threads. At
    // KKK 0.5 with p(n+2) 0.5 a divisor is 0, so points that end in errors are written too.
    const std::unique_ptr<Sweep> sweep = prepared(
        {"--system", "1", "--contract", "9", "--p-n", "0:0.6:0.001", "--p-n2", "0.5", "--kkk", "0.5:0.6:0.05",
         "--format", format},
        files);
    ASSERT_NE(sweep, nullptr);
    const std::string alone = swept(*sweep, 1);
    // Without this check, empty output from every run would pass as equal.
    EXPECT_FALSE(alone.empty());
    for (const int jobs : {2, 7, 16}) {
      // A sweep prepared afresh for each thread count, so nothing from an earlier run can help the
      // comparison along.
      const std::unique_ptr<Sweep> again = prepared(
          {"--system", "1", "--contract", "9", "--p-n", "0:0.6:0.001", "--p-n2", "0.5", "--kkk", "0.5:0.6:0.05",
           "--format", format},
          files);
      EXPECT_EQ(swept(*again, jobs), alone) << format << " on " << jobs << " threads";
    }
  }
}

TEST(Sweep, AStopEndsTheSweepWithoutItsEnd) {
  MemoryFileOpener files = golden_tables();
  for (const int jobs : {1, 4}) {
    const std::unique_ptr<Sweep> sweep =
        prepared({"--system", "1", "--contract", "9", "--p-n", "0:1:0.0001", "--p-n2", "0.2", "--format", "json"}, files);
    ASSERT_NE(sweep, nullptr);
    std::uint64_t pieces = 0;
    SweepOutput output;
    // Accepts four pieces and refuses the fifth. The 10001 points must therefore give at least
    // five pieces, or the sweep would end as done.
    output.put = [&pieces](std::string_view) { return ++pieces < 5; };
    EXPECT_EQ(run_sweep(*sweep, jobs, output), SweepEnd::put_failed);
    // Atomic because one thread may count while another asks; the piece counter above is a plain
    // integer, as only put touches it.
    std::atomic<int> progress_calls{0};  // stopped() is asked on every thread
    output.put = [](std::string_view) { return true; };
    output.progress = [&progress_calls](std::uint64_t) { ++progress_calls; };
    // True from the third progress call on. This run uses the same sweep that just broke off, so a
    // failed put must leave it fit to run again, and with put now accepting everything only the
    // stop can end it early.
    output.stopped = [&progress_calls] { return progress_calls >= 3; };
    EXPECT_EQ(run_sweep(*sweep, jobs, output), SweepEnd::stopped);
  }
}

}  // namespace
}  // namespace vist
