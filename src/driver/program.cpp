#include "driver/program.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp866.h"
#include "console/error_report.h"
#include "console/line_input.h"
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

// The defaults of KKK, held in double precision and stored into single.
constexpr double kkk_default_contract_7 = 0.1885;
constexpr double kkk_default_higher = 0.2105;

class Program {
 public:
  Program(Screen& screen, KeySource& keys, FileOpener& opener)
      : screen_(screen),
        opener_(opener),
        files_(opener),
        line_(screen, keys),
        out_(screen, keys),
        report_(out_),
        first_question_(cp866::from_utf8(first_question)),
        second_question_(cp866::from_utf8(second_question)) {}

  RunOutcome run();

 private:
  void dialogue();
  void ask(std::int16_t row, std::string_view question);
  void passes();
  void one_row(int file_no, int last_file_no, int row);
  void end_of_pass();
  void end_run();
  std::string_view file_of(Place place) const;
  void record_row(int file_no, int last_file_no, int row);

  Screen& screen_;
  FileOpener& opener_;
  InputFiles files_;
  LineInput line_;
  ScreenWriter out_;
  Report report_;
  Arith arith_;
  WhistModel model_;

  const std::string first_question_;
  const std::string second_question_;

  Single system_no_, contract_, last_file_no_;
  TablePair pair_{};
  int contract_row_ = 1;
  int reading_file_no_ = 0;  // the file whose row is being read
  RunRecord record_;         // only written, never read by the run
};

RunOutcome Program::run() {
  RunOutcome outcome;
  try {
    dialogue();
    passes();
    at_place(Place::close_files, [&] {
      for (std::int16_t file_no = 1; file_no <= 6; ++file_no) files_.close_file(file_no);
    });
  } catch (const RuntimeError& e) {
    const Place place = e.place().value_or(Place{});
    outcome.how = RunEnd::runtime_error;
    outcome.error_place = place_number(place);
    outcome.error_number = report_runtime_error(screen_, arith_, e.number(), outcome.error_place);
    outcome.error_file = file_of(place);
    if (!outcome.error_file.empty()) outcome.error_path = opener_.location(outcome.error_file);
  } catch (const UserBreak& b) {
    outcome.how = b.cause() == UserBreak::Cause::input_ended ? RunEnd::input_ended
                                                              : RunEnd::user_break;
  }
  end_run();
  outcome.record = std::move(record_);
  return outcome;
}

// The table file that the statement at `place` works on, if any.
std::string_view Program::file_of(Place place) const {
  switch (place) {
    case Place::open_four_player: return pair_.four_player.name;
    case Place::open_three_player: return pair_.three_player.name;
    case Place::read_table_row:
      return reading_file_no_ == pair_.four_player.file_no ? pair_.four_player.name
                                                           : pair_.three_player.name;
    default: return {};
  }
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
  model_.p_n = arith_.store(line_.next_input_number());
  model_.p_n2 = arith_.store(line_.next_input_number());
  model_.kkk = arith_.store(line_.next_input_number());
  arith_.check_statement_end(Place::first_answer);
  record_.first_answer = {model_.p_n, model_.p_n2, model_.kkk};

  // The second question is asked again, over itself, until the system is
  // one of the three; the first answers and a defaulted KKK stay.
  for (;;) {
    at_place(Place::second_question, [&] { ask(2, second_question_); });
    system_no_ = arith_.store(line_.next_input_number());
    contract_ = arith_.store(line_.next_input_number());
    arith_.check_statement_end(Place::second_answer);
    record_.second_answer = {system_no_, contract_};

    last_file_no_ = arith_.store(2 * system_no_);
    arith_.check_statement_end(Place::last_file_no);

    // By exact equality: anything but 7 to 10 counts as contract 7.
    contract_row_ = 1;
    for (int row = 1; row <= contract_rows; ++row) {
      if (contract_ == 6 + row) {
        contract_row_ = row;
        break;
      }
    }
    record_.contract_row = contract_row_;

    if (model_.kkk == 0) {
      model_.kkk = arith_.store(contract_row_ == 1 ? kkk_default_contract_7 : kkk_default_higher);
    }
    arith_.check_statement_end(Place::kkk_default);
    record_.kkk_used = model_.kkk;

    if (const auto pair = table_pair(last_file_no_)) {
      pair_ = *pair;
      record_.system = pair_;
      break;
    }
  }
  open_table_pair(files_, pair_);
}

void Program::passes() {
  at_place(Place::headings, [&] { report_.draw_headings(); });
  model_.compute_q(arith_, Place::compute_q);

  const int last_file_no = pair_.three_player.file_no;
  for (int file_no = last_file_no - 1; file_no <= last_file_no; ++file_no) {
    for (int row = 1; row <= contract_rows; ++row) one_row(file_no, last_file_no, row);
    end_of_pass();
  }
}

void Program::one_row(int file_no, int last_file_no, int row) {
  reading_file_no_ = file_no;
  read_table_row(files_, static_cast<std::int16_t>(file_no), row, model_, arith_);
  model_.set_row_switches(row, arith_);
  model_.evaluate_row(row, arith_);

  ReportRow r;
  r.row = row;
  r.col_base = file_no == last_file_no - 1 ? 6 : 40;
  r.contract_row = contract_row_;
  r.value_colour = row == contract_row_ ? colour::light_cyan : colour::yellow;
  at_place(Place::value_lines, [&] { report_.draw_value_lines(r, model_); });

  model_.apply_bound_corrections(row, arith_);

  r.label_colour = row == contract_row_ ? colour::light_cyan : colour::light_green;
  at_place(Place::row_labels, [&] { report_.draw_row_labels(r); });
  at_place(Place::half_heading, [&] { report_.draw_half_heading(); });
  model_.apply_mo_n_fallback(row);
  record_row(file_no, last_file_no, row);
  at_place(Place::contract_lines, [&] { report_.draw_contract_lines(r, model_); });
  at_place(Place::contract_headings, [&] { report_.draw_contract_headings(r); });
}

// The row's figures are final here; later rows never change them.
void Program::record_row(int file_no, int last_file_no, int row) {
  const WhistModel& m = model_;
  PassRecord& pass = file_no == last_file_no - 1 ? record_.four_players : record_.three_players;
  pass.rows.push_back({6 + row,
                       {m.p_check_resp[row], m.mo_n1_resp[row], m.k_whist_resp[row],
                        m.p_n2_prime_resp[row], m.mo_n_resp[row]},
                       {m.p_check_half[row], m.mo_n1_half[row], m.k_whist_half[row],
                        m.p_n2_prime_half[row], m.mo_n_half[row]}});
}

// Row 4 left q at 0; the contract row has no MO(n) again for the next pass.
void Program::end_of_pass() {
  model_.compute_q(arith_, Place::compute_q_again);
  model_.reset_contract_mo_n(contract_row_);
}

void Program::end_run() { files_.close_all_files(); }

}  // namespace

RunOutcome run(Screen& screen, KeySource& keys, FileOpener& files) {
  Program program(screen, keys, files);
  return program.run();
}

}  // namespace vist
