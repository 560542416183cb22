/*
 * Reads a system's two table files once into memory, then runs sweep points against that copy.
 * SweepTables::read does the file work up front and turns a failure into a run's outcome;
 * afterwards read_row hands the kept rows to the evaluation in place of the files.
 * PointRunner::run builds a point's two answer lines, takes them through Evaluation and returns a
 * result object that the next run overwrites.
 */
#include "sweep/point_run.h"

#include <cstring>
#include <utility>

#include "console/error_report.h"
#include "console/line_input.h"
#include "support/errors.h"

namespace vist {

std::optional<SweepTables> SweepTables::read(FileOpener& opener, const TablePair& pair,
                                             RunOutcome& failure) {
  SweepTables tables;
  tables.first_file_no_ = pair.four_player.file_no;
  InputFiles files(opener);
  Arith arith;
  std::int16_t reading = 0;
  try {
    open_table_pair(files, pair);
    WhistModel model;
    for (std::size_t pass = 0; pass < 2; ++pass) {
      // Declared outside the try block, so that the handler can tell which file was being read
      // when the error came.
      reading = pass == 0 ? pair.four_player.file_no : pair.three_player.file_no;
      for (int row = 1; row <= contract_rows; ++row) {
        read_table_row(files, reading, row, model, arith);
        for (int n = 1; n <= WhistModel::figures_per_row; ++n) {
          tables.rows_[pass][static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(n - 1)] =
              model.table_figure(n)[row];
        }
      }
    }
    // Still inside the try block: an error while closing also makes the read fail, with
    // close_files as its place.
    at_place(Place::close_files, [&] {
      for (std::int16_t file_no = 1; file_no <= 6; ++file_no) files.close_file(file_no);
    });
  } catch (const RuntimeError& e) {
    const Place place = e.place().value_or(Place{});
    failure.how = RunEnd::runtime_error;
    failure.error_number = reported_error_number(arith, e.number());
    failure.error_place = place_number(place);
    failure.error_file = table_file_at(pair, place, reading);
    if (!failure.error_file.empty()) failure.error_path = opener.location(failure.error_file);
    files.close_all_files();
    return std::nullopt;
  }
  return tables;
}

// A number other than the four-player file's selects the three-player rows. Rows count from 1 here
// and in the model, from 0 in rows_.
void SweepTables::read_row(std::int16_t file_no, int row, WhistModel& model, Arith& /*arith*/) {
  const Row& f = rows_[file_no == first_file_no_ ? 0 : 1][static_cast<std::size_t>(row - 1)];
  // t1 to t11 as table_figure numbers them.
  model.t1[row] = f[0];
  model.t2[row] = f[1];
  model.t3[row] = f[2];
  model.t4[row] = f[3];
  model.t5[row] = f[4];
  model.t6[row] = f[5];
  model.t7[row] = f[6];
  model.t8[row] = f[7];
  model.t9[row] = f[8];
  model.t10[row] = f[9];
  model.t11[row] = f[10];
}

PointRunner::PointRunner(const SweepPlan& plan, SweepTables tables)
    : plan_(plan), tables_(std::move(tables)) {
  outcome_.record.four_players.rows.reserve(contract_rows);
  outcome_.record.three_players.rows.reserve(contract_rows);
  result_.outcome = &outcome_;
  result_.kept = &kept_;
}

const PointResult& PointRunner::run(std::uint64_t index) {
  result_.index = index;
  // The first line as typed: the three texts with a blank between them.
  char* line = first_line_.data();
  for (std::size_t a = 0; a < 3; ++a) {
    const AnswerRange& answer = plan_.answers[a];
    if (answer.is_range()) {
      char* text = point_texts_[a].data();
      // index_in picks this answer's own position out of the point's index. The view is good only
      // until the next run writes over the same buffer.
      const char* end = answer.point_text(plan_.index_in(static_cast<Answer>(a), index), text);
      result_.typed[a] = std::string_view(text, static_cast<std::size_t>(end - text));
    } else {
      result_.typed[a] = answer.text();
    }
    if (a > 0) *line++ = ' ';
    std::memcpy(line, result_.typed[a].data(), result_.typed[a].size());
    line += result_.typed[a].size();
  }
  const std::string_view first(first_line_.data(), static_cast<std::size_t>(line - first_line_.data()));

  // A fresh run, its record's rows keeping their room.
  RunRecord& record = outcome_.record;
  // Nothing of the point before may remain: a run that ends early would otherwise show the old
  // values as its own.
  record.first_answer.reset();
  record.second_answer.reset();
  record.contract_row.reset();
  record.kkk_used.reset();
  record.system.reset();
  record.four_players.rows.clear();
  record.three_players.rows.clear();
  outcome_.how = RunEnd::normal;
  outcome_.error_number = 0;
  outcome_.error_place = 0;

  Evaluation evaluation(record);
  try {
    LineValues first_values(first);
    evaluation.take_first_answer(first_values);
    LineValues second_values(plan_.second_line);
    // The plan made sure the system is one of the three.
    if (!evaluation.take_second_answer(second_values)) raise_error(error::internal_error);
    evaluation.passes(tables_, nullptr);
  } catch (const RuntimeError& e) {
    outcome_.how = RunEnd::runtime_error;
    outcome_.error_place = place_number(e.place().value_or(Place{}));
    // The evaluation is declared outside the try block because its error_number is needed here.
    // Rows recorded before the error stay in the record.
    outcome_.error_number = evaluation.error_number(e.number());
  }
  return result_;
}

}  // namespace vist
