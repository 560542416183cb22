/*
 * Checks the one-line text made from a run's outcome: number, meaning, file if there is one, and
 * place, or nothing when the run ended without an error.
 */
#include "platform/explanation.h"

#include <gtest/gtest.h>

namespace vist {
namespace {

TEST(ExplainOutcome, NamesTheMeaningAndTheFile) {
  const struct {
    RunOutcome outcome;
    const char* text;
  } cases[] = {
      {{RunEnd::runtime_error, 53, 90, "3S4.DAT"}, "error 53 (file not found: 3S4.DAT) at pgm-ctr: 90"},
      {{RunEnd::runtime_error, 11, 120, ""}, "error 11 (division by zero) at pgm-ctr: 120"},
      {{RunEnd::runtime_error, 6, 130, "3R3.DAT"}, "error 6 (overflow: 3R3.DAT) at pgm-ctr: 130"},
      {{RunEnd::normal, 0, 0, ""}, ""},
      {{RunEnd::user_break, 0, 0, ""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(explain_outcome(c.outcome), c.text);
}

TEST(ExplainOutcome, EveryNumberTheProgramRaisesHasAMeaning) {
  for (int number : {5, 6, 7, 11, 14, 27, 51, 53, 54, 55, 57, 62, 64, 67, 70, 71, 72, 74, 75, 76})
    EXPECT_NE(error_meaning(number), "") << number;
  // A number without a meaning gives empty text, which is what the loop above tests against.
  EXPECT_EQ(error_meaning(1), "");
}

}  // namespace
}  // namespace vist
