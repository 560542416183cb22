/*
 * Takes one run from its first question to its end: two answers are asked for, the pair of table
 * files they choose is opened, the passes go over the rows while the report is drawn, and the
 * files are closed. Program holds what these steps share, and its run method catches what cuts
 * them short and turns it into the outcome for the front end. The order is fixed, since the passes
 * read the files that dialogue opens and use the answers it has handed to the evaluation.
 */
#include "driver/program.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp866.h"
#include "console/error_report.h"
#include "console/line_input.h"
#include "driver/evaluation.h"
#include "driver/report.h"
#include "model/tables.h"
#include "model/whist.h"
#include "support/arith.h"
#include "support/errors.h"

namespace vist {

namespace {

constexpr std::string_view first_question = "ВВЕДИТЕ p(n), p(n+2) И KKK ";
constexpr std::string_view second_question =
    "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) ";

// The report's steps onto the screen.
class ReportDrawing : public PassDrawing {
 public:
  explicit ReportDrawing(ScreenWriter& out) : report_(out) {}
  void headings() override { report_.draw_headings(); }
  void value_lines(const ReportRow& r, const WhistModel& m) override {
    report_.draw_value_lines(r, m);
  }
  void row_labels(const ReportRow& r) override { report_.draw_row_labels(r); }
  void half_heading() override { report_.draw_half_heading(); }
  void contract_lines(const ReportRow& r, const WhistModel& m) override {
    report_.draw_contract_lines(r, m);
  }
  void contract_headings(const ReportRow& r) override { report_.draw_contract_headings(r); }

 private:
  Report report_;
};

class Program {
 public:
  Program(Screen& screen, KeySource& keys, FileOpener& opener)
      : screen_(screen),
        opener_(opener),
        files_(opener),
        rows_(files_),
        line_(screen, keys),
        out_(screen, keys),
        drawing_(out_),
        evaluation_(record_),
        first_question_(cp866::from_utf8(first_question)),
        second_question_(cp866::from_utf8(second_question)) {}

  RunOutcome run();

 private:
  void dialogue();
  void ask(std::int16_t row, std::string_view question);
  void end_run();

  // Members are built in the order declared here, so files_ stays ahead of rows_, out_ ahead of
  // drawing_ and record_ ahead of evaluation_: each of the later ones is handed a reference to the
  // earlier.
  Screen& screen_;
  FileOpener& opener_;
  InputFiles files_;
  FileTableRows rows_;
  LineInput line_;
  ScreenWriter out_;
  ReportDrawing drawing_;
  RunRecord record_;  // only written, never read by the run
  Evaluation evaluation_;

  const std::string first_question_;
  const std::string second_question_;

  TablePair pair_{};
};

RunOutcome Program::run() {
  RunOutcome outcome;
  try {
    dialogue();
    evaluation_.passes(rows_, &drawing_);
    at_place(Place::close_files, [&] {
      for (std::int16_t file_no = 1; file_no <= 6; ++file_no) files_.close_file(file_no);
    });
  } catch (const RuntimeError& e) {
    // An error that carries no place is reported under the value-initialised Place{}.
    const Place place = e.place().value_or(Place{});
    outcome.how = RunEnd::runtime_error;
    outcome.error_place = place_number(place);
    // The number kept is the one the report gives back, not e.number(), so that the outcome agrees
    // with the screen.
    outcome.error_number = report_runtime_error(screen_, evaluation_.arith(), e.number(),
                                                outcome.error_place);
    outcome.error_file = table_file_at(pair_, place, evaluation_.reading_file_no());
    if (!outcome.error_file.empty()) outcome.error_path = opener_.location(outcome.error_file);
  } catch (const UserBreak& b) {
    outcome.how = b.cause() == UserBreak::Cause::input_ended ? RunEnd::input_ended
                                                              : RunEnd::user_break;
  }
  end_run();
  // The record is moved out with the outcome, so a Program serves for one run only.
  outcome.record = std::move(record_);
  return outcome;
}

// The question (in code page 866) at the start of `row`, then its answer.
void Program::ask(std::int16_t row, std::string_view question) {
  screen_.set_colour(colour::yellow, colour::background);
  screen_.move_cursor(row, 1);
  out_.text(question);
  screen_.set_colour(colour::light_cyan, colour::background);
  line_.read_input_line("", false, true);
}

void Program::dialogue() {
  screen_.set_colour(colour::light_green, colour::background);
  screen_.clear_screen();

  at_place(Place::first_question, [&] { ask(1, first_question_); });
  // line_ serves both questions, so this answer is taken out before the second one is asked.
  evaluation_.take_first_answer(line_.values());

  // The second question is asked again, over itself, until the system is
  // one of the three; the first answers and a defaulted KKK stay.
  for (;;) {
    at_place(Place::second_question, [&] { ask(2, second_question_); });
    if (const auto pair = evaluation_.take_second_answer(line_.values())) {
      // Stored before the files are opened, so that run can still name the table file when opening
      // it fails.
      pair_ = *pair;
      break;
    }
  }
  open_table_pair(files_, pair_);
}

void Program::end_run() { files_.close_all_files(); }

}  // namespace

RunOutcome run(Screen& screen, KeySource& keys, FileOpener& files) {
  Program program(screen, keys, files);
  return program.run();
}

}  // namespace vist
