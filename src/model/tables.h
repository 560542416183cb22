// The table files: the pair of a scoring system, and one table row of
// eleven numbers read into t1 to t11 of the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/whist.h"
#include "support/arith.h"
#include "support/input_files.h"

namespace vist {

struct TableFile {
  std::int16_t file_no;
  std::string_view name;
};

// The four-player and the three-player file of one scoring system.
struct TablePair {
  TableFile four_player;
  TableFile three_player;
  std::string_view system_name;  // UTF-8, as players write it: "Ростов"
};

// The pair for last_file_no = 2 x system_no: 2, 4 or 6; nothing otherwise.
std::optional<TablePair> table_pair(Single last_file_no);

// Opens the four-player file, then the three-player file.
void open_table_pair(InputFiles& files, const TablePair& pair);

// One statement of eleven reads into element `row` of t1 to t11. A value
// too large for single precision is reported when all eleven are read, and
// wins over a failure of a later read of the same row.
void read_table_row(InputFiles& files, std::int16_t file_no, int row, WhistModel& model,
                    Arith& arith);

}  // namespace vist
