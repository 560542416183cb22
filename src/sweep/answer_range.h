// One answer of a sweep: a number typed at every point, or a range
// from:to:step whose points are counted exactly in decimal. A point's text
// is what a user would type for it, so that the dialogue's own reading of
// the line gives the point its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vist {

// The longest text of a range's point: a sign, 18 digits, a point, and an
// exponent of "E-" and three digits.
inline constexpr std::size_t max_point_text = 25;

class AnswerRange {
 public:
  AnswerRange() = default;

  // A number as a user types it in the dialogue ("0.3", "-1.5E-2", "&H1F"),
  // or from:to:step of decimal numbers ("0:0.6:0.01"): the points from +
  // i x step for i = 0, 1, ... while they do not pass `to`. Nothing, and
  // `problem` says why, when the text is neither, the step is 0 or leads
  // away from `to`, or a point would need more than the 18 digits the
  // dialogue reads. `range_allowed` false takes a number only.
  static std::optional<AnswerRange> parse(std::string_view text, bool range_allowed,
                                          std::string& problem);

  bool is_range() const { return is_range_; }
  // 1 for a number.
  std::uint64_t count() const { return count_; }
  // The text as given: a number's, or the range's.
  const std::string& text() const { return text_; }
  // The range's three parts as given.
  const std::string& from_text() const { return from_; }
  const std::string& to_text() const { return to_; }
  const std::string& step_text() const { return step_; }

  // The text of point `i` (below count()) at `out`, which has room for
  // max_point_text characters, or a number's text whatever its length when
  // `out` has room for it; returns the end. The range's points are written
  // as plain decimals ("0.15", "-3", "0.000001"), or with an exponent
  // ("1.5E-30") where a plain one would take more than 18 digits.
  char* point_text(std::uint64_t i, char* out) const;
  // Point `i` in double precision, near enough to place it on a plot.
  double point_value(std::uint64_t i) const;
  // The most characters a point's text takes.
  std::size_t longest_text() const { return is_range_ ? max_point_text : text_.size(); }

 private:
  bool is_range_ = false;
  std::string text_, from_, to_, step_;
  // The points are (first_ + i x step_units_) x 10^scale_.
  std::int64_t first_ = 0;
  std::int64_t step_units_ = 0;
  int scale_ = 0;
  std::uint64_t count_ = 1;
};

// units x 10^scale as a range's point is typed (see point_text), at `out`
// with room for max_point_text characters; returns the end. |units| must be
// below 10^18.
char* write_decimal_text(std::int64_t units, int scale, char* out);

// Whether `text` is, whole, a number the dialogue reads: decimal (an
// optional sign, digits with an optional point, at most 18 of them, an
// optional exponent after E or D) or "&" radix. `problem` says why not.
bool is_typed_number(std::string_view text, std::string& problem);

}  // namespace vist
