// The report screen: the six drawing steps the driver calls while the
// passes run. Each moves the cursor to a fixed place and writes over what
// stood there; nothing is erased or redrawn as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/keys.h"
#include "console/screen.h"
#include "model/whist.h"
#include "support/format.h"

namespace vist {

// What a drawing step reads of the driver's state for the current row.
struct ReportRow {
  int row = 1;           // 1 to 4, contract 6 + row
  int col_base = 6;      // 6 in the four-player pass, 40 in the three-player pass
  int contract_row = 1;  // the row of the entered contract
  std::int16_t value_colour = colour::yellow;
  std::int16_t label_colour = colour::light_green;
};

// Texts and figures go out through here: a pending user break is acted
// upon before each one is written.
class ScreenWriter {
 public:
  ScreenWriter(Screen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}
  Screen& screen() { return screen_; }
  // A text in code page 866.
  void text(std::string_view cp866);

 private:
  Screen& screen_;
  KeySource& keys_;
};

// The figures the report shows, each in a field of its own picture.
enum class ReportFigure { p_check, mo_n1, k_whist, p_n2_prime, mo_n };

// `value` in the field of `figure`, exactly as the report shows it there:
// right-aligned in the field's width, or "%" and its digits when it does
// not fit (" 0.3000", "  .2500", "%123.4567"). The same for a figure the
// screen shows only for the entered contract.
std::string shown_in_field(ReportFigure figure, Single value);

// The same for many figures: each field's picture taken apart once.
class ShownFields {
 public:
  ShownFields();
  PictureItem shown(ReportFigure figure, Single value);

 private:
  std::array<PictureFormatter, 5> fields_;  // by ReportFigure
};

class Report {
 public:
  explicit Report(ScreenWriter& out);

  void draw_headings();
  void draw_value_lines(const ReportRow& r, const WhistModel& m);
  void draw_row_labels(const ReportRow& r);
  void draw_half_heading();
  void draw_contract_lines(const ReportRow& r, const WhistModel& m);
  void draw_contract_headings(const ReportRow& r);

 private:
  void picture_line(std::string_view picture, std::initializer_list<Single> figures);

  ScreenWriter& out_;
  PictureFormatter picture_;
  // The fixed texts, turned into code page 866 once per run.
  const std::string header_;
  const std::string rule_;
  const std::string responsible_heading_;
  const std::string half_heading_;
  const std::string contract_heading_;
};

}  // namespace vist
