/*
 * Turns the command line into a checked plan in two stages. `parse_sweep_options` only sorts the
 * arguments into text fields and stops at the first help request or problem; `plan_sweep` then
 * parses the answers, counts the points and tries the second line on the run's own code. What it
 * accepts gives a plan whose `varied` order fixes the order of the points, which `index_in` undoes
 * for each answer. Failures come back as words for the caller to print, never as output from here.
 */
#include "sweep/options.h"

#include <utility>

#include "console/line_input.h"
#include "driver/evaluation.h"
#include "support/errors.h"

namespace vist {

namespace {

// "--name VALUE" or "--name=VALUE" (and "-o FILE"): the value, advancing
// `next` past it; nothing when `arg` is not this option.
std::optional<std::string_view> option_value(std::string_view name, std::string_view arg,
                                             std::vector<std::string_view>::const_iterator& next,
                                             std::vector<std::string_view>::const_iterator end,
                                             bool& missing) {
  // `next` is left on the value, not after it, because the caller's loop makes the last step
  // itself. With nothing after the name, the result is a present but empty text, so callers must
  // look at `missing` before they use it.
  if (arg == name) {
    if (next + 1 == end) {
      missing = true;
      return std::string_view();
    }
    return *++next;
  }
  // The '=' must follow the name directly: "--p-n2=1" has a '2' where "--p-n" would need it, so
  // the shorter name does not claim the longer one. "-o=FILE" is not a form of -o.
  if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
      arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<SweepFormat> format_of(std::string_view name) {
  if (name == "csv") return SweepFormat::csv;
  if (name == "json") return SweepFormat::json;
  if (name == "svg") return SweepFormat::svg;
  return std::nullopt;
}

// A whole number from 1 to max_jobs, or 0.
int jobs_of(std::string_view text) {
  // Four characters at most keep the number to 9999, so the sum below cannot overflow. Leading
  // zeros count towards the four: "0008" is 8, "00008" is refused.
  if (text.empty() || text.size() > 4) return 0;
  int jobs = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    jobs = jobs * 10 + (c - '0');
  }
  return jobs <= max_jobs ? jobs : 0;
}

}  // namespace

// When an option is repeated the last value wins. Help returns at once, so a mistake after it goes
// unnoticed while one before it is reported.
SweepOptions parse_sweep_options(const std::vector<std::string_view>& arguments) {
  SweepOptions options;
  // Returns a copy of the options with the fields read so far still in it; callers must go by
  // `action`.
  const auto refuse = [&options](std::string problem) {
    options.action = SweepOptions::Action::bad_usage;
    options.problem = std::move(problem);
    return options;
  };
  struct Text {
    std::string_view name;
    std::string* value;
  };
  // Both spellings of the output option fill the same field.
  const Text texts[] = {
      {"--p-n", &options.p_n},         {"--p-n2", &options.p_n2},
      {"--kkk", &options.kkk},         {"--system", &options.system},
      {"--contract", &options.contract}, {"--tables", &options.tables},
      {"-o", &options.output},         {"--output", &options.output},
  };
  for (auto next = arguments.begin(); next != arguments.end(); ++next) {
    const std::string_view arg = *next;
    if (arg == "-h" || arg == "--help") {
      options.action = SweepOptions::Action::help;
      return options;
    }
    if (arg == "--force") {
      options.force = true;
      continue;
    }
    bool taken = false;
    bool missing = false;
    for (const Text& t : texts) {
      const auto value = option_value(t.name, arg, next, arguments.end(), missing);
      if (missing) return refuse("option '" + std::string(t.name) + "' needs a value");
      if (!value) continue;
      // An empty text in the options means "not given", so "--p-n=" is refused here rather than
      // taken later for a missing option.
      if (value->empty()) return refuse("option '" + std::string(t.name) + "' needs a value, not an empty one");
      *t.value = *value;
      taken = true;
      break;
    }
    if (taken) continue;
    if (const auto value = option_value("--format", arg, next, arguments.end(), missing); value) {
      if (missing) return refuse("option '--format' needs a value");
      const auto format = format_of(*value);
      if (!format) return refuse("option '--format' takes csv, json or svg, not '" + std::string(*value) + "'");
      options.format = *format;
      continue;
    }
    if (const auto value = option_value("--jobs", arg, next, arguments.end(), missing); value) {
      if (missing) return refuse("option '--jobs' needs a value");
      options.jobs = jobs_of(*value);
      // 0 stands both for a bad number and for the default of all processors; refusing it here
      // leaves 0 to mean only that --jobs was not given.
      if (options.jobs == 0)
        return refuse("option '--jobs' takes a whole number from 1 to 1024, not '" + std::string(*value) + "'");
      continue;
    }
    // A lone "-" is no option and falls to the message below.
    if (arg.starts_with("-") && arg.size() > 1) return refuse("unrecognised option '" + std::string(arg) + "'");
    return refuse("unexpected argument '" + std::string(arg) + "'");
  }
  return options;
}

// Splits a point's index like a two-digit number whose last digit is the second varied answer.
// With p_n over 3 points and p_n2 over 4, index 7 is p_n's point 7 / 4 = 1 and p_n2's point 7 % 4
// = 3. An answer that does not vary has the single point 0.
std::uint64_t SweepPlan::index_in(Answer a, std::uint64_t index) const {
  if (!answer(a).is_range()) return 0;
  if (varied.size() == 1) return index;
  const std::uint64_t inner = answer(varied[1]).count();
  return a == varied[0] ? index / inner : index % inner;
}

// The checks run from cheap to dear and the first failure is the one told. `problem` is set only
// when nothing is returned.
std::optional<SweepPlan> plan_sweep(const SweepOptions& options, std::string& problem) {
  SweepPlan plan;
  plan.format = options.format;
  const std::string* given[] = {&options.p_n, &options.p_n2, &options.kkk};
  for (std::size_t a = 0; a < 3; ++a) {
    // KKK may be left out: 0, which takes its default as in the dialogue.
    const std::string text = given[a]->empty() && a == 2 ? "0" : *given[a];
    // Only p(n) and p(n+2) can be empty here, as KKK has become "0".
    if (text.empty()) {
      problem = "option '" + std::string(answer_options[a]) + "' is needed: a number or a range from:to:step";
      return std::nullopt;
    }
    std::string why;
    auto answer = AnswerRange::parse(text, true, why);
    if (!answer) {
      problem = std::string(answer_options[a]) + ": " + why;
      return std::nullopt;
    }
    plan.answers[a] = std::move(*answer);
    // Pushed in the order of the first line, which `index_in` relies on: the first entry is the
    // slow one, the second the fast one.
    if (plan.answers[a].is_range()) plan.varied.push_back(static_cast<Answer>(a));
  }
  if (plan.varied.size() > 2) {
    problem = "at most two of --p-n, --p-n2 and --kkk may be ranges";
    return std::nullopt;
  }
  for (const Answer a : plan.varied) {
    const std::uint64_t n = plan.answer(a).count();
    // Without --force, one range over the limit puts the count just past it, enough for the
    // refusal below. Otherwise the division tests the product before it is made, since an unsigned
    // one would wrap round to a small count; a product too big is held at UINT64_MAX. Two ranges
    // of 5000 and 3000 points give 15,000,000 and need --force.
    if (n > max_points_unforced && !options.force) plan.count = max_points_unforced + 1;
    else if (plan.count > UINT64_MAX / n) plan.count = UINT64_MAX;
    else plan.count *= n;
  }
  if (plan.count > max_points_unforced && !options.force) {
    problem = "the sweep has more than 10000000 points; give --force to run it anyway";
    return std::nullopt;
  }
  // Reached only with --force, as the limit above catches this count otherwise.
  if (plan.count == UINT64_MAX) {
    problem = "the sweep has too many points to count";
    return std::nullopt;
  }

  for (const auto& [name, text] : {std::pair{"--system", &options.system},
                                   std::pair{"--contract", &options.contract}}) {
    if (text->empty()) {
      problem = "option '" + std::string(name) + "' is needed";
      return std::nullopt;
    }
    std::string why;
    // Parsed only as a check; the plan keeps the text as given, because that is what the run is to
    // read.
    if (!AnswerRange::parse(*text, false, why)) {
      problem = std::string(name) + ": " + why;
      return std::nullopt;
    }
  }
  plan.system = options.system;
  plan.contract = options.contract;
  plan.second_line = plan.system + " " + plan.contract;

  // The dialogue takes lines of up to 255 characters.
  std::size_t first_line = 2;  // the blanks between the three
  // Counts the longest text each answer takes over its range, so the line fits at every point and
  // not just the first. Fixed answers 0.15, 0.2 and 0 make 4 + 3 + 1 + 2 = 10 characters.
  for (const AnswerRange& answer : plan.answers) first_line += answer.longest_text();
  for (const std::size_t length : {first_line, plan.second_line.size()}) {
    if (length > LineInput::max_line) {
      problem = "an answer line would be longer than the 255 characters the dialogue takes";
      return std::nullopt;
    }
  }

  // The system as the run takes it from the second line: it must be one of
  // the three, or the dialogue would ask again at every point.
  RunRecord record;
  Evaluation evaluation(record);
  LineValues second(plan.second_line);
  std::optional<TablePair> pair;
  try {
    pair = evaluation.take_second_answer(second);
  } catch (const RuntimeError& e) {
    // The second line is the same at every point, so an error here would end every run; it is told
    // once, with its number as the evaluation reports it.
    const int number = evaluation.error_number(e.number());
    problem = "the second answer '" + plan.second_line + "' ends every run with error " +
              std::to_string(number) + " (" + std::string(error_meaning(number)) + ")";
    return std::nullopt;
  }
  if (!pair) {
    problem = "--system: '" + plan.system + "' is not one of the systems 1, 2 and 3";
    return std::nullopt;
  }
  plan.pair = *pair;

  // A plot needs at least one range for its axis; csv and json accept a plan of a single point.
  if (plan.format == SweepFormat::svg && plan.varied.empty()) {
    problem = "--format svg plots against a range: give one of --p-n, --p-n2, --kkk as from:to:step";
    return std::nullopt;
  }
  return plan;
}

std::string sweep_usage_text() {
  return "usage: vist sweep --system N --contract N --p-n X --p-n2 X [--kkk X]\n"
         "                  [--tables DIR] [--format csv|json|svg] [--jobs N] [-o FILE] [--force]\n";
}

// The limits and format names are written out here and in the messages above, so a change to
// `max_points_unforced`, `max_jobs` or `format_of` must be carried into these texts by hand.
std::string sweep_help_text() {
  return sweep_usage_text() +
         "\n"
         "Runs vist once for every point of a range of answers and writes every\n"
         "figure of each run: the same figures as 'vist --json' for the same answers.\n"
         "Each of --p-n, --p-n2 and --kkk is a number, typed at every point as in\n"
         "the dialogue, or a range FROM:TO:STEP of decimal numbers (at most two\n"
         "ranges): the points FROM, FROM+STEP, ... up to TO, counted exactly in\n"
         "decimal, each typed as its plain decimal text (0.15, not\n"
         "0.15000000000000002). --kkk 0, the default, takes KKK's default as the\n"
         "dialogue does. --system and --contract are the second answer.\n"
         "\n"
         "  --format csv    one line per point, player count, kind of whist and\n"
         "                  contract (the default)\n"
         "  --format json   one document (docs/vist-sweep.schema.json)\n"
         "  --format svg    a plot of Kvist and MO(n) against the range; two ranges\n"
         "                  give a heat map of Kvist\n"
         "  --tables DIR    read the table files from DIR (else VIST_TABLES, else the\n"
         "                  current folder)\n"
         "  --jobs N        compute on N processors (default: all); the output is\n"
         "                  the same for every N\n"
         "  -o FILE         write to FILE, whole or not at all (default: standard\n"
         "                  output)\n"
         "  --force         run more than 10000000 points\n"
         "  -h, --help      show this help and exit\n"
         "\n"
         "A point whose run ends in a run-time error is written with that error;\n"
         "the sweep goes on. Exit status: 0 when the sweep is written, 1 when the\n"
         "tables cannot be read or the output cannot be written, 2 for a bad option,\n"
         "130 when interrupted by Ctrl+C. Example:\n"
         "  vist sweep --system 1 --contract 9 --p-n 0:0.6:0.01 --p-n2 0.2 > sweep.csv\n";
}

}  // namespace vist
