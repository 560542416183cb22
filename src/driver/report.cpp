/*
 * Puts the report's texts and figures at fixed places on the screen, and formats single figures
 * the same way for callers without one. The picture strings are shared by both uses, so a change
 * to a picture alters the drawn lines and the separate fields together. Report sends its texts and
 * figures through ScreenWriter, which looks for a user break before each write. Positions come
 * from the row and the column base in ReportRow, which is how one set of steps serves both passes.
 */
#include "driver/report.h"

#include <cstddef>
#include <utility>

#include "console/cp866.h"

namespace vist {

namespace {

constexpr std::string_view header =
    "  n+1     4 ИГРОКА      MO(n+1)     n+1     3 ИГРОКА      MO(n+1)";
constexpr std::string_view rule =
    "------------------------------------------------------------------";
constexpr std::string_view responsible_heading = " О Т В Е Т С Т В Е Н Н Ы Й      В И С Т";
constexpr std::string_view half_heading =
    "П О Л У О Т В Е Т С Т В Е Н Н Ы Й      В И С Т";
constexpr std::string_view contract_heading = "   Kвист     p'(n+2)   MO(n)";
constexpr std::string_view value_picture = " ##.####        ##.## ";
constexpr std::string_view contract_picture = "  ##.####   ##.####    ##.##";

// The `index`-th field of a picture: a run of "#" and ".".
std::string_view picture_field(std::string_view picture, int index) {
  // Walks the runs from the left, counting them until `index` is reached. For field 1 of
  // contract_picture, the first run covers offsets 2 to 8, the blanks are skipped, and offsets 12
  // to 18 come back as "##.####".
  const auto is_field = [](char c) { return c == '#' || c == '.'; };
  std::size_t start = 0;
  for (int field = 0;; ++field) {
    while (start < picture.size() && !is_field(picture[start])) ++start;
    std::size_t end = start;
    while (end < picture.size() && is_field(picture[end])) ++end;
    // Reaching the end of the picture also stops the scan, so an index that is too large gives the
    // last run, or an empty view when blanks follow that run.
    if (field == index || end == picture.size()) return picture.substr(start, end - start);
    start = end;
  }
}

std::int16_t screen_row(int row, int offset) { return static_cast<std::int16_t>(row + offset); }
std::int16_t screen_col(int col) { return static_cast<std::int16_t>(col); }
}  // namespace

namespace {
// The picture and the field of each figure's place on the report.
std::pair<std::string_view, int> field_of(ReportFigure figure) {
  switch (figure) {
    case ReportFigure::p_check: return {value_picture, 0};
    case ReportFigure::mo_n1: return {value_picture, 1};
    case ReportFigure::k_whist: return {contract_picture, 0};
    case ReportFigure::p_n2_prime: return {contract_picture, 1};
    case ReportFigure::mo_n: return {contract_picture, 2};
  }
  // Reached only by a value outside the enumerators; every named figure has returned above.
  return {value_picture, 0};
}
}  // namespace

// Takes the picture apart on each call, which suits a single figure; ShownFields keeps the
// formatters for many.
std::string shown_in_field(ReportFigure figure, Single value) {
  const auto [picture, index] = field_of(figure);
  PictureFormatter field;
  field.set_picture(picture_field(picture, index));
  return field.format_picture_item(value);
}

// The enumerator's value is the index into fields_, so a new figure needs a case in field_of, a
// place in this list and a larger array.
ShownFields::ShownFields() {
  for (const ReportFigure figure : {ReportFigure::p_check, ReportFigure::mo_n1, ReportFigure::k_whist,
                                    ReportFigure::p_n2_prime, ReportFigure::mo_n}) {
    const auto [picture, index] = field_of(figure);
    fields_[static_cast<std::size_t>(figure)].set_picture(picture_field(picture, index));
  }
}

// A picture of one field starts over with every item.
PictureItem ShownFields::shown(ReportFigure figure, Single value) {
  return fields_[static_cast<std::size_t>(figure)].format_picture_item(value);
}

void ScreenWriter::text(std::string_view cp866) {
  check_break(keys_);
  screen_.write_text(cp866);
}

Report::Report(ScreenWriter& out)
    : out_(out),
      header_(cp866::from_utf8(header)),
      rule_(cp866::from_utf8(rule)),
      responsible_heading_(cp866::from_utf8(responsible_heading)),
      half_heading_(cp866::from_utf8(half_heading)),
      contract_heading_(cp866::from_utf8(contract_heading)) {}

// One picture spans the whole line, and each figure in turn fills its next field, so the figures
// must come in the picture's order. A break is looked for before each figure and may leave the
// line half drawn.
void Report::picture_line(std::string_view picture, std::initializer_list<Single> figures) {
  picture_.set_picture(picture);
  for (Single figure : figures) out_.text(picture_.format_picture_item(figure));
  out_.screen().end_line();
}

void Report::draw_headings() {
  Screen& s = out_.screen();
  s.set_colour(colour::light_green, colour::background);
  s.move_cursor(4, 1);
  out_.text(header_);
  s.end_line();
  s.set_colour(colour::light_green, colour::background);
  s.move_cursor(5, 3);
  out_.text(rule_);
  s.end_line();
  s.set_colour(colour::light_green, colour::background);
  s.move_cursor(6, 15);
  out_.text(responsible_heading_);
  s.end_line();
}

void Report::draw_value_lines(const ReportRow& r, const WhistModel& m) {
  Screen& s = out_.screen();
  s.set_colour(r.value_colour, colour::background);
  // Row 1 goes to screen row 8 for the responsible variant and row 15 for the half-responsible
  // one, at column 10 in the four-player pass (6 + 4) and 44 in the three-player pass (40 + 4).
  s.move_cursor(screen_row(r.row, 7), screen_col(r.col_base + 4));
  picture_line(value_picture, {m.p_check_resp[r.row], m.mo_n1_resp[r.row]});
  s.move_cursor(screen_row(r.row, 14), screen_col(r.col_base + 4));
  picture_line(value_picture, {m.p_check_half[r.row], m.mo_n1_half[r.row]});
}

void Report::draw_row_labels(const ReportRow& r) {
  Screen& s = out_.screen();
  // Table rows 1 to 4 stand for contracts 7 to 10.
  const std::string label = format_number_plain(6 + r.row);
  s.set_colour(r.label_colour, colour::background);
  for (int offset : {7, 14}) {
    s.move_cursor(screen_row(r.row, offset), screen_col(r.col_base - 3));
    out_.text(label);
    s.end_line();
  }
}

void Report::draw_half_heading() {
  Screen& s = out_.screen();
  s.set_colour(colour::light_green, colour::background);
  // Row 13 lies between the two blocks of value lines, which take rows 8 to 11 and 15 to 18.
  s.move_cursor(13, 14);
  out_.text(half_heading_);
  s.end_line();
}

void Report::draw_contract_lines(const ReportRow& r, const WhistModel& m) {
  Screen& s = out_.screen();
  // The figures come from the entered contract's row, not from r.row, so that row must be worked
  // out before this step is called.
  const int c = r.contract_row;
  s.set_colour(colour::light_cyan, colour::background);
  s.move_cursor(22, screen_col(r.col_base - 3));
  picture_line(contract_picture, {m.k_whist_resp[c], m.p_n2_prime_resp[c], m.mo_n_resp[c]});
  s.move_cursor(23, screen_col(r.col_base - 3));
  picture_line(contract_picture, {m.k_whist_half[c], m.p_n2_prime_half[c], m.mo_n_half[c]});
}

void Report::draw_contract_headings(const ReportRow& r) {
  Screen& s = out_.screen();
  s.set_colour(colour::light_green, colour::background);
  // The heading moves with the pass, to column 3 or 37, while the rule below starts at column 3 in
  // both and runs under the two halves.
  s.move_cursor(20, screen_col(r.col_base - 3));
  out_.text(contract_heading_);
  s.end_line();
  // The rule keeps the heading's colours.
  s.move_cursor(21, 3);
  out_.text(rule_);
  s.end_line();
}

}  // namespace vist
