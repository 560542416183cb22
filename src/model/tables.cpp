/*
 * Looks up a scoring system's pair of table files by number, opens both and reads a row of figures
 * into the model, each file operation run under its own Place.
 */
#include "model/tables.h"

#include <array>

namespace vist {

namespace {
constexpr int record_length = 128;
constexpr std::array<TablePair, 3> pairs{{
    {{1, "3S4.DAT"}, {2, "3S3.DAT"}, "Сочи/Ленинград"},
    {{3, "3R4.DAT"}, {4, "3R3.DAT"}, "Ростов"},
    {{5, "3SN4.DAT"}, {6, "3SN3.DAT"}, "Сочи с НДГ"},
}};
}  // namespace

std::optional<TablePair> table_pair(Single last_file_no) {
  for (const TablePair& pair : pairs) {
    // Only the even number matches: 4 finds the pair 3R4.DAT and 3R3.DAT, 3 finds nothing.
    if (last_file_no == pair.three_player.file_no) return pair;
  }
  return std::nullopt;
}

void open_table_pair(InputFiles& files, const TablePair& pair) {
  at_place(Place::open_four_player, [&] {
    files.open_input_file(pair.four_player.file_no, pair.four_player.name, record_length);
  });
  at_place(Place::open_three_player, [&] {
    files.open_input_file(pair.three_player.file_no, pair.three_player.name, record_length);
  });
}

void read_table_row(InputFiles& files, std::int16_t file_no, int row, WhistModel& model,
                    Arith& arith) {
  at_place(Place::read_table_row, [&] {
    for (int number = 1; number <= WhistModel::figures_per_row; ++number) {
      // The model keeps one array per figure, so with row 2 the third number read goes to t3[2].
      model.table_figure(number)[row] = arith.store(files.read_file_number(file_no));
    }
  });
  arith.check_statement_end(Place::read_table_row);
}

}  // namespace vist
