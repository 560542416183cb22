// The command line of `vist sweep` and the plan it makes: which answers
// are typed at every point, which run over a range, and in what order the
// points come. Everything is checked here, before any work; parsing never
// touches the operating system.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables.h"
#include "sweep/answer_range.h"

namespace vist {

enum class SweepFormat { csv, json, svg };

struct SweepOptions {
  enum class Action { sweep, help, bad_usage };
  Action action = Action::sweep;
  std::string problem;  // for bad_usage, in words
  // The answers as given; "" when not given.
  std::string p_n, p_n2, kkk, system, contract;
  std::string tables;  // --tables DIR, "" when not given
  SweepFormat format = SweepFormat::csv;
  int jobs = 0;        // 0: as many as there are processors
  std::string output;  // -o FILE, "" for standard output
  bool force = false;  // more than max_points_unforced points
};

// The arguments after "sweep".
SweepOptions parse_sweep_options(const std::vector<std::string_view>& arguments);

inline constexpr std::uint64_t max_points_unforced = 10'000'000;
inline constexpr int max_jobs = 1024;

// The three answers of the first line, in the order they are typed.
enum class Answer { p_n = 0, p_n2 = 1, kkk = 2 };
inline constexpr std::array<std::string_view, 3> answer_names = {"p_n", "p_n2", "kkk"};
inline constexpr std::array<std::string_view, 3> answer_options = {"--p-n", "--p-n2", "--kkk"};

// What the sweep computes: checked answers and the order of the points.
struct SweepPlan {
  std::array<AnswerRange, 3> answers;  // p(n), p(n+2), KKK
  std::string system, contract;        // the second line's two numbers as given
  std::string second_line;             // "1 9"
  TablePair pair;                      // the system the second line chooses
  // The answers that run over a range, in the order of the first line; the
  // points run through the last one fastest.
  std::vector<Answer> varied;
  std::uint64_t count = 1;             // points in all
  SweepFormat format = SweepFormat::csv;

  // The index of answer `a`'s point within its range at point `index`.
  std::uint64_t index_in(Answer a, std::uint64_t index) const;
  const AnswerRange& answer(Answer a) const { return answers[static_cast<std::size_t>(a)]; }
};

// The plan of the options, or nothing and `problem` in words: an answer
// missing or not a number, a range with a step of 0 or of the wrong sign,
// more than two ranges, too many points without --force, a system that is
// not one of the three, an answer line longer than the dialogue takes.
std::optional<SweepPlan> plan_sweep(const SweepOptions& options, std::string& problem);

std::string sweep_usage_text();
std::string sweep_help_text();

}  // namespace vist
