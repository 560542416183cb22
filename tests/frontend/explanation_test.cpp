/*
 * Checks the wording that a finished run is explained with. A helper packs the result of a run
 * into a RunOutcome, and the tests hand that to explain_outcome or missing_tables_hint and compare
 * the text that comes back. The one-line explanation is compared whole, while the longer hint is
 * searched for the fragments that matter. The meanings of bare error numbers are tested without an
 * outcome.
 */
#include "frontend/explanation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vist {
namespace {

// The defaults let a run that did not fail be written with its ending alone, and an error without
// a file with just its number and place.
RunOutcome ended(RunEnd how, int number = 0, int place = 0, std::string file = "",
                 std::string path = "") {
  RunOutcome outcome;
  outcome.how = how;
  outcome.error_number = number;
  outcome.error_place = place;
  outcome.error_file = std::move(file);
  outcome.error_path = std::move(path);
  return outcome;
}

// When an outcome has both a file and a path, the path is shown in place of the file; with
// neither, the colon goes too, as in "(division by zero)". Endings that are not errors give an
// empty text.
TEST(ExplainOutcome, NamesTheMeaningAndTheFile) {
  const struct {
    RunOutcome outcome;
    const char* text;
  } cases[] = {
      {ended(RunEnd::runtime_error, 53, 90, "3S4.DAT"), "error 53 (file not found: 3S4.DAT) at pgm-ctr: 90"},
      {ended(RunEnd::runtime_error, 11, 120), "error 11 (division by zero) at pgm-ctr: 120"},
      {ended(RunEnd::runtime_error, 6, 130, "3R3.DAT"), "error 6 (overflow: 3R3.DAT) at pgm-ctr: 130"},
      // Where the opener looked, when it knows: the folder of the tables,
      // or the letter case the file was found in.
      {ended(RunEnd::runtime_error, 76, 90, "3S4.DAT", "/no/such/tables/3S4.DAT"),
       "error 76 (path not found: /no/such/tables/3S4.DAT) at pgm-ctr: 90"},
      {ended(RunEnd::runtime_error, 62, 130, "3R3.DAT", "old/3r3.dat"),
       "error 62 (input past end of file: old/3r3.dat) at pgm-ctr: 130"},
      // A folder's name cannot drive the terminal the words are shown on.
      {ended(RunEnd::runtime_error, 53, 90, "3S4.DAT", "t\x1b[31mRED\x1b]0;x\x07/3S4.DAT"),
       "error 53 (file not found: t\\x1b[31mRED\\x1b]0;x\\x07/3S4.DAT) at pgm-ctr: 90"},
      {ended(RunEnd::runtime_error, 76, 90, "3S4.DAT", "/caf\xe9\n/3S4.DAT"),
       "error 76 (path not found: /caf\\xe9\\x0a/3S4.DAT) at pgm-ctr: 90"},
      {ended(RunEnd::normal), ""},
      {ended(RunEnd::user_break), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(explain_outcome(c.outcome), c.text);
}

// Only error 53 earns the hint. Error 62 below names the same file and still gives nothing, so a
// file name alone is not enough, and neither is a known demo folder.
TEST(ExplainOutcome, ATableFileNotFoundInTheCurrentFolderSaysHowToNameAnother) {
  const RunOutcome not_found = ended(RunEnd::runtime_error, 53, 90, "3S4.DAT", "/home/me/3S4.DAT");
  // An empty second argument means that no demo folder is known, so the word "demo" must not
  // appear.
  const std::string hint = missing_tables_hint(not_found, "");
  EXPECT_NE(hint.find("--tables DIR"), std::string::npos) << hint;
  EXPECT_NE(hint.find("VIST_TABLES=DIR"), std::string::npos) << hint;
  EXPECT_EQ(hint.find("demo"), std::string::npos) << hint;
  EXPECT_TRUE(hint.starts_with("vist: ") && hint.ends_with("\n")) << hint;
  // The first hint serves as the prefix here: a known folder may only append its own line and must
  // leave the earlier text unchanged.
  EXPECT_EQ(missing_tables_hint(not_found, "/usr/share/doc/vist/examples"),
            hint + "vist: demo tables are installed in /usr/share/doc/vist/examples\n");
  for (const RunOutcome& other : {ended(RunEnd::runtime_error, 76, 90, "3S4.DAT"),
                                  ended(RunEnd::runtime_error, 62, 130, "3S4.DAT"),
                                  ended(RunEnd::user_break), ended(RunEnd::normal)})
    EXPECT_EQ(missing_tables_hint(other, "/usr/share/doc/vist/examples"), "");
}

// The system is passed as an argument, so the Windows wording can be checked on another platform
// too.
TEST(ExplainOutcome, OnWindowsTheHintSpeaksOfItsShellAndTheFolderOfVistExe) {
  const RunOutcome not_found = ended(RunEnd::runtime_error, 53, 90, "3S4.DAT", "C:\\x\\3S4.DAT");
  const std::string hint = missing_tables_hint(not_found, "", Os::windows);
  EXPECT_NE(hint.find("--tables FOLDER"), std::string::npos) << hint;
  EXPECT_NE(hint.find("setx VIST_TABLES FOLDER"), std::string::npos) << hint;
  EXPECT_EQ(hint.find("export"), std::string::npos) << hint;
  EXPECT_EQ(missing_tables_hint(not_found, "C:\\vist", Os::windows),
            hint + "vist: the demo tables are beside vist.exe, in C:\\vist\n");
}

TEST(ExplainOutcome, EveryNumberTheProgramRaisesHasAMeaning) {
  // The number is streamed into the message because a failure inside the loop would not otherwise
  // tell which one lacks a meaning.
  for (int number : {5, 6, 7, 11, 14, 27, 51, 53, 54, 55, 57, 62, 64, 67, 70, 71, 72, 74, 75, 76})
    EXPECT_NE(error_meaning(number), "") << number;
  // A number outside the list yields an empty text, not a made-up meaning.
  EXPECT_EQ(error_meaning(1), "");
}

}  // namespace
}  // namespace vist
