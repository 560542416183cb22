// Whole runs: scripted keys in, the text screen checked cell by cell.
#include "driver/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/scripted_keys.h"
#include "driver/report.h"
#include "golden/golden_screens.h"
#include "support/memory_files.h"

namespace vist {
namespace {

using testing::MemoryFileOpener;
using testing::ScriptedKeys;

constexpr std::uint8_t light_grey = 0x07;
constexpr std::uint8_t light_green = 0x0A;
constexpr std::uint8_t light_cyan = 0x0B;
constexpr std::uint8_t yellow = 0x0E;

// p(n) 0.25, p(n+2) 0.25, KKK 0.5 with this row in every row: q = 1.
const std::string worked_row = "2,1,2,0,4,0,1,0,2,3,3\r\n";

std::string repeat(const std::string& row, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += row;
  return text;
}

// A screen line with texts at the given columns, without trailing blanks.
std::string at_columns(std::initializer_list<std::pair<int, std::string>> texts) {
  std::u32string cells;
  for (const auto& [col, utf8] : texts) {
    std::u32string wide;
    for (char ch : cp866::from_utf8(utf8)) wide.push_back(cp866::to_unicode(static_cast<std::uint8_t>(ch)));
    if (cells.size() < static_cast<std::size_t>(col - 1) + wide.size()) {
      cells.resize(static_cast<std::size_t>(col - 1) + wide.size(), U' ');
    }
    cells.replace(static_cast<std::size_t>(col - 1), wide.size(), wide);
  }
  std::string line;
  for (char32_t c : cells) line += cp866::utf8_of(c);
  return line;
}

class RunTest : public ::testing::Test {
 protected:
  RunEnd run_it() {
    outcome = run(screen, keys, files);
    return outcome.how;
  }

  // `count` cells from (row, col) as UTF-8.
  std::string text(int row, int col, int count) const {
    std::string cells;
    for (int c = col; c < col + count; ++c) cells.push_back(static_cast<char>(screen.cell(row, c).ch));
    return cp866::to_utf8(cells);
  }
  std::string line(int row) const { return screen.text_lines()[static_cast<std::size_t>(row - 1)]; }
  std::uint8_t attr(int row, int col) const { return screen.cell(row, col).attr; }
  void expect_attr(int row, int from, int to, std::uint8_t expected) const {
    for (int c = from; c <= to; ++c) EXPECT_EQ(attr(row, c), expected) << "row " << row << " col " << c;
  }

  Screen screen;
  RunOutcome outcome;
  ScriptedKeys keys;
  MemoryFileOpener files;
};

TEST_F(RunTest, ContractNineOverBothPasses) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  // The three-player file differs in t6 of row 3 only.
  files.add_file("3S3.DAT", repeat(worked_row, 2) + "2,1,2,0,4,1.5,1,0,2,3,3\r\n" + worked_row);
  keys.type("0.25 0.25 0.5").enter().type("1 9").enter();

  EXPECT_EQ(run_it(), RunEnd::normal);

  EXPECT_EQ(line(1), "ВВЕДИТЕ p(n), p(n+2) И KKK 0.25 0.25 0.5");
  EXPECT_EQ(line(2), "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) 1 9");
  expect_attr(1, 1, 27, yellow);
  expect_attr(1, 28, 40, light_cyan);
  expect_attr(2, 69, 71, light_cyan);
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), "  n+1     4 ИГРОКА      MO(n+1)     n+1     3 ИГРОКА      MO(n+1)");
  EXPECT_EQ(line(5), "  " + std::string(66, '-'));
  EXPECT_EQ(line(6), std::string(14, ' ') + " О Т В Е Т С Т В Е Н Н Ы Й      В И С Т");
  EXPECT_EQ(line(7), "");
  // Row 1 (contract 7): check value 0.25, MO(n+1) 2 and 2.5.
  EXPECT_EQ(line(8), at_columns({{4, "7"}, {12, "0.2500"}, {27, "2.00"},
                                 {38, "7"}, {46, "0.2500"}, {61, "2.00"}}));
  EXPECT_EQ(line(10), at_columns({{4, "9"}, {12, "0.2500"}, {27, "1.00"},
                                  {38, "9"}, {46, "0.2500"}, {61, "1.75"}}));
  EXPECT_EQ(line(11), at_columns({{4, "10"}, {12, "0.2500"}, {27, "2.00"},
                                  {38, "10"}, {46, "0.2500"}, {61, "2.00"}}));
  EXPECT_EQ(line(13), std::string(13, ' ') + "П О Л У О Т В Е Т С Т В Е Н Н Ы Й      В И С Т");
  EXPECT_EQ(line(15), at_columns({{4, "7"}, {12, "0.2500"}, {27, "2.50"},
                                  {38, "7"}, {46, "0.2500"}, {61, "2.50"}}));
  EXPECT_EQ(line(20), at_columns({{6, "Kвист"}, {16, "p'(n+2)"}, {26, "MO(n)"},
                                  {40, "Kвист"}, {50, "p'(n+2)"}, {60, "MO(n)"}}));
  EXPECT_EQ(line(21), "  " + std::string(66, '-'));
  EXPECT_EQ(line(22), at_columns({{6, "1.0000"}, {16, "0.2500"}, {27, "1.25"},
                                  {40, "0.7500"}, {50, "0.1250"}, {61, "1.75"}}));
  EXPECT_EQ(line(23), line(22));
  for (int row : {12, 14, 19, 24, 25}) EXPECT_EQ(line(row), "") << row;

  // The contract row is light cyan, label and figures; the others green
  // labels and yellow figures.
  for (int screen_row : {8, 9, 11, 15, 16, 18}) {
    expect_attr(screen_row, 3, 5, light_green);
    expect_attr(screen_row, 37, 39, light_green);
    expect_attr(screen_row, 10, 31, yellow);
    expect_attr(screen_row, 44, 65, yellow);
  }
  for (int screen_row : {10, 17}) {
    expect_attr(screen_row, 3, 5, light_cyan);
    expect_attr(screen_row, 10, 31, light_cyan);
    expect_attr(screen_row, 37, 39, light_cyan);
    expect_attr(screen_row, 44, 65, light_cyan);
  }
  expect_attr(4, 1, 65, light_green);
  expect_attr(20, 3, 30, light_green);
  expect_attr(21, 3, 68, light_green);
  expect_attr(22, 3, 30, light_cyan);
  expect_attr(23, 37, 64, light_cyan);
  // The whole screen was cleared light green on black.
  EXPECT_EQ(attr(25, 80), light_green);

  EXPECT_EQ(screen.cursor_row(), 22);
  EXPECT_EQ(screen.cursor_col(), 1);
  EXPECT_EQ(files.opened_names(), (std::vector<std::string>{"3S4.DAT", "3S3.DAT"}));
  EXPECT_EQ(files.open_streams(), 0);
}

// The awkward golden run in-process: the screen that exact_report.py
// computed a second way, from the same tables and answers.
TEST_F(RunTest, AnAwkwardRunShowsItsExactlyComputedScreen) {
  for (const char* name : {"3SN4.DAT", "3SN3.DAT"}) {
    files.add_file(name, testing::golden(std::string("awkward/") + name));
  }
  keys.type("0.12345, 21.7e-2 0").enter().type("3 8.0").enter();

  EXPECT_EQ(run_it(), RunEnd::normal);

  std::string text;
  for (const std::string& row : screen.text_lines()) text += row + '\n';
  EXPECT_EQ(text, testing::golden("awkward_contract8.txt"));
}

TEST_F(RunTest, ContractTenShowsInterimFiguresUntilItsRowIsReached) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  // Row 4 of the three-player file: MO(n+1) 2.75, Kвист 1/3 below KKK, so
  // the lower bound makes it 0.5 with MO(n) 2.25.
  files.add_file("3S3.DAT", repeat(worked_row, 3) + "3,1,2,0,4,0,1,0,2,3,3\r\n");
  keys.type("0.25 0.25 0.5").enter().type("1 10").enter();
  // The contract lines as they stand once drawn, just before their heading.
  std::vector<std::string> states;
  keys.break_when([&] {
    if (screen.cursor_row() != 20) return false;
    const std::string now = text(22, 3, 28) + "|" + text(22, 37, 28);
    if (states.empty() || states.back() != now) states.push_back(now);
    return false;
  });

  EXPECT_EQ(run_it(), RunEnd::normal);

  const std::string blank(28, ' ');
  const std::vector<std::string> expected{
      "   0.0000    0.0000     0.00|" + blank,
      "   0.5833    0.0000     2.00|" + blank,
      "   0.5833    0.0000     2.00|   0.5833    0.0000     0.00",
      "   0.5833    0.0000     2.00|   0.5000    0.0000     2.25",
  };
  EXPECT_EQ(states, expected);
  expect_attr(11, 3, 6, light_cyan);  // the label "10" is four cells wide
  EXPECT_EQ(text(11, 3, 4), " 10 ");
}

TEST_F(RunTest, ARejectedSystemIsAskedAgainAndKeepsTheDefaultedKkk) {
  // In rows 2 to 4 a coefficient below KKK is raised to KKK, so the
  // contract line shows which KKK the run used.
  files.add_file("3S4.DAT", repeat("2,1,2,0,4,9,1,0,2,3,3\r\n", 4));
  files.add_file("3S3.DAT", repeat("2,1,2,0,4,9,1,0,2,3,3\r\n", 4));
  keys.type("0.3 0.2 0").enter().type("4   7").enter().type("1 9").enter();

  EXPECT_EQ(run_it(), RunEnd::normal);

  // The retry wrote over the first answer; its longer tail stays.
  EXPECT_EQ(text(2, 69, 5), "1 9 7");
  // KKK 0 defaulted to 0.1885 with contract 7, and stays so for contract 9.
  EXPECT_EQ(text(22, 3, 10), "   0.1885 ");
  expect_attr(10, 3, 5, light_cyan);
  EXPECT_EQ(files.opened_names(), (std::vector<std::string>{"3S4.DAT", "3S3.DAT"}));
}

TEST_F(RunTest, KkkDefaultsByContract) {
  struct Case {
    const char* second_answer;
    const char* kkk_shown;
    int highlighted_row;
  };
  const Case cases[] = {
      {"1 9", "0.2105", 10},
      {"1 7", "0.1885", 8},
      {"1 11", "0.1885", 8},   // outside 7 to 10: contract 7
      {"1 7.5", "0.1885", 8},
      {"1 6", "0.1885", 8},
  };
  for (const Case& c : cases) {
    Screen fresh;
    ScriptedKeys typed;
    MemoryFileOpener tables;
    tables.add_file("3S4.DAT", repeat("2,1,2,0,4,9,1,9,9,3,3\r\n", 4));
    tables.add_file("3S3.DAT", repeat("2,1,2,0,4,9,1,9,9,3,3\r\n", 4));
    typed.type("0.3 0.2 0").enter().type(c.second_answer).enter();
    EXPECT_EQ(run(fresh, typed, tables).how, RunEnd::normal);
    std::string shown;
    for (int col = 6; col <= 11; ++col) shown.push_back(static_cast<char>(fresh.cell(22, col).ch));
    EXPECT_EQ(shown, c.kkk_shown) << c.second_answer;
    EXPECT_EQ(fresh.cell(c.highlighted_row, 3).attr, light_cyan) << c.second_answer;
  }
}

TEST_F(RunTest, ASecondAnswerLongerThanTwelveCharactersRunsIntoRowThree) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.25 0.25 0.5").enter().type(std::string("1").append(20, ' ').append("9")).enter();

  EXPECT_EQ(run_it(), RunEnd::normal);

  EXPECT_EQ(text(2, 69, 12), std::string("1").append(11, ' '));
  EXPECT_EQ(line(3), std::string(9, ' ') + "9");
  EXPECT_EQ(attr(3, 10), light_cyan);
  expect_attr(10, 3, 5, light_cyan);  // contract 9
  EXPECT_EQ(line(4).substr(0, 5), "  n+1");
}

TEST_F(RunTest, AFirstAnswerLongerThanARowWrapsAndIsStillRead) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  const std::string answer = "0.25" + std::string(80, ' ') + "0.25 0.5";  // 92 characters
  keys.type(answer).enter().type("1 9").enter();

  EXPECT_EQ(run_it(), RunEnd::normal);

  // Columns 28 to 80 of row 1 took the first 53 characters; the rest ran
  // on into row 2, where the second question then stood over it.
  EXPECT_EQ(line(1), "ВВЕДИТЕ p(n), p(n+2) И KKK 0.25");
  EXPECT_EQ(line(2), "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) 1 9");
  // The three values were taken: the worked example's figures.
  EXPECT_EQ(line(22), at_columns({{6, "1.0000"}, {16, "0.2500"}, {27, "1.25"},
                                  {40, "1.0000"}, {50, "0.2500"}, {61, "1.25"}}));
}

TEST_F(RunTest, SystemTwoReadsItsOwnPairOnly) {
  files.add_file("3R4.DAT", repeat(worked_row, 4));
  files.add_file("3R3.DAT", repeat(worked_row, 4));
  keys.type("0.25 0.25 0.5").enter().type("2 8").enter();
  EXPECT_EQ(run_it(), RunEnd::normal);
  EXPECT_EQ(files.opened_names(), (std::vector<std::string>{"3R4.DAT", "3R3.DAT"}));
  expect_attr(9, 3, 5, light_cyan);
}

TEST_F(RunTest, AMissingFourPlayerFileEndsWith53AndTheOtherIsNeverTried) {
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.3 0.2 0").enter().type("1 9").enter();

  EXPECT_EQ(run_it(), RunEnd::runtime_error);

  EXPECT_EQ(line(4), "Error 53  at pgm-ctr: 90");
  EXPECT_EQ(text(4, 1, 25), "Error 53  at pgm-ctr: 90 ");
  expect_attr(4, 1, 25, light_grey);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_col(), 26);  // right after the report's last blank
  EXPECT_EQ(files.opened_names(), (std::vector<std::string>{"3S4.DAT"}));
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(line(row), "") << row;
  EXPECT_EQ(outcome.error_number, 53);
  EXPECT_EQ(outcome.error_place, 90);
  EXPECT_EQ(outcome.error_file, "3S4.DAT");
}

TEST_F(RunTest, AMissingThreePlayerFileClosesTheFourPlayerFile) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  keys.type("0.3 0.2 0").enter().type("1 9").enter();
  EXPECT_EQ(run_it(), RunEnd::runtime_error);
  EXPECT_EQ(line(4), "Error 53  at pgm-ctr: 100");
  EXPECT_EQ(outcome.error_file, "3S3.DAT");
  EXPECT_EQ(files.open_streams(), 0);
}

TEST_F(RunTest, AFileOf43NumbersEndsWith62OverTheContractLine) {
  std::string short_file = repeat(worked_row, 3) + "2,1,2,0,4,0,1,0,2,3\r\n";
  files.add_file("3S4.DAT", short_file);
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.25 0.25 0.5").enter().type("1 7").enter();

  EXPECT_EQ(run_it(), RunEnd::runtime_error);

  // Rows 1 to 3 stand; row 4 was never drawn.
  EXPECT_EQ(text(10, 4, 14), "9       0.2500");
  EXPECT_EQ(line(11), "");
  // The cursor stood at row 22 after the rule; the report goes on row 23
  // from column 1 and the rest of row 23 keeps its characters.
  EXPECT_EQ(text(23, 1, 26), "Error 62  at pgm-ctr: 130 ");
  expect_attr(23, 1, 26, light_grey);
  EXPECT_EQ(text(23, 27, 4), "2.63");  // the tail of MO(n) 2.625 of contract 7
  EXPECT_EQ(attr(23, 27), light_cyan);
  EXPECT_EQ(outcome.error_number, 62);
  EXPECT_EQ(outcome.error_file, "3S4.DAT");
  EXPECT_EQ(files.open_streams(), 0);
}

TEST_F(RunTest, OverflowInATableRowWinsOverTheEndOfTheFile) {
  files.add_file("3S4.DAT", "1 1 1E39 1 1");
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.25 0.25 0.5").enter().type("1 7").enter();
  EXPECT_EQ(run_it(), RunEnd::runtime_error);
  // After the headings the cursor stood at row 7; the report goes below it.
  EXPECT_EQ(line(8), "Error 6  at pgm-ctr: 130");
  // The number shown is the outcome's, not the 62 that ended the reads.
  EXPECT_EQ(outcome.error_number, 6);
  EXPECT_EQ(outcome.error_place, 130);
}

TEST_F(RunTest, AZeroDivisorOfQEndsAfterTheHeadings) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0 0.5 0.5").enter().type("1 7").enter();
  EXPECT_EQ(run_it(), RunEnd::runtime_error);
  EXPECT_EQ(text(6, 15, 4), " О Т");
  EXPECT_EQ(line(7), "");
  EXPECT_EQ(line(8), "Error 11  at pgm-ctr: 120");
  EXPECT_EQ(outcome.error_file, "");
  EXPECT_EQ(line(9), "");
}

TEST_F(RunTest, ATypedOverflowEndsAfterTheWholeAnswer) {
  keys.type("1E39 0.2 0").enter().type("1 7").enter();
  EXPECT_EQ(run_it(), RunEnd::runtime_error);
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), "Error 6  at pgm-ctr: 30");
  EXPECT_TRUE(files.opened_names().empty());
}

TEST_F(RunTest, ABreakWhileTypingEndsQuietly) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.3").user_break().type(" 0.2 0").enter().type("1 9").enter();

  EXPECT_EQ(run_it(), RunEnd::user_break);

  EXPECT_EQ(line(1), "ВВЕДИТЕ p(n), p(n+2) И KKK 0.3");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(line(row), "") << row;
  EXPECT_EQ(keys.discards(), 1);
  EXPECT_TRUE(files.opened_names().empty());
}

TEST_F(RunTest, ABreakWhileDrawingStopsAtTheNextFigure) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.25 0.25 0.5").enter().type("1 9").enter();
  // Once the first figure of contract 8 stands, the break is recorded.
  keys.break_when([&] { return screen.cell(9, 17).ch != ' '; });

  EXPECT_EQ(run_it(), RunEnd::user_break);

  EXPECT_EQ(text(9, 10, 8), "  0.2500");
  EXPECT_EQ(text(9, 26, 5), "     ");  // MO(n+1) of the row never came
  EXPECT_EQ(files.open_streams(), 0);
}

TEST_F(RunTest, KeysThatRunOutEndTheRunLikeABreak) {
  keys.type("0.3 0.2 0").enter();
  EXPECT_EQ(run_it(), RunEnd::input_ended);
  EXPECT_EQ(line(2), "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1)");
}


// The run record: what the run took and worked out, beside the screen.

float value(const Single& s) { return s.value(); }

TEST_F(RunTest, TheRecordHoldsTheAnswersAndEveryRowOfBothPasses) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 2) + "2,1,2,0,4,1.5,1,0,2,3,3\r\n" + worked_row);
  keys.type("0.25 0.25 0.5").enter().type("1 9").enter();
  ASSERT_EQ(run_it(), RunEnd::normal);
  const RunRecord& r = outcome.record;

  ASSERT_TRUE(r.first_answer && r.second_answer && r.kkk_used && r.system && r.contract_row);
  EXPECT_EQ(value(r.first_answer->kkk), 0.5F);
  EXPECT_EQ(value(r.second_answer->system_no), 1.0F);
  EXPECT_EQ(value(r.second_answer->contract), 9.0F);
  EXPECT_EQ(*r.contract_row, 3);
  EXPECT_EQ(r.system->four_player.name, "3S4.DAT");
  EXPECT_EQ(r.system->system_name, "Сочи/Ленинград");
  ASSERT_EQ(r.four_players.rows.size(), 4u);
  ASSERT_EQ(r.three_players.rows.size(), 4u);
  EXPECT_EQ(r.four_players.players, 4);
  EXPECT_EQ(r.three_players.players, 3);

  // Every row, not only the entered contract's, after the corrections and
  // the fallback: the half-responsible row 1 by the first-row correction,
  // row 2 by the lower bound, row 3 by the upper bound.
  const RowRecord& row1 = r.four_players.rows[0];
  EXPECT_EQ(row1.contract, 7);
  EXPECT_EQ(value(row1.responsible.k_whist), 0.625F);
  EXPECT_EQ(value(row1.responsible.p_n2_prime), 0.0625F);
  EXPECT_EQ(value(row1.responsible.mo_n), 2.0F);  // the fallback: MO(n+1)
  EXPECT_EQ(value(row1.half_responsible.k_whist), 0.375F);
  EXPECT_EQ(value(row1.half_responsible.p_n2_prime), 0.0F);
  EXPECT_EQ(value(row1.half_responsible.mo_n), 2.625F);
  EXPECT_EQ(value(row1.half_responsible.mo_n1), 2.5F);
  EXPECT_EQ(value(r.four_players.rows[1].half_responsible.k_whist), 0.5F);
  EXPECT_EQ(value(r.four_players.rows[1].half_responsible.mo_n), 2.25F);
  const RowFigures& four_9 = r.four_players.rows[2].responsible;
  EXPECT_EQ(value(four_9.k_whist), 1.0F);
  EXPECT_EQ(value(four_9.mo_n), 1.25F);
  // The three-player contract row is rebuilt after the end-of-pass reset.
  const RowFigures& three_9 = r.three_players.rows[2].responsible;
  EXPECT_EQ(value(three_9.mo_n1), 1.75F);
  EXPECT_EQ(value(three_9.k_whist), 0.75F);
  EXPECT_EQ(value(three_9.p_n2_prime), 0.125F);
  EXPECT_EQ(value(three_9.mo_n), 1.75F);
  EXPECT_EQ(r.three_players.rows[3].contract, 10);
}

// Each figure through its field is what the screen shows there: the value
// lines of every row, the contract lines of the entered contract.
void expect_record_shows_as_screen(const Screen& screen, const RunRecord& r, const char* what) {
  const auto cells = [&](int row, int col, int count) {
    std::string text;
    for (int c = col; c < col + count; ++c) text.push_back(static_cast<char>(screen.cell(row, c).ch));
    return text;
  };
  // As long as the text: a figure too wide for its field runs on to the right.
  const auto expect_at = [&](ReportFigure figure, Single v, int row, int col, int contract) {
    const std::string shown = shown_in_field(figure, v);
    EXPECT_EQ(shown, cells(row, col, static_cast<int>(shown.size()))) << what << " contract " << contract;
  };
  for (const PassRecord* pass : {&r.four_players, &r.three_players}) {
    const int base = pass->players == 4 ? 6 : 40;
    ASSERT_EQ(pass->rows.size(), 4u) << what;
    for (const RowRecord& row : pass->rows) {
      const int index = row.contract - 6;
      for (const auto& [variant, offset] :
           {std::pair{&row.responsible, 7}, std::pair{&row.half_responsible, 14}}) {
        expect_at(ReportFigure::p_check, variant->p_check, index + offset, base + 5, row.contract);
        expect_at(ReportFigure::mo_n1, variant->mo_n1, index + offset, base + 20, row.contract);
      }
      if (index != *r.contract_row) continue;
      for (const auto& [variant, screen_row] :
           {std::pair{&row.responsible, 22}, std::pair{&row.half_responsible, 23}}) {
        expect_at(ReportFigure::k_whist, variant->k_whist, screen_row, base - 1, row.contract);
        expect_at(ReportFigure::p_n2_prime, variant->p_n2_prime, screen_row, base + 9, row.contract);
        expect_at(ReportFigure::mo_n, variant->mo_n, screen_row, base + 20, row.contract);
      }
    }
  }
}

TEST_F(RunTest, EveryRecordedFigureShowsAsTheScreenShowsIt) {
  const struct {
    const char* first_answer;
    const char* second_answer;
    const char* row;
  } cases[] = {
      {"0.25 0.25 0.5", "1 9", "2,1,2,0,4,0,1,0,2,3,3"},
      {"0.25 0.25 0.5", "1 7", "2,1,2,0,4,0,1,0,2,3,3"},
      {"0.3 0.2 0", "1 10", "2,1,2,0,4,9,1,9,9,3,3"},
      {"0.25 0.25 0.5", "1 8", "-2,-1,2,0,4,0,-1,0,-2,3,3"},  // negative figures
      // MO(n+1) too wide for its field: "%" and its digits, from the
      // field's first column on.
      {"0.25 0.25 0.5", "1 8", "300,1,2,0,4,0,1,0,2,3,3"},
  };
  for (const auto& c : cases) {
    Screen fresh;
    ScriptedKeys typed;
    MemoryFileOpener tables;
    tables.add_file("3S4.DAT", repeat(std::string(c.row) + "\r\n", 4));
    tables.add_file("3S3.DAT", repeat(std::string(c.row) + "\r\n", 4));
    typed.type(c.first_answer).enter().type(c.second_answer).enter();
    const RunOutcome ended = run(fresh, typed, tables);
    ASSERT_EQ(ended.how, RunEnd::normal) << c.row;
    expect_record_shows_as_screen(fresh, ended.record, c.second_answer);
  }
}

TEST_F(RunTest, ARetriedSystemRecordsTheLastAnswerAndTheDefaultedKkk) {
  files.add_file("3S4.DAT", repeat(worked_row, 4));
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.3 0.2 0").enter().type("4   7").enter().type("1 9").enter();
  ASSERT_EQ(run_it(), RunEnd::normal);
  const RunRecord& r = outcome.record;
  EXPECT_EQ(value(r.first_answer->kkk), 0.0F);  // as typed
  EXPECT_EQ(r.kkk_used->bits(), 0x3E410625u);    // 0.1885, from the rejected contract 7
  EXPECT_EQ(value(r.second_answer->system_no), 1.0F);
  EXPECT_EQ(*r.contract_row, 3);
}

// A run that ends early records only what it got to: a row counts once its
// figures are final (after the fallback).
TEST_F(RunTest, AnEarlyEndRecordsOnlyWhatCameBeforeIt) {
  struct Case {
    const char* what;
    std::string four_player_file;
    std::string keys;
    int break_at_row;  // a break once the check value of this screen row stands; 0 none
    RunEnd how;
    bool first_answer, second_answer, system;
    std::size_t four_rows, three_rows;
  };
  const Case cases[] = {
      {"43 numbers", repeat(worked_row, 3) + "2,1,2,0,4,0,1,0,2,3\r\n", "0.25 0.25 0.5\n1 7\n", 0,
       RunEnd::runtime_error, true, true, true, 3, 0},
      {"break in row 2", repeat(worked_row, 4), "0.25 0.25 0.5\n1 9\n", 9, RunEnd::user_break, true,
       true, true, 1, 0},
      {"keys run out", repeat(worked_row, 4), "0.3 0.2 0\n", 0, RunEnd::input_ended, true, false,
       false, 0, 0},
      {"rejected system, then keys run out", repeat(worked_row, 4), "0.3 0.2 0\n4 7\n", 0,
       RunEnd::input_ended, true, true, false, 0, 0},
      {"typed overflow", repeat(worked_row, 4), "1E39 0.2 0\n1 7\n", 0, RunEnd::runtime_error, false,
       false, false, 0, 0},
      {"missing four-player file", "", "0.3 0.2 0\n1 9\n", 0, RunEnd::runtime_error, true, true, true,
       0, 0},
  };
  for (const Case& c : cases) {
    Screen fresh;
    ScriptedKeys typed;
    MemoryFileOpener tables;
    if (!c.four_player_file.empty()) tables.add_file("3S4.DAT", c.four_player_file);
    tables.add_file("3S3.DAT", repeat(worked_row, 4));
    for (char ch : c.keys) {
      if (ch == '\n') typed.enter();
      else typed.type(std::string(1, ch));
    }
    if (c.break_at_row != 0) typed.break_when([&] { return fresh.cell(c.break_at_row, 17).ch != ' '; });
    const RunOutcome ended = run(fresh, typed, tables);
    const RunRecord& r = ended.record;
    EXPECT_EQ(ended.how, c.how) << c.what;
    EXPECT_EQ(r.first_answer.has_value(), c.first_answer) << c.what;
    EXPECT_EQ(r.second_answer.has_value(), c.second_answer) << c.what;
    EXPECT_EQ(r.kkk_used.has_value(), c.second_answer) << c.what;
    EXPECT_EQ(r.system.has_value(), c.system) << c.what;
    EXPECT_EQ(r.four_players.rows.size(), c.four_rows) << c.what;
    EXPECT_EQ(r.three_players.rows.size(), c.three_rows) << c.what;
  }
}

// An opener that knows where its files are, like one with a tables folder.
class FolderOpener : public MemoryFileOpener {
 public:
  std::string location(const std::string& name) const override { return "/tables/" + name; }
};

TEST(RunOutcomeTest, AnErrorWithAFileNamesWhereTheOpenerLooked) {
  Screen screen;
  ScriptedKeys keys;
  FolderOpener files;
  files.add_file("3S4.DAT", "1 2 3");
  files.add_file("3S3.DAT", repeat(worked_row, 4));
  keys.type("0.3 0.2 0").enter().type("1 9").enter();
  const RunOutcome ended = run(screen, keys, files);
  EXPECT_EQ(ended.error_number, 62);
  EXPECT_EQ(ended.error_file, "3S4.DAT");
  EXPECT_EQ(ended.error_path, "/tables/3S4.DAT");
}

}  // namespace
}  // namespace vist
