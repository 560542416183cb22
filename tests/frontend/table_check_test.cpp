/*
 * Checks the table file checker against hand-made files and against the model. table() builds four
 * sound rows of eleven figures with chosen ones replaced, check_table_file reports on such a text,
 * and check_table_folder covers the six files of the three systems. Some tests save one text in
 * every form the helper offers, since the findings must not depend on how a file was saved. For
 * zero divisors, failing_row runs the model over the same text, so that checker and model are held
 * to agree.
 */
#include "frontend/table_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tables.h"
#include "support/errors.h"
#include "support/memory_files.h"
#include "support/saved_text.h"

namespace vist {
namespace {

using testing::SavedAs;

// A row that divides by nothing: t4 0, t2 and t7 1, t5 + t4 4, t10 and t11 3.
const std::vector<std::string> good_row = {"2", "1", "2", "0", "4", "0", "1", "0", "2", "3", "3"};

std::string line_of(const std::vector<std::string>& row) {
  std::string line;
  // The separator is a comma and a blank, so a one-character field takes three columns; the column
  // expected for a bad field further down rests on this.
  for (const std::string& field : row) line += (line.empty() ? "" : ", ") + field;
  return line + "\r\n";
}

// Four good rows, with row `row`'s figures `changes` ({number, text}) changed.
std::string table(int row = 0, std::vector<std::pair<int, std::string>> changes = {}) {
  // Rows count from 1, so the default row 0 matches none and leaves four good rows. Figures count
  // from 1 too: {4, "1"} replaces fields[3], and a number outside 1 to 11 would index past the
  // row.
  std::string text;
  for (int r = 1; r <= 4; ++r) {
    std::vector<std::string> fields = good_row;
    if (r == row) {
      for (const auto& [number, value] : changes) fields[static_cast<std::size_t>(number - 1)] = value;
    }
    text += line_of(fields);
  }
  return text;
}

TEST(TableCheck, AGoodFileHasNoFaultAndItsFiguresAreThoseOfARun) {
  // More than 44 numbers, and a Ctrl-Z after them: told, but no fault.
  const std::string text = table() + "9 9 9\r\n\x1a" "junk\x01";
  for (const SavedAs as : testing::every_saving) {
    SCOPED_TRACE(testing::saving_name(as));
    const TableFileCheck check = check_table_file("3r3.dat", testing::saved_as(as, text));
    EXPECT_FALSE(check.has_fault());
    // The name comes back in upper case, and its system and number of players with it: 3R3 is
    // system 2 with three players.
    EXPECT_EQ(check.name, "3R3.DAT");
    EXPECT_EQ(check.system_no, 2);
    EXPECT_EQ(check.players, 3);
    // 44 figures in the rows and the three nines. What follows the Ctrl-Z is neither counted nor
    // searched for control bytes, which is why controls stays empty despite the \x01.
    EXPECT_EQ(check.numbers, 47U);
    EXPECT_EQ(check.short_row, 0);
    EXPECT_EQ(check.ctrl_z, (TextPosition{6, 1}));
    EXPECT_TRUE(check.fields.empty());
    EXPECT_TRUE(check.controls.empty());
    EXPECT_TRUE(check.zero_divisors.empty());
    for (std::size_t r = 0; r < 4; ++r) {
      for (std::size_t i = 0; i < 11; ++i) {
        ASSERT_TRUE(check.figures[r][i].has_value());
        EXPECT_EQ(check.figures[r][i]->value(), std::stof(good_row[i]));
      }
    }
  }
  EXPECT_EQ(check_table_file("3R3.DAT", testing::saved_as(SavedAs::utf16be, text)).encoding,
            TextEncoding::utf16be);
}

TEST(TableCheck, FieldsThatDoNotReadAsTheNumberTheyShow) {
  using Kind = FieldFault::Kind;
  // Hexadecimal figures are signed 16-bit: &HFFFF is 65535 - 65536 = -1, while &H10000 needs a
  // seventeenth bit and is refused. A nonzero figure that becomes 0, such as 1e-50, is a fault,
  // but a written zero such as 0e5 is sound.
  const struct {
    std::string field;
    std::optional<Kind> kind;  // none: the field is a sound number
    float value;
  } cases[] = {
      {"abc", Kind::not_a_number, 0},
      {".", Kind::not_a_number, 0},
      {"1E", Kind::not_a_number, 0},
      {"1234567890123456789", Kind::not_a_number, 0},  // 19 digits
      {"&H10000", Kind::not_a_number, 0},
      {"\"2\"", Kind::not_a_number, 0},
      {"3\t4", Kind::text_after_number, 3},  // Tab-separated figures
      {"0.5x", Kind::text_after_number, 0.5F},
      {"1e39", Kind::too_large, 0},
      {"-1e39x", Kind::too_large, 0},
      {"1e-50", Kind::too_small, 0},
      {"0.25\t\t", std::nullopt, 0.25F},  // before a blank: the Tabs are dropped
      {"0", std::nullopt, 0},
      {"-0", std::nullopt, 0},
      {"0e5", std::nullopt, 0},
      {"&H0", std::nullopt, 0},
      {"+.5", std::nullopt, 0.5F},
      {"1e-40", std::nullopt, 1e-40F},  // subnormal, but not 0
      {"&HFFFF", std::nullopt, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Figure 6 appears in none of the zero-divisor conditions listed further down, so a sound
    // value there leaves the file without a fault.
    const TableFileCheck check = check_table_file("3S4.DAT", table(3, {{6, c.field}}));
    // A field that cannot be read still takes its place in the count, so the figures after it do
    // not shift.
    EXPECT_EQ(check.numbers, 44U);
    // Indexes count from 0: this is row 3, figure 6.
    const std::optional<Single>& figure = check.figures[2][5];
    if (!c.kind) {
      EXPECT_TRUE(check.fields.empty());
      EXPECT_FALSE(check.has_fault());
      ASSERT_TRUE(figure.has_value());
      EXPECT_EQ(figure->value(), c.value);
      continue;
    }
    ASSERT_EQ(check.fields.size(), 1U);
    const FieldFault& f = check.fields[0];
    EXPECT_EQ(f.kind, *c.kind);
    EXPECT_EQ(f.row, 3);
    EXPECT_EQ(f.figure, 6);
    // Five one-character fields with their separators fill 15 columns, so the sixth starts at 16.
    EXPECT_EQ(f.at, (TextPosition{3, 16}));
    EXPECT_EQ(f.text, c.field);
    EXPECT_EQ(f.value.value(), c.value);
    // Only a number that is too large leaves the figure empty; the other faults still give it a
    // value.
    EXPECT_EQ(figure.has_value(), *c.kind != Kind::too_large);
    EXPECT_TRUE(check.has_fault());
  }
}

TEST(TableCheck, PositionsCountLinesAndCharactersOfTheText) {
  const struct {
    const char* what;
    std::string before;  // the text before the bad field, which follows the 44 numbers' start
    TextPosition at;
  } cases[] = {
      {"LF lines", "1\n2\n", {3, 1}},
      {"CR lines", "1\r2\r3 ", {3, 3}},
      {"CR LF lines", "1\r\n2 ", {2, 3}},
      {"letters count one column each", "1 \"Ростов\"\r\n22 ", {2, 4}},
  };
  for (const auto& c : cases) {
    for (const SavedAs as : testing::every_saving) {
      SCOPED_TRACE(std::string(c.what) + ", " + testing::saving_name(as));
      // A whole table follows the bad field, so the file does not also run short.
      const TableFileCheck check =
          check_table_file("3S4.DAT", testing::saved_as(as, c.before + "bad " + table()));
      ASSERT_FALSE(check.fields.empty());
      // The last fault is taken because the quoted word in one case is itself not a number and
      // comes earlier.
      EXPECT_EQ(check.fields.back().text, "bad");
      EXPECT_EQ(check.fields.back().at, c.at);
    }
  }
}

TEST(TableCheck, AShortFileNamesTheRowThatRunsOut) {
  const std::string full = table();
  const struct {
    std::size_t numbers;
    int row;
  } cases[] = {{0, 1}, {10, 1}, {11, 2}, {30, 3}, {43, 4}};
  // The row named is the one the next figure would belong to: 11 numbers fill row 1, so row 2 is
  // short, and 43 are three full rows and ten figures of row 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers);
    std::string text;
    for (std::size_t i = 0; i < c.numbers; ++i) text += good_row[i % 11] + " ";
    const TableFileCheck check = check_table_file("3S4.DAT", text);
    EXPECT_EQ(check.numbers, c.numbers);
    EXPECT_EQ(check.short_row, c.row);
    EXPECT_TRUE(check.has_fault());
    // The figures read before the end are there, the others not.
    const std::size_t r = static_cast<std::size_t>(c.row - 1), in_row = c.numbers % 11;
    // After a whole number of rows there is no earlier figure in this row, and in_row - 1 would
    // wrap round, being unsigned.
    if (in_row > 0) {
      EXPECT_TRUE(check.figures[r][in_row - 1].has_value());
    }
    EXPECT_FALSE(check.figures[r][in_row].has_value());
  }
}

TEST(TableCheck, ControlBytesAndBrokenUtf16AreFaults) {
  const TableFileCheck nul = check_table_file("3S4.DAT", table() + std::string("\0\0 7\a", 5));
  ASSERT_EQ(nul.controls.size(), 2U);
  EXPECT_EQ(nul.controls[0].byte, 0);
  EXPECT_EQ(nul.controls[0].count, 2U);
  EXPECT_EQ(nul.controls[0].first, (TextPosition{5, 1}));
  EXPECT_EQ(nul.controls[1].byte, 7);
  EXPECT_TRUE(nul.has_fault());

  // UTF-16 takes two bytes a unit, so the single byte added leaves half a unit at the end.
  const TableFileCheck odd =
      check_table_file("3S4.DAT", testing::saved_as(SavedAs::utf16le, table()) + "x");
  EXPECT_EQ(odd.malformed, 1U);
  EXPECT_TRUE(odd.has_fault());
}

// Which rows every run of a system fails in, found by running the model
// itself over the file with answers of many kinds: a check that reports a
// zero divisor must see each of these runs fail in that row, and a row it
// passes must be passed by some run.
int failing_row(const std::string& text, float p_n, float p_n2, float kkk) {
  testing::MemoryFileOpener opener;
  opener.add_file("T", text);
  InputFiles files(opener);
  files.open_input_file(1, "T", 128);
  WhistModel model;
  model.p_n = Single::exactly(p_n);
  model.p_n2 = Single::exactly(p_n2);
  model.kkk = Single::exactly(kkk);
  Arith arith;
  model.compute_q(arith, Place::compute_q);
  // Returns the first row that divides by zero, or 0 when all four pass; the rows after a failing
  // one are not read.
  for (int row = 1; row <= 4; ++row) {
    read_table_row(files, 1, row, model, arith);
    model.set_row_switches(row, arith);
    try {
      model.evaluate_row(row, arith);
    } catch (const RuntimeError& e) {
      // An error of another kind fails the test here, yet its row is still returned.
      EXPECT_EQ(e.number(), error::division_by_zero);
      return row;
    }
  }
  return 0;
}

TEST(TableCheck, DivisorsThatAreZeroWhateverTheAnswersAre) {
  using Whist = WhistModel::Whist;
  using Of = ZeroDivisor::Of;
  // Each changed row is meant to meet one condition only. In the first, t4 becomes 1 to equal t2,
  // and t7 is moved from 1 to 2 so that t4 = t7 does not hold as well. The sums case uses 2.25 +
  // 1.5 = 3.75, which binary floating point holds exactly, so the comparison does not hang on
  // rounding.
  const struct {
    const char* what;
    std::string text;
    std::vector<ZeroDivisor> expected;
  } cases[] = {
      {"none", table(), {}},
      {"t4 = t2", table(2, {{4, "1"}, {7, "2"}}), {{2, Whist::responsible, Of::p_check, "t4 = t2"}}},
      {"t4 = t7", table(3, {{7, "0"}}),
       {{3, Whist::half_responsible, Of::p_check, "t4 = t7"}}},
      {"t7 = t5 + t4 in row 4", table(4, {{7, "4"}}),
       {{4, Whist::half_responsible, Of::k_whist, "t7 = t5 + t4"}}},
      {"t2 = t10 = t5 + t4 in row 1", table(1, {{2, "4"}, {10, "4"}}),
       {{1, Whist::responsible, Of::k_whist, "t2 = t10 = t5 + t4"}}},
      {"t7 = t11 = t5 + t4 in row 3, as sums", table(3, {{4, "1.5"}, {5, "2.25"}, {7, "3.75"},
                                                         {11, "3.75"}}),
       {{3, Whist::half_responsible, Of::k_whist, "t7 = t11 = t5 + t4"}}},
      // Only when p(n+2) is 0 (q 0): it depends on the answers.
      {"t2 = t5 + t4 in row 1 alone", table(1, {{2, "4"}}), {}},
      {"t10 = t5 + t4 in row 2 alone", table(2, {{10, "4"}}), {}},
  };
  const float answers[][3] = {{0.3F, 0.2F, 0.2105F}, {0.25F, 0.25F, 0.5F}, {0.1F, 0, 0.1885F},
                              {0.4F, 0.7F, 0.9F},     {0.33F, 0.123F, 0.77F}, {0.5F, -0.3F, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TableFileCheck check = check_table_file("3S4.DAT", c.text);
    ASSERT_EQ(check.zero_divisors.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(check.zero_divisors[i].row, c.expected[i].row);
      EXPECT_EQ(check.zero_divisors[i].whist, c.expected[i].whist);
      EXPECT_EQ(check.zero_divisors[i].of, c.expected[i].of);
      EXPECT_EQ(check.zero_divisors[i].condition, c.expected[i].condition);
    }
    // A divisor that is zero only for certain answers is not a fault of the file.
    EXPECT_EQ(check.has_fault(), !c.expected.empty());

    bool some_run_passes = false;
    for (const auto& a : answers) {
      const int row = failing_row(c.text, a[0], a[1], a[2]);
      if (!c.expected.empty()) {
        // No case expects more than one finding, so the first names the row where each run must
        // stop.
        EXPECT_EQ(row, c.expected[0].row) << a[0] << " " << a[1] << " " << a[2];
      }
      some_run_passes = some_run_passes || row == 0;
    }
    EXPECT_EQ(some_run_passes, c.expected.empty());
  }
}

TEST(TableCheck, TheFolderAndItsStatus) {
  // Good files hold a full table, broken ones end after three numbers, and unreadable ones fail to
  // open; a name in no list is missing from the folder.
  const auto folder = [](std::vector<std::string> good, std::vector<std::string> broken,
                         std::vector<std::string> unreadable = {}) {
    testing::MemoryFileOpener opener;
    for (const std::string& name : good) opener.add_file(name, table());
    for (const std::string& name : broken) opener.add_file(name, "1 2 3");
    for (const std::string& name : unreadable)
      opener.fail_open(name, error::path_file_access_error);
    return check_table_folder(opener);
  };
  // The order the report must keep: by system, four players before three. Index 3 gives system 3 /
  // 2 + 1 = 2 and, being odd, three players: 3R3.DAT.
  const std::vector<std::string> all = {"3S4.DAT", "3S3.DAT", "3R4.DAT",
                                        "3R3.DAT", "3SN4.DAT", "3SN3.DAT"};
  // Status 0 takes at least one system with both files and no fault in any file present. A lone
  // good file of another system does no harm, but a broken or unreadable one gives 1 even beside a
  // ready system, which itself stays ready.
  const struct {
    const char* what;
    TablesCheck check;
    int status;
    std::vector<bool> ready;
  } cases[] = {
      {"all six", folder(all, {}), 0, {true, true, true}},
      {"one system", folder({"3R4.DAT", "3R3.DAT"}, {}), 0, {false, true, false}},
      {"one system, one file of another", folder({"3R4.DAT", "3R3.DAT", "3S4.DAT"}, {}), 0,
       {false, true, false}},
      {"nothing", folder({}, {}), 1, {false, false, false}},
      {"one file of each", folder({"3S4.DAT", "3R3.DAT", "3SN4.DAT"}, {}), 1,
       {false, false, false}},
      {"a broken file beside a ready system", folder({"3R4.DAT", "3R3.DAT"}, {"3SN3.DAT"}), 1,
       {false, true, false}},
      {"an unreadable file", folder({"3R4.DAT", "3R3.DAT", "3SN4.DAT"}, {}, {"3SN3.DAT"}), 1,
       {false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.check.files.size(), 6U);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(c.check.files[i].name, all[i]);
      EXPECT_EQ(c.check.files[i].system_no, static_cast<int>(i / 2) + 1);
      EXPECT_EQ(c.check.files[i].players, i % 2 == 0 ? 4 : 3);
    }
    EXPECT_EQ(c.check.status(), c.status);
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(c.check.system_ready(s), c.ready[static_cast<std::size_t>(s - 1)]) << s;
    }
  }
  // Picks the unreadable-file case by its position, so a case inserted before it must change this
  // index. There 3SN3.DAT exists but does not open, while 3S4.DAT is missing, and the two must be
  // told apart by both found and open_error.
  const TablesCheck unreadable = cases[6].check;
  EXPECT_EQ(unreadable.files[5].found, TableFileCheck::Found::unreadable);
  EXPECT_EQ(unreadable.files[5].open_error, error::path_file_access_error);
  EXPECT_EQ(unreadable.files[0].found, TableFileCheck::Found::no);
  EXPECT_EQ(unreadable.files[0].open_error, error::file_not_found);
}

}  // namespace
}  // namespace vist
