// What a run works out from its two answer lines, apart from the screen:
// the answers stored, the contract row and KKK's default, the scoring
// system, and both passes over the table rows with every row's figures
// recorded. The dialogue draws the report around it; the sweep runs it
// alone, point after point, with the table rows read once.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/line_input.h"
#include "driver/program.h"
#include "driver/report.h"
#include "model/tables.h"
#include "model/whist.h"
#include "support/arith.h"
#include "support/input_files.h"

namespace vist {

// Where the passes' table rows come from.
class TableRows {
 public:
  virtual ~TableRows() = default;
  // One statement of eleven reads into row `row` (1 to 4) of t1..t11.
  virtual void read_row(std::int16_t file_no, int row, WhistModel& model, Arith& arith) = 0;
};

// The rows of the open table files, read as the passes reach them.
class FileTableRows : public TableRows {
 public:
  explicit FileTableRows(InputFiles& files) : files_(files) {}
  void read_row(std::int16_t file_no, int row, WhistModel& model, Arith& arith) override {
    read_table_row(files_, file_no, row, model, arith);
  }

 private:
  InputFiles& files_;
};

// The report's drawing steps, called as the passes reach them.
class PassDrawing {
 public:
  virtual ~PassDrawing() = default;
  virtual void headings() = 0;
  virtual void value_lines(const ReportRow& r, const WhistModel& m) = 0;
  virtual void row_labels(const ReportRow& r) = 0;
  virtual void half_heading() = 0;
  virtual void contract_lines(const ReportRow& r, const WhistModel& m) = 0;
  virtual void contract_headings(const ReportRow& r) = 0;
};

// The table file of `pair` that the statement at `place` works on: the
// one being opened, or the one whose row is being read; "" for none.
std::string_view table_file_at(const TablePair& pair, Place place, int reading_file_no);

class Evaluation {
 public:
  // The figures go into `record`, which the caller clears (keeping the
  // rows' room) before a new run.
  explicit Evaluation(RunRecord& record) : record_(record) {}

  // p(n), p(n+2) and KKK from the first answer line.
  void take_first_answer(LineValues& line);
  // The system and the contract from the second answer line; the contract
  // row and KKK's default follow. The system's pair of table files once it
  // is one of the three; nothing, and the question is asked again, else.
  std::optional<TablePair> take_second_answer(LineValues& line);
  // Both passes over the rows of the pair chosen, each row's figures
  // recorded once final; the report drawn as they go when `drawing` is given.
  void passes(TableRows& rows, PassDrawing* drawing);

  // The error number a run ends with when `number` ended it: an arithmetic
  // fault still recorded wins, as the report shows it; the record cleared.
  int error_number(int number);
  // The table file whose row is being read (0 before the passes).
  int reading_file_no() const { return reading_file_no_; }
  Arith& arith() { return arith_; }

 private:
  void one_row(TableRows& rows, PassDrawing* drawing, int file_no, int last_file_no, int row);
  void record_row(int file_no, int last_file_no, int row);

  RunRecord& record_;
  Arith arith_;
  WhistModel model_;
  Single system_no_, contract_, last_file_no_;
  TablePair pair_{};
  int contract_row_ = 1;
  int reading_file_no_ = 0;
};

}  // namespace vist
