// One whole run of vist: the dialogue, the two passes over the table files,
// the report, and the end of the run, however it comes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/screen.h"
#include "model/tables.h"
#include "support/arith.h"
#include "support/input_files.h"

namespace vist {

enum class RunEnd {
  normal,         // the report is complete
  user_break,     // Ctrl+C
  input_ended,    // the keys ran out while an answer was awaited
  runtime_error,  // the error report stands on the screen
};

// The figures of one variant of whist for one contract row, as the model
// holds them once the row is done: after the bound corrections and the
// MO(n) fallback.
struct RowFigures {
  Single p_check, mo_n1, k_whist, p_n2_prime, mo_n;
};

struct RowRecord {
  int contract = 7;  // 7 to 10
  RowFigures responsible, half_responsible;
};

struct PassRecord {
  int players = 4;               // 4, then 3
  std::vector<RowRecord> rows;   // the rows done before the run ended
};

// What a run took and worked out, for front ends that give more than the
// screen (JSON). Each part is there once the run has got that far.
struct RunRecord {
  struct FirstAnswer {
    Single p_n, p_n2, kkk;  // as stored, kkk before its default
  };
  struct SecondAnswer {
    Single system_no, contract;  // the last one taken, a rejected system too
  };
  std::optional<FirstAnswer> first_answer;
  std::optional<SecondAnswer> second_answer;
  std::optional<int> contract_row;   // 1 to 4, from the last second answer
  std::optional<Single> kkk_used;    // after the default
  std::optional<TablePair> system;   // once the system is one of the three
  PassRecord four_players{4, {}};
  PassRecord three_players{3, {}};
};

// How a run ended, for the words a front end may add beside the screen.
struct RunOutcome {
  RunEnd how = RunEnd::normal;
  // For runtime_error: the number and the place the report shows, and the
  // table file the failing statement was working on ("" for none).
  int error_number = 0;
  int error_place = 0;
  std::string error_file;
  // Where the opener looked for that file or found it (the folder of the
  // tables, the letter case it was found in); "" for none.
  std::string error_path;
  RunRecord record;
};

// Front ends choose the implementations; the run never asks where it is.
// Every way it ends closes all files and leaves the screen as drawn; the
// process's exit status is 0 whatever this returns.
RunOutcome run(Screen& screen, KeySource& keys, FileOpener& files);

}  // namespace vist
