/*
 * Carries one evaluation from the typed answers to the recorded figures. The two answers fill the
 * model's inputs and choose the contract row and table pair; passes then works through four rows
 * for each of two files, the four-player pass first. Every row goes through the one model_, is
 * drawn in stages when a drawing is given, and is copied into record_ either way. Both answers
 * must be taken before passes runs, because it relies on pair_ and contract_row_.
 */
#include "driver/evaluation.h"

#include "console/colours.h"
#include "console/error_report.h"
#include "support/errors.h"

namespace vist {

namespace {
// The defaults of KKK, held in double precision and stored into single.
constexpr double kkk_default_contract_7 = 0.1885;
constexpr double kkk_default_higher = 0.2105;
}  // namespace

// Opening places name their table themselves; for a row read the place is the same for both
// tables, so the file number decides. Other places give an empty name.
std::string_view table_file_at(const TablePair& pair, Place place, int reading_file_no) {
  switch (place) {
    case Place::open_four_player: return pair.four_player.name;
    case Place::open_three_player: return pair.three_player.name;
    case Place::read_table_row:
      return reading_file_no == pair.four_player.file_no ? pair.four_player.name
                                                         : pair.three_player.name;
    default: return {};
  }
}

void Evaluation::take_first_answer(LineValues& line) {
  model_.p_n = arith_.store(line.next_input_number());
  model_.p_n2 = arith_.store(line.next_input_number());
  model_.kkk = arith_.store(line.next_input_number());
  // Checked once after the three stores, so a fault in the first value does not keep the later
  // ones from being taken.
  arith_.check_statement_end(Place::first_answer);
  record_.first_answer = {model_.p_n, model_.p_n2, model_.kkk};
}

std::optional<TablePair> Evaluation::take_second_answer(LineValues& line) {
  system_no_ = arith_.store(line.next_input_number());
  contract_ = arith_.store(line.next_input_number());
  arith_.check_statement_end(Place::second_answer);
  record_.second_answer = {system_no_, contract_};

  last_file_no_ = arith_.store(2 * system_no_);
  arith_.check_statement_end(Place::last_file_no);

  // By exact equality: anything but 7 to 10 counts as contract 7.
  contract_row_ = 1;
  for (int row = 1; row <= contract_rows; ++row) {
    // Contract 9 matches at row 3; 7.5 matches nothing and leaves row 1.
    if (contract_ == 6 + row) {
      contract_row_ = row;
      break;
    }
  }
  record_.contract_row = contract_row_;

  // A defaulted KKK stays when the question is asked again.
  if (model_.kkk == 0) {
    // A KKK left out of the first answer reads as 0 and is filled here: 0.1885 for row 1, 0.2105
    // for rows 2 to 4, rounded to single by the store.
    model_.kkk = arith_.store(contract_row_ == 1 ? kkk_default_contract_7 : kkk_default_higher);
  }
  arith_.check_statement_end(Place::kkk_default);
  record_.kkk_used = model_.kkk;

  // Without a pair, pair_ and record_.system keep their earlier contents, so passes may only
  // follow a call that returned one.
  const std::optional<TablePair> pair = table_pair(last_file_no_);
  if (pair) {
    pair_ = *pair;
    record_.system = pair_;
  }
  return pair;
}

void Evaluation::passes(TableRows& rows, PassDrawing* drawing) {
  if (drawing != nullptr) at_place(Place::headings, [&] { drawing->headings(); });
  model_.compute_q(arith_, Place::compute_q);

  const int last_file_no = pair_.three_player.file_no;
  // With three_player.file_no 6 this reads file 5, then file 6.
  for (int file_no = last_file_no - 1; file_no <= last_file_no; ++file_no) {
    for (int row = 1; row <= contract_rows; ++row) one_row(rows, drawing, file_no, last_file_no, row);
    // Row 4 left q at 0; the contract row has no MO(n) again for the next pass.
    model_.compute_q(arith_, Place::compute_q_again);
    model_.reset_contract_mo_n(contract_row_);
  }
}

void Evaluation::one_row(TableRows& rows, PassDrawing* drawing, int file_no, int last_file_no,
                         int row) {
  // Set before the read, so that the number already names the right file if read_row fails.
  reading_file_no_ = file_no;
  rows.read_row(static_cast<std::int16_t>(file_no), row, model_, arith_);
  model_.set_row_switches(row, arith_);
  model_.evaluate_row(row, arith_);

  ReportRow r;
  if (drawing != nullptr) {
    r.row = row;
    // The first pass is drawn from column base 6, the second from 40.
    r.col_base = file_no == last_file_no - 1 ? 6 : 40;
    r.contract_row = contract_row_;
    r.value_colour = row == contract_row_ ? colour::light_cyan : colour::yellow;
    at_place(Place::value_lines, [&] { drawing->value_lines(r, model_); });
  }

  // Must stay after value_lines, which shows the figures before correction; contract_lines below
  // gets them after both the corrections and the MO(n) fallback.
  model_.apply_bound_corrections(row, arith_);

  if (drawing != nullptr) {
    r.label_colour = row == contract_row_ ? colour::light_cyan : colour::light_green;
    at_place(Place::row_labels, [&] { drawing->row_labels(r); });
    at_place(Place::half_heading, [&] { drawing->half_heading(); });
  }
  model_.apply_mo_n_fallback(row);
  record_row(file_no, last_file_no, row);
  if (drawing != nullptr) {
    at_place(Place::contract_lines, [&] { drawing->contract_lines(r, model_); });
    at_place(Place::contract_headings, [&] { drawing->contract_headings(r); });
  }
}

// The row's figures are final here; later rows never change them.
void Evaluation::record_row(int file_no, int last_file_no, int row) {
  const WhistModel& m = model_;
  PassRecord& pass = file_no == last_file_no - 1 ? record_.four_players : record_.three_players;
  // The model's arrays are indexed by row alone and serve both passes, so the figures are copied
  // out before the second pass reaches the same row.
  pass.rows.push_back({6 + row,
                       {m.p_check_resp[row], m.mo_n1_resp[row], m.k_whist_resp[row],
                        m.p_n2_prime_resp[row], m.mo_n_resp[row]},
                       {m.p_check_half[row], m.mo_n1_half[row], m.k_whist_half[row],
                        m.p_n2_prime_half[row], m.mo_n_half[row]}});
}

// Also clears the pending fault, so asking twice about one failure would give plain `number` the
// second time.
int Evaluation::error_number(int number) { return reported_error_number(arith_, number); }

}  // namespace vist
