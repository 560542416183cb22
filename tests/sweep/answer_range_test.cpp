/*
 * Checks how an answer given as from:to:step, or as one number, is parsed and which texts its
 * points are typed as. The helpers parse a range and collect its points through count and
 * point_text, and the tests compare those texts character by character. Refused inputs are checked
 * by a part of the message that parse leaves in its problem argument.
 */
#include "sweep/answer_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/number_parse.h"

namespace vist {
namespace {

// point_text fills the buffer and returns the length, so the string is built from both and needs
// no terminator.
std::string text_of(const AnswerRange& r, std::uint64_t i) {
  char text[max_point_text];
  return std::string(text, r.point_text(i, text));
}

std::vector<std::string> all_texts(const AnswerRange& r) {
  std::vector<std::string> texts;
  for (std::uint64_t i = 0; i < r.count(); ++i) texts.push_back(text_of(r, i));
  return texts;
}

// For texts that must parse, with ranges allowed. A failure is recorded with the parser's words,
// and the default range returned then spares the caller from reading an empty optional.
AnswerRange range(const std::string& text) {
  std::string problem;
  const auto r = AnswerRange::parse(text, true, problem);
  EXPECT_TRUE(r.has_value()) << text << ": " << problem;
  return r.value_or(AnswerRange());
}

// The points as a user would type them, counted exactly in decimal.
TEST(AnswerRange, PointsAreExactDecimals) {
  const struct {
    const char* text;
    std::vector<std::string> points;
  } cases[] = {
      {"0:0.2:0.05", {"0", "0.05", "0.1", "0.15", "0.2"}},  // 0.15, never 0.15000000000000002
      {"0:1:0.3", {"0", "0.3", "0.6", "0.9"}},              // `to` not reached: the last before it
      {"0.5:0.1:-0.2", {"0.5", "0.3", "0.1"}},              // downwards
      {"-0.1:0.1:0.1", {"-0.1", "0", "0.1"}},
      {"0.25:0.25:1", {"0.25"}},                            // one point
      {"1.50:2:0.250", {"1.5", "1.75", "2"}},               // written plainly, without trailing zeros
      {"+1:3:1", {"1", "2", "3"}},
      {"1E2:3E2:1E2", {"100", "200", "300"}},
      {"0:3E-20:1E-20", {"0", "1E-20", "2E-20", "3E-20"}},  // too many digits plainly: an exponent
      {"0.000001:0.000003:0.000001", {"0.000001", "0.000002", "0.000003"}},
      {"1D1:3d1:1e1", {"10", "20", "30"}},
      // 18 digits: 0.3 is passed by the third step's last digit.
      {"0:0.3:0.10000000000000001", {"0", "0.10000000000000001", "0.20000000000000002"}},
  };
  // The count is the whole steps that fit, plus one: 0:1:0.3 has three steps and four points. In
  // the last case a third step would reach 0.30000000000000003, past 0.3, so only three points
  // remain.
  for (const auto& c : cases) {
    const AnswerRange r = range(c.text);
    ASSERT_TRUE(r.is_range()) << c.text;
    EXPECT_EQ(r.count(), c.points.size()) << c.text;
    EXPECT_EQ(all_texts(r), c.points) << c.text;
    for (const std::string& point : all_texts(r)) {
      // The dialogue's own reading takes every point whole.
      EXPECT_EQ(parse_number(point).used, point.size()) << point;
    }
  }
}

// 0.999999 / 0.000001 is 999999 steps, hence a million points. Only a few are turned into text,
// and the range of a hundred million is only counted.
TEST(AnswerRange, ManyPointsAndTheirEnds) {
  const AnswerRange r = range("0:0.999999:0.000001");
  EXPECT_EQ(r.count(), 1'000'000U);
  EXPECT_EQ(text_of(r, 1), "0.000001");
  EXPECT_EQ(text_of(r, 150'000), "0.15");
  EXPECT_EQ(text_of(r, 999'999), "0.999999");
  EXPECT_EQ(range("1:100000000:1").count(), 100'000'000U);
}

// A number is typed as it was given, whatever its form.
TEST(AnswerRange, ANumberIsTypedAsGiven) {
  // Unlike the points of a range, which lose trailing zeros, "0.30" keeps its zero here, and the
  // &H, &o and &B forms stay as written.
  for (const char* text : {"0.30", "-.5", "&H1F", "&o17", "&B101", "1e-3", "7", "0000.5"}) {
    std::string problem;
    const auto r = AnswerRange::parse(text, true, problem);
    ASSERT_TRUE(r.has_value()) << text << ": " << problem;
    EXPECT_FALSE(r->is_range());
    EXPECT_EQ(r->count(), 1U);
    EXPECT_EQ(text_of(*r, 0), text);
  }
}

TEST(AnswerRange, RefusesWhatTheDialogueWouldNotReadOrThatNeverEnds) {
  const struct {
    const char* text;
    const char* problem;  // a part of the words
  } cases[] = {
      {"abc", "not a number"},
      {"0.5x", "not a number"},
      {"-", "not a number"},
      {"", "not a number"},
      {"1e", "no digits after the exponent"},
      {"1e400", "out of the range"},
      {"0.0000000000000000001", "more than 18 digits"},
      {"&H10000", "not a number"},
      {"&", "not a number"},
      {"0:1:0", "step of 0"},
      {"0:1:-0.1", "wrong sign"},
      {"1:0:0.1", "wrong sign"},
      {"0:1", "not a range"},
      {"0:1:0.1:2", "not a range"},
      {"&H0:&H10:1", "decimal numbers"},
      {"0:1:", "not a number"},
      {"1:1.000000000000000001:0.000000000000000001", "more than 18 digits"},
      {"1E300:2E300:1E300", "beyond the numbers"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(AnswerRange::parse(c.text, true, problem).has_value()) << c.text;
    // Only a part of the message is looked for, so the rest of its wording may change without
    // breaking the test.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
  // The same kind of text parses when the second argument is true; false admits one number only.
  std::string problem;
  EXPECT_FALSE(AnswerRange::parse("1:2:1", false, problem).has_value());
  EXPECT_NE(problem.find("one number"), std::string::npos) << problem;
}

}  // namespace
}  // namespace vist
