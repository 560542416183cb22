/*
 * Draws a sweep as one SVG document: panels of lines when one answer varies, a grid of heat maps
 * when two do. A point's result is packed by Plot::point into the raw bytes of a PlotPoint;
 * Plot::take unpacks these, numbers them by counting and hands them to take_point, which reduces
 * them to buckets (LinePlot) or cells (HeatMap). The document is written only in end, since axes
 * and colours depend on the values of the whole sweep. So the points must arrive in index order,
 * and before end is called.
 */
#include "sweep/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/line_input.h"
#include "driver/evaluation.h"
#include "frontend/terminal_safe.h"
#include "support/errors.h"
#include "sweep/csv.h"

namespace vist {

namespace {

// A point as a plot keeps it: for each of the sixteen rows of the two passes
// (four players, then three; responsible, then half-responsible; contracts
// 7 to 10) whether the run reached it, its Kвист and its MO(n).
constexpr std::size_t series_count = 16;
// Travels as raw bytes from Plot::point to Plot::take, so it may hold only plain numbers and
// arrays of them, no pointers or strings.
struct PlotPoint {
  std::uint8_t error = 0;  // the run ended in a run-time error
  std::int16_t error_number = 0;
  std::array<std::uint8_t, series_count> reached{};
  std::array<float, series_count> k_whist{};
  std::array<float, series_count> mo_n{};
};

// The one place that fixes the order of the sixteen series: pass 1, half 0, row 2 gives 8 + 0 + 2
// = 10, which is three players, responsible, contract 9. Writing and drawing both go through it,
// so they agree.
std::size_t series_of(std::size_t pass, std::size_t half, std::size_t row) { return pass * 8 + half * 4 + row; }

constexpr std::array<std::string_view, 3> answer_labels = {"p(n)", "p(n+2)", "KKK"};
constexpr std::array<std::string_view, 4> contract_colours = {"#1f5fa8", "#c8312b", "#2a8a3a", "#7b4ea3"};
constexpr std::array<std::string_view, 4> contract_dashes = {"", "7 3", "1.5 3", "9 3 2 3"};
// The starting value when searching for a lowest and a highest: a low still above its high
// afterwards means that no value was found.
constexpr double infinity = std::numeric_limits<double>::infinity();

// --- Text -----------------------------------------------------------------

// Text for XML: markup characters escaped, anything that is not well-formed
// UTF-8 or not allowed in XML (control characters) as U+FFFD.
void put_text(std::string& out, std::string_view text) {
  // Goes on by whole UTF-8 sequences. A length of 0 marks a malformed byte, which is replaced
  // alone, so the loop still moves on by one and picks up the next good sequence.
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence(text.substr(i));
    if (length == 0 || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')) {
      out += "\xEF\xBF\xBD";
      i += length == 0 ? 1 : length;
      continue;
    }
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.append(text.substr(i, length));
    }
    i += length;
  }
}

// A coordinate to a tenth of a pixel, without the locale's say.
void put_number(std::string& out, double value) {
  // Rounds first and works in whole tenths from there: 12.04 becomes 120 and gives "12", -3.14
  // becomes -31 and gives "-3.1". A value such as -0.04 rounds to 0 and so gets no minus sign.
  auto tenths = std::llround(value * 10);
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  out += std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

// An element, attribute by attribute:
//   Tag(out, "rect").number("x", 10).text("class", "frame").end();
class Tag {
 public:
  // The start of the element goes out at once, and attributes follow as they are called. Just one
  // of end, holding, titled or open must come last, or the tag stays unfinished. The name is only
  // viewed, so its text must outlive the Tag.
  Tag(std::string& out, std::string_view name) : out_(out), name_(name) { out_.append("<").append(name); }
  Tag& number(std::string_view name, double value) {
    attribute(name);
    put_number(out_, value);
    out_ += '"';
    return *this;
  }
  // The value is escaped here, so callers pass plain text; escaping it beforehand would do it
  // twice.
  Tag& text(std::string_view name, std::string_view value) {
    attribute(name);
    put_text(out_, value);
    out_ += '"';
    return *this;
  }
  // <name .../>
  void end() { out_ += "/>\n"; }
  // <name ...>text</name>
  void holding(std::string_view text) {
    out_ += '>';
    put_text(out_, text);
    close();
  }
  // <name ...><title>text</title></name>: a tooltip.
  void titled(std::string_view title) {
    out_ += '>';
    Tag(out_, "title").holding(title);
    // Drops the line break that the inner title's close wrote, so that the outer closing tag
    // follows directly.
    out_.pop_back();
    close();
  }
  // <name ...> and its contents to come.
  void open() { out_ += ">\n"; }
  // Not called after open: there the caller writes the closing tag itself once the contents are
  // out.
  void close() { out_.append("</").append(name_).append(">\n"); }

 private:
  // Leaves the quote open for the caller to close after the value. The name goes out unescaped.
  void attribute(std::string_view name) { out_.append(" ").append(name).append(R"(=")"); }
  std::string& out_;
  std::string_view name_;
};

// --- Axes -----------------------------------------------------------------

struct Axis {
  // at divides by high - low, so the two must differ; nice_axis sees to that.
  double low = 0;
  double high = 1;
  std::vector<std::pair<double, std::string>> ticks;
  // `value` onto the pixels `from` (at low) to `to` (at high).
  double at(double value, double from, double to) const {
    // `from` may be greater than `to`, which is how upright axes are drawn, as pixels count
    // downwards: on an axis of 0 to 10, the value 2.5 from 100 to 0 lands at 75.
    return from + (value - low) / (high - low) * (to - from);
  }
};

// About `target` ticks at 1, 2 or 5 times a power of ten, labelled exactly
// in decimal. `widen` moves the ends out to the ticks beyond the values.
Axis nice_axis(double low, double high, int target, bool widen) {
  // A single value has no extent to divide, so it gets some room on both sides: 2 becomes 1.8 to
  // 2.2, and 0 becomes -1 to 1.
  if (!(high > low)) {
    const double spread = low != 0 ? std::fabs(low) * 0.1 : 1.0;
    low -= spread;
    high += spread;
  }
  // The step wanted, split into a power of ten and a fraction from 1 up to 10. For 0.13 to 0.97
  // and a target of 5, raw is 0.168, the exponent -1 and the fraction 1.68, so the mantissa is 2
  // and the step 0.2.
  const double raw = (high - low) / target;
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double fraction = raw / std::pow(10.0, exponent);
  int mantissa = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
  // Ten is carried into the exponent: a raw step of 0.8 has the fraction 8 and ends as 1 times 10
  // to the 0.
  if (mantissa == 10) {
    mantissa = 1;
    ++exponent;
  }
  const double step = mantissa * std::pow(10.0, exponent);
  // A little slack, so that an end on a tick keeps it.
  const double slack = step * 1e-9;
  Axis axis;
  // Ticks are counted in whole steps. Without `widen` they are those inside the ends: 0.13 to 0.97
  // with a step of 0.2 gives 1 to 4, so 0.2 to 0.8, and the ends stay where they are.
  auto first = static_cast<long long>(std::ceil((low - slack) / step));
  auto last = static_cast<long long>(std::floor((high + slack) / step));
  axis.low = low;
  axis.high = high;
  if (widen) {
    // Rounded the other way, outwards: the same 0.13 to 0.97 gives 0 to 5, and the axis runs from
    // 0 to 1. The slack changes sign too, so that an end already on a tick does not gain a step.
    first = static_cast<long long>(std::floor((low + slack) / step));
    last = static_cast<long long>(std::ceil((high - slack) / step));
    axis.low = static_cast<double>(first) * step;
    axis.high = static_cast<double>(last) * step;
  }
  for (long long k = first; k <= last; ++k) {
    char text[max_point_text];
    // The label comes from whole numbers, not from the double beside it: tick 3 at a step of 0.2
    // is 6 at exponent -1, without the rounding error that 3 * 0.2 carries.
    const char* end = write_decimal_text(k * mantissa, exponent, text);
    axis.ticks.emplace_back(static_cast<double>(k) * step, std::string(text, static_cast<std::size_t>(end - text)));
  }
  return axis;
}

// --- The document ---------------------------------------------------------

constexpr double page_width = 1000;
constexpr double margin = 24;

// In pixels, with y growing downwards, so that bottom is greater than top.
struct Box {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  double middle_x() const { return left + width / 2; }
  double middle_y() const { return top + height / 2; }
};

// An empty class or anchor leaves its attribute out altogether.
void put_text_at(std::string& out, double x, double y, std::string_view text, std::string_view type = "",
                 std::string_view anchor = "") {
  Tag tag(out, "text");
  tag.number("x", x).number("y", y);
  if (!type.empty()) tag.text("class", type);
  if (!anchor.empty()) tag.text("text-anchor", anchor);
  tag.holding(text);
}

void put_line(std::string& out, double x1, double y1, double x2, double y2, std::string_view type) {
  Tag(out, "line").number("x1", x1).number("y1", y1).number("x2", x2).number("y2", y2).text("class", type).end();
}

// Takes a Tag already begun and leaves it unfinished, so that callers can put attributes before
// and after the position.
void put_rect(Tag& tag, const Box& box) {
  tag.number("x", box.left).number("y", box.top).number("width", box.width).number("height", box.height);
}

// The frame of a plot area, its ticks and their labels, and the axes' names.
void put_axes(std::string& out, const Box& area, const Axis& x, const Axis& y, std::string_view x_name,
              std::string_view y_name, bool grid) {
  Tag frame(out, "rect");
  frame.text("class", "frame");
  put_rect(frame, area);
  frame.end();
  for (const auto& [value, label] : x.ticks) {
    const double px = x.at(value, area.left, area.right());
    put_line(out, px, area.bottom(), px, area.bottom() + 4, "tick");
    put_text_at(out, px, area.bottom() + 16, label, "", "middle");
  }
  for (const auto& [value, label] : y.ticks) {
    // From bottom to top, so that greater values stand higher on the page.
    const double py = y.at(value, area.bottom(), area.top);
    put_line(out, area.left - 4, py, area.left, py, "tick");
    if (grid) put_line(out, area.left, py, area.right(), py, "grid");
    // The y of a text is its baseline; 4 pixels lower puts the middle of the digits about level
    // with the tick.
    put_text_at(out, area.left - 6, py + 4, label, "", "end");
  }
  put_text_at(out, area.middle_x(), area.bottom() + 32, x_name, "axis-name", "middle");
  const double name_x = area.left - 48;
  // Turns the name about its own anchor point, so that it reads upwards in place; a rotation
  // without a centre would swing it about the page's origin. The centre is rounded to whole
  // pixels.
  const std::string turn =
      "rotate(-90 " + std::to_string(std::lround(name_x)) + " " + std::to_string(std::lround(area.middle_y())) + ")";
  Tag(out, "text")
      .number("x", name_x)
      .number("y", area.middle_y())
      .text("class", "axis-name")
      .text("text-anchor", "middle")
      .text("transform", turn)
      .holding(y_name);
}

void put_error_mark(std::string& out, double x, double y, std::string_view title) {
  Tag mark(out, "path");
  // A cross of 8 by 8 pixels centred on (x, y): from the top left down to the right, then a move
  // up to the top right, and down to the left.
  mark.text("class", "error-mark")
      .text("d", "M" + std::to_string(std::lround(x - 4)) + " " + std::to_string(std::lround(y - 4)) +
                     " l8 8 m0 -8 l-8 8");
  if (title.empty()) mark.end();
  else mark.titled(title);
}

// Copied into the document as it stands, not through put_text, so it must stay free of markup
// characters. The rule for ".line.entered" wins over ".line" for its width because it names two
// classes.
constexpr std::string_view style =
    "text { fill: #111; }\n"
    ".frame { fill: none; stroke: #333; stroke-width: 1; }\n"
    ".tick { stroke: #333; stroke-width: 1; }\n"
    ".grid { stroke: #ddd; stroke-width: 0.6; }\n"
    ".line { fill: none; stroke-width: 1.6; stroke-linecap: round; stroke-linejoin: round; }\n"
    ".line.entered { stroke-width: 2.8; }\n"
    ".error-mark { stroke: #c00; stroke-width: 1.6; fill: none; }\n"
    ".panel-title { font-weight: bold; }\n"
    ".title { font-size: 17px; font-weight: bold; }\n";

// What both kinds of plot share: the points taken in as PlotPoints, the
// head of the document with its title, the fixed answers and the tables.
class Plot : public SweepWriter {
 public:
  // Keeps a reference to the plan, which must therefore outlive the writer; the source is kept as
  // a copy of its own.
  Plot(const SweepPlan& plan, SweepSource source)
      : plan_(plan), source_(std::move(source)), entered_row_(entered_row(plan)) {}

  // Nothing can be drawn yet, so the head of the document waits for end as well.
  void begin(std::string& /*out*/) override {}

  // Appends one record of fixed size to `out` and leaves the writer itself unchanged. The record
  // carries no index; take restores that from the order.
  void point(const PointResult& p, std::string& out) const override {
    PlotPoint plot;
    const RunOutcome& outcome = *p.outcome;
    plot.error = outcome.how == RunEnd::runtime_error ? 1 : 0;
    plot.error_number = static_cast<std::int16_t>(outcome.error_number);
    std::size_t pass = 0;
    // The order of the two passes must be the one series_of expects, as `pass` is only counted
    // along.
    for (const PassRecord* record : {&outcome.record.four_players, &outcome.record.three_players}) {
      // A run that stopped early has fewer rows; the series of the others keep reached at 0 and
      // are later left out rather than drawn as zeros.
      for (std::size_t r = 0; r < record->rows.size(); ++r) {
        for (std::size_t half = 0; half < 2; ++half) {
          const RowFigures& f = half == 0 ? record->rows[r].responsible : record->rows[r].half_responsible;
          const std::size_t s = series_of(pass, half, r);
          plot.reached[s] = 1;
          plot.k_whist[s] = f.k_whist.value();
          plot.mo_n[s] = f.mo_n.value();
        }
      }
      ++pass;
    }
    char bytes[sizeof plot];
    // Copied byte by byte, here and in take, because a text gives no promise of the alignment a
    // PlotPoint needs.
    std::memcpy(bytes, &plot, sizeof plot);
    out.append(bytes, sizeof plot);
  }

  bool collects() const override { return true; }

  void take(std::string_view points) override {
    // Only whole records are read. The count in taken_ goes on from call to call: after a first
    // text of 100 points, the next one starts at index 100.
    for (std::size_t at = 0; at + sizeof(PlotPoint) <= points.size(); at += sizeof(PlotPoint)) {
      PlotPoint plot;
      std::memcpy(&plot, points.data() + at, sizeof plot);
      take_point(plot, taken_++);
    }
  }

 protected:
  // Gets each point once, with indexes rising from 0. It changes the plot's data without a lock,
  // so calls to take must not overlap.
  virtual void take_point(const PlotPoint& plot, std::uint64_t index) = 0;

  // Leaves the svg element open; the end of each kind of plot writes the panels and then the
  // closing tag.
  void write_head(std::string& out, double height, std::string_view what) const {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox has the same measures as the width and height, so that one unit of the drawing
    // is one pixel at its natural size.
    const std::string size = std::to_string(std::lround(page_width)) + " " + std::to_string(std::lround(height));
    Tag(out, "svg")
        .text("xmlns", "http://www.w3.org/2000/svg")
        .text("version", "1.1")
        .number("width", page_width)
        .number("height", height)
        .text("viewBox", "0 0 " + size)
        .text("font-family", "DejaVu Sans, Arial, Helvetica, sans-serif")
        .number("font-size", 13)
        .open();
    const std::string title = title_text(what);
    Tag(out, "title").holding(title);
    out.append("<style>\n").append(style).append("</style>\n");
    Tag(out, "rect").text("width", "100%").text("height", "100%").text("fill", "#fff").end();
    put_text_at(out, margin, 26, title, "title");
    put_text_at(out, margin, 46, fixed_answers_text());
    put_text_at(out, margin, 64, tables_text());
  }

  // "p(n) = 0.15, p(n+2) = 0.3" for the point of that index.
  std::string point_label(std::uint64_t index) const {
    std::string label;
    for (const Answer a : plan_.varied) {
      if (!label.empty()) label += ", ";
      char text[max_point_text];
      const AnswerRange& answer = plan_.answer(a);
      const char* end = answer.point_text(plan_.index_in(a, index), text);
      label.append(answer_labels[static_cast<std::size_t>(a)]).append(" = ");
      label.append(text, static_cast<std::size_t>(end - text));
    }
    return label;
  }

  // error_field takes a whole outcome, so one is filled with just the end and the number that the
  // plot has kept.
  std::string error_label(std::uint64_t index, int number) const {
    RunOutcome outcome;
    outcome.how = RunEnd::runtime_error;
    outcome.error_number = number;
    return point_label(index) + ": error " + error_field(outcome);
  }

  const SweepPlan& plan_;
  const SweepSource source_;
  const int entered_row_;  // the row of the entered contract, 1 to 4

 private:
  // The contract row as the run finds it: 1 for a contract outside 7 to 10.
  static int entered_row(const SweepPlan& plan) {
    // Lets the evaluation itself read the second line, so that the line drawn thicker belongs to
    // the row a run would choose, without a second copy of that rule here.
    RunRecord record;
    Evaluation evaluation(record);
    LineValues second(plan.second_line);
    try {
      evaluation.take_second_answer(second);
    } catch (const RuntimeError&) {
      return 1;  // the plan does not let this happen
    }
    return record.contract_row.value_or(1);
  }

  // For example "vist sweep: Kвист against p(n) and KKK".
  std::string title_text(std::string_view what) const {
    std::string varied;
    for (const Answer a : plan_.varied) {
      if (!varied.empty()) varied += " and ";
      varied += answer_labels[static_cast<std::size_t>(a)];
    }
    return std::string("vist sweep: ") + std::string(what) + " against " + varied;
  }

  // Ranges are listed as well as fixed answers, as in "p(n) 0.1 to 0.9 by 0.1, p(n+2) = 0.3".
  std::string fixed_answers_text() const {
    std::string text;
    for (std::size_t a = 0; a < 3; ++a) {
      const AnswerRange& answer = plan_.answers[a];
      if (!text.empty()) text += ", ";
      text.append(answer_labels[a]).append(" ");
      if (answer.is_range()) {
        text.append(answer.from_text()).append(" to ").append(answer.to_text()).append(" by ").append(answer.step_text());
      } else {
        text.append("= ").append(answer.text());
        // Compares the text, not the number: a KKK of "0.0" would get no such note.
        if (a == 2 && answer.text() == "0") text += " (its default)";
      }
    }
    text += ", system " + plan_.system + " (" + std::string(plan_.pair.system_name) + ")";
    text += ", contract " + plan_.contract;
    text += "; " + std::to_string(plan_.count) + (plan_.count == 1 ? " point" : " points");
    return text;
  }

  std::string tables_text() const {
    std::string text = "tables ";
    text.append(plan_.pair.four_player.name).append(" and ").append(plan_.pair.three_player.name);
    text += source_.tables_folder.empty() ? " in the current folder" : " in " + source_.tables_folder;
    return text;
  }

  // The index of the next point to be taken in, which is also the number taken so far.
  std::uint64_t taken_ = 0;
};

// --- Lines ----------------------------------------------------------------

// One range: eight panels of four lines. A line keeps, for each pixel
// column's worth of points, the lowest and the highest of their figures.
class LinePlot : public Plot {
 public:
  LinePlot(const SweepPlan& plan, SweepSource source) : Plot(plan, std::move(source)) {
    // Two columns of figures per pixel of a panel's width at most.
    const auto most = static_cast<std::uint64_t>(2 * area_width);
    // Both divisions round up. The area is 381 pixels wide, so `most` is 762: 10000 points give 14
    // to a bucket and 715 buckets, the last one holding only 4. The plan must have at least one
    // point, or the second division would be by zero.
    per_bucket_ = (plan.count + most - 1) / most;
    buckets_.resize(static_cast<std::size_t>((plan.count + per_bucket_ - 1) / per_bucket_));
  }

  void end(std::string& out) override {
    const double height = top + 4 * panel_height + 20;
    write_head(out, height, "Kвист and MO(n)");
    put_legend(out, 84);
    const AnswerRange& range = plan_.answer(plan_.varied[0]);
    const double first = range.point_value(0);
    const double last = range.point_value(range.count() - 1);
    // The ends are put in order because a range may run downwards. They are not widened, so the
    // lines fill the whole width of a panel.
    const Axis x_axis = nice_axis(std::min(first, last), std::max(first, last), 6, false);
    for (std::size_t panel_row = 0; panel_row < 4; ++panel_row) {
      for (std::size_t half = 0; half < 2; ++half) {
        const Box panel{margin + static_cast<double>(half) * (panel_width + gap),
                        top + static_cast<double>(panel_row) * panel_height, panel_width, panel_height};
        // The panel rows from the top: Kвист for four players, Kвист for three, MO(n) for four,
        // MO(n) for three. The two kinds of whist stand side by side.
        write_panel(out, panel, panel_row / 2, panel_row % 2, half, x_axis);
      }
    }
    out += "</svg>\n";
  }

 protected:
  void take_point(const PlotPoint& plot, std::uint64_t index) override {
    Bucket& b = buckets_[static_cast<std::size_t>(index / per_bucket_)];
    // One error makes the whole bucket a gap, whatever its other points gave. Only the first
    // error's index and number are kept, for the mark and its tooltip.
    if (plot.error != 0) {
      if (!b.error) {
        b.error = true;
        b.error_index = index;
        b.error_number = plot.error_number;
      }
      return;
    }
    for (std::size_t s = 0; s < series_count; ++s) {
      if (plot.reached[s] == 0) continue;
      b.extent[s].take(plot.k_whist[s]);
      // The second half of the extents, 16 places on, holds MO(n) for the same series.
      b.extent[series_count + s].take(plot.mo_n[s]);
    }
  }

 private:
  static constexpr double gap = 30;
  // Two panels, the gap and both margins fill the page: (1000 - 48 - 30) / 2 = 461 pixels each.
  static constexpr double panel_width = (page_width - 2 * margin - gap) / 2;
  static constexpr double panel_height = 232;
  // The 80 pixels left over are 70 for the labels on the left, where write_panel starts the area,
  // and 10 on the right.
  static constexpr double area_width = panel_width - 80;
  static constexpr double top = 100;

  // The figures of the points of one pixel column, and their order.
  struct Extent {
    float low = 0;
    float high = 0;
    // Whether the lowest value came before the highest, so that the line passes through them in
    // the order they occurred.
    bool low_first = true;
    bool any = false;
    // Whichever extreme moved last is the later one. For 3, 5, 2: 5 becomes the high with
    // low_first true, then 2 becomes the low and makes it false, so the line goes to 5 first and
    // then to 2.
    void take(float v) {
      if (!any) {
        low = high = v;
        any = true;
      } else if (v < low) {
        low = v;
        low_first = false;
      } else if (v > high) {
        high = v;
        low_first = true;
      }
    }
  };
  struct Bucket {
    std::array<Extent, 2 * series_count> extent;  // Kвист, then MO(n)
    bool error = false;
    std::uint64_t error_index = 0;  // the first error point in it
    int error_number = 0;
  };

  // The contracts' line styles, and the error mark when there is one.
  void put_legend(std::string& out, double y) const {
    double x = margin;
    for (std::size_t row = 0; row < 4; ++row) {
      start_line(out, row).text("d", "M" + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + " h30").end();
      const std::string label = "contract " + std::to_string(7 + row) +
                                (static_cast<int>(row) + 1 == entered_row_ ? " (the one entered)" : "");
      put_text_at(out, x + 36, y + 4, label);
      // The width of a text is not known here, so it is estimated at 7.4 pixels a character:
      // "contract 7" has 10, which moves x on by 36 + 74 + 24 = 134.
      x += 36 + 7.4 * static_cast<double>(label.size()) + 24;
    }
    if (std::any_of(buckets_.begin(), buckets_.end(), [](const Bucket& b) { return b.error; })) {
      put_error_mark(out, x + 5, y, "");
      put_text_at(out, x + 16, y + 4, "a point whose run ended in a run-time error (a gap in the lines)");
    }
  }

  // Returns the element unfinished, for the caller to add its path and end it. The legend and the
  // panels both start here, so their lines look alike.
  Tag start_line(std::string& out, std::size_t row) const {
    Tag line(out, "path");
    line.text("class", static_cast<int>(row) + 1 == entered_row_ ? "line entered" : "line")
        .text("data-contract", std::to_string(7 + row))
        .text("stroke", contract_colours[row]);
    if (!contract_dashes[row].empty()) line.text("stroke-dasharray", contract_dashes[row]);
    return line;
  }

  // A bucket is drawn at the value of its first point. The minimum keeps the index inside the
  // range.
  double bucket_value(std::size_t b) const {
    const AnswerRange& range = plan_.answer(plan_.varied[0]);
    return range.point_value(std::min<std::uint64_t>(b * per_bucket_, range.count() - 1));
  }

  void write_panel(std::string& out, const Box& panel, std::size_t figure, std::size_t pass, std::size_t half,
                   const Axis& x_axis) const {
    static constexpr std::array<std::string_view, 2> names = {"Kвист", "MO(n)"};
    static constexpr std::array<std::string_view, 2> keys = {"k_whist", "mo_n"};
    const Box area{panel.left + 70, panel.top + 24, area_width, panel.height - 24 - 50};
    // The values' extent over the four lines.
    double low = infinity;
    double high = -infinity;
    for (const Bucket& b : buckets_) {
      // Skips just what path_of skips, so that the axis fits the lines drawn and not figures
      // hidden in a gap.
      if (b.error) continue;
      for (std::size_t row = 0; row < 4; ++row) {
        const Extent& e = b.extent[figure * series_count + series_of(pass, half, row)];
        if (!e.any) continue;
        low = std::min(low, static_cast<double>(e.low));
        high = std::max(high, static_cast<double>(e.high));
      }
    }
    // No figure at all in these four lines: any valid axis will do for the empty panel.
    if (low > high) {
      low = 0;
      high = 1;
    }
    // Widened, so that the highest and lowest figures lie within the frame and its ends carry
    // labels.
    const Axis y_axis = nice_axis(low, high, 5, true);

    Tag(out, "g")
        .text("class", "panel")
        .text("data-figure", keys[figure])
        .text("data-players", pass == 0 ? "4" : "3")
        .text("data-whist", half == 0 ? "responsible" : "half_responsible")
        .open();
    const std::string name = std::string(names[figure]) + ", " + (pass == 0 ? "four players" : "three players") +
                             ", " + (half == 0 ? "responsible whist" : "half-responsible whist");
    put_text_at(out, area.left, panel.top + 16, name, "panel-title");
    put_axes(out, area, x_axis, y_axis, answer_labels[static_cast<std::size_t>(plan_.varied[0])], names[figure],
             true);
    for (std::size_t row = 0; row < 4; ++row) {
      start_line(out, row).text("d", path_of(figure * series_count + series_of(pass, half, row), area, x_axis, y_axis)).end();
    }
    for (const Bucket& b : buckets_) {
      if (!b.error) continue;
      // The mark stands at the error point's own value, which may lie a little to the right or
      // left of where its bucket is drawn.
      const double px = x_axis.at(plan_.answer(plan_.varied[0]).point_value(b.error_index), area.left, area.right());
      put_error_mark(out, px, area.bottom() - 6, error_label(b.error_index, b.error_number));
    }
    out += "</g>\n";
  }

  // A line's path: a run of points between gaps is one subpath.
  std::string path_of(std::size_t s, const Box& area, const Axis& x_axis, const Axis& y_axis) const {
    std::string d;
    // False at the start and after each gap. It makes the next vertex an M, which starts a new
    // subpath instead of a line across the gap.
    bool drawing = false;
    const auto vertex = [&](char command, double px, double value) {
      if (!d.empty()) d += ' ';
      d += command;
      put_number(d, px);
      d += ' ';
      put_number(d, y_axis.at(value, area.bottom(), area.top));
    };
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
      const Extent& e = buckets_[b].extent[s];
      if (buckets_[b].error || !e.any) {
        drawing = false;
        continue;
      }
      const double px = x_axis.at(bucket_value(b), area.left, area.right());
      // A bucket gives up to two vertices at the same x, an upright stroke from one extreme to the
      // other, so a narrow peak stays visible however many points share the pixel.
      const double first = e.low_first ? e.low : e.high;
      const double second = e.low_first ? e.high : e.low;
      vertex(drawing ? 'L' : 'M', px, first);
      if (second != first) vertex('L', px, second);
      else if (!drawing) d += " h0";  // a lone point still shows, as a dot
      drawing = true;
    }
    return d;
  }

  std::uint64_t per_bucket_ = 1;
  std::vector<Bucket> buckets_;
};

// --- Heat maps ------------------------------------------------------------

// Two ranges: sixteen maps of Kвист, the first range up, the second across.
// A cell of the grid shows the first of the points it covers.
class HeatMap : public Plot {
 public:
  // Members are initialised in the order they are declared, and the later ones are computed from
  // the earlier, so that order must stay. With 301 rows, per_row_ is 420 / 120 = 3 and grid_rows_
  // is 303 / 3 = 101. Both ranges need at least one point.
  HeatMap(const SweepPlan& plan, SweepSource source)
      : Plot(plan, std::move(source)),
        rows_(plan.answer(plan.varied[0])),
        columns_(plan.answer(plan.varied[1])),
        per_row_((rows_.count() + max_cells - 1) / max_cells),
        per_column_((columns_.count() + max_cells - 1) / max_cells),
        grid_rows_(static_cast<std::size_t>((rows_.count() + per_row_ - 1) / per_row_)),
        grid_columns_(static_cast<std::size_t>((columns_.count() + per_column_ - 1) / per_column_)),
        cells_(grid_rows_ * grid_columns_) {}

  void end(std::string& out) override {
    write_head(out, top + 4 * panel_height + 20, "Kвист");
    // Found before anything is coloured, since the legend and all sixteen maps share it.
    const Axis scale = colour_scale();
    put_defs(out);
    put_legend(out, scale);
    const Axis x_axis = range_axis(columns_);
    const Axis y_axis = range_axis(rows_);
    for (std::size_t row = 0; row < 4; ++row) {
      for (std::size_t column = 0; column < 4; ++column) {
        const Box panel{margin + static_cast<double>(column) * panel_width, top + static_cast<double>(row) * panel_height,
                        panel_width, panel_height};
        write_panel(out, panel, row, column, x_axis, y_axis, scale);
      }
    }
    out += "</svg>\n";
  }

 protected:
  void take_point(const PlotPoint& plot, std::uint64_t index) override {
    // The second range runs fastest: with 50 columns, point 123 is in row 2, column 23. This must
    // match the order in which the plan numbers its points.
    const std::uint64_t row = index / columns_.count();
    const std::uint64_t column = index % columns_.count();
    // Of the points in a cell only the first, lowest in row and column, is kept. An error at
    // another point of the cell is not shown.
    if (row % per_row_ != 0 || column % per_column_ != 0) return;
    Cell& cell = cells_[static_cast<std::size_t>(row / per_row_) * grid_columns_ +
                        static_cast<std::size_t>(column / per_column_)];
    cell.taken = true;
    cell.index = index;
    cell.error = plot.error != 0;
    cell.error_number = plot.error_number;
    cell.k_whist = plot.k_whist;
    cell.reached = plot.reached;
  }

 private:
  static constexpr std::uint64_t max_cells = 120;  // along each axis
  // Four maps to a row: (1000 - 48) / 4 = 238 pixels each, with the space for labels taken out of
  // that.
  static constexpr double panel_width = (page_width - 2 * margin) / 4;
  static constexpr double panel_height = 236;
  static constexpr double top = 150;

  struct Cell {
    std::array<float, series_count> k_whist{};
    std::array<std::uint8_t, series_count> reached{};
    bool taken = false;
    bool error = false;
    int error_number = 0;
    std::uint64_t index = 0;
    // True for a cell without a value to colour: no point came, the run failed, or it did not
    // reach this row. Such cells are hatched and stay out of the colour scale.
    bool gap(std::size_t s) const { return !taken || error || reached[s] == 0; }
  };

  // One colour scale for every map, over the values shown.
  Axis colour_scale() const {
    double low = infinity;
    double high = -infinity;
    for (const Cell& cell : cells_) {
      for (std::size_t s = 0; s < series_count; ++s) {
        if (cell.gap(s)) continue;
        low = std::min(low, static_cast<double>(cell.k_whist[s]));
        high = std::max(high, static_cast<double>(cell.k_whist[s]));
      }
    }
    if (low > high) {
      low = 0;
      high = 1;
    }
    // Widened, so that both ends of the colour bar fall on labelled ticks, and never of zero
    // width, as write_cell_row divides by it.
    return nice_axis(low, high, 5, true);
  }

  // A fraction of the scale in one of its 64 steps, so that neighbours of
  // nearly the same value make one rectangle; in the viridis colours, even
  // to the eye and still ordered in grey.
  static std::string colour_of(double t) {
    static constexpr std::array<std::array<int, 3>, 10> stops = {{
        {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3e, 0x49, 0x89}, {0x31, 0x68, 0x8e}, {0x26, 0x82, 0x8e},
        {0x1f, 0x9e, 0x89}, {0x35, 0xb7, 0x79}, {0x6e, 0xce, 0x58}, {0xb5, 0xde, 0x2b}, {0xfd, 0xe7, 0x25},
    }};
    // Clamped, rounded to a 64th and stretched over the nine intervals between the ten colours:
    // 0.5 becomes 4.5, halfway between colours 4 and 5.
    t = std::round(std::clamp(t, 0.0, 1.0) * 64) / 64 * static_cast<double>(stops.size() - 1);
    // At the very top t is 9, but i stays at 8 with f at 1, so that i + 1 is still inside the
    // table.
    const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    static constexpr char hex[] = "0123456789abcdef";
    std::string colour = "#";
    for (std::size_t c = 0; c < 3; ++c) {
      const auto v = static_cast<std::size_t>(std::lround(stops[i][c] + f * (stops[i + 1][c] - stops[i][c])));
      colour += hex[v / 16];
      colour += hex[v % 16];
    }
    return colour;
  }

  // Defines the two fills that the legend and the cells refer to by id, "scale" and "error-hatch";
  // a change of id must be made in both places.
  static void put_defs(std::string& out) {
    out += "<defs>\n";
    Tag(out, "linearGradient").text("id", "scale").text("x1", "0").text("x2", "1").text("y1", "0").text("y2", "0").open();
    // Eleven stops, one for every tenth, each from colour_of, so that the bar shows the same
    // colours as the cells; between stops the viewer blends them.
    for (int i = 0; i <= 10; ++i) {
      Tag(out, "stop").text("offset", std::to_string(10 * i) + "%").text("stop-color", colour_of(i / 10.0)).end();
    }
    out += "</linearGradient>\n";
    // Measured in the drawing's own units, so that the hatching has the same size in every cell,
    // however small.
    Tag(out, "pattern").text("id", "error-hatch").number("width", 6).number("height", 6).text("patternUnits", "userSpaceOnUse").open();
    Tag(out, "rect").number("width", 6).number("height", 6).text("fill", "#fff").end();
    Tag(out, "path").text("d", "M0 6 L6 0").text("stroke", "#c00").number("stroke-width", 1.2).end();
    out += "</pattern>\n</defs>\n";
  }

  // The colour scale, and the error cells when there are any.
  void put_legend(std::string& out, const Axis& scale) const {
    const Box bar{margin + 60, 86, 360, 14};
    put_text_at(out, margin, bar.top + 11, "Kвист");
    Tag gradient(out, "rect");
    put_rect(gradient, bar);
    gradient.text("fill", "url(#scale)").text("stroke", "#333").end();
    for (const auto& [value, label] : scale.ticks) {
      const double px = scale.at(value, bar.left, bar.right());
      put_line(out, px, bar.bottom(), px, bar.bottom() + 4, "tick");
      put_text_at(out, px, bar.bottom() + 16, label, "", "middle");
    }
    // Looks only at the points kept in cells, so the note appears just when an error is to be seen
    // on the maps.
    if (std::any_of(cells_.begin(), cells_.end(), [](const Cell& c) { return c.taken && c.error; })) {
      Tag hatch(out, "rect");
      put_rect(hatch, Box{bar.right() + 40, bar.top, 14, 14});
      hatch.text("fill", "url(#error-hatch)").text("stroke", "#333").end();
      put_text_at(out, bar.right() + 60, bar.top + 11, "a point whose run ended in a run-time error");
    }
  }

  // The range's value at point k, k fractional: each point sits in the
  // middle of its cell.
  static double value_at(const AnswerRange& r, double k) {
    const double a = r.point_value(0);
    const std::uint64_t n = r.count();
    // The step is worked out from the two ends and is negative for a falling range. A single point
    // has none, so it gets a tenth of its value, at least 1, to give its cell some width.
    const double step = n > 1 ? (r.point_value(n - 1) - a) / static_cast<double>(n - 1)
                              : std::max(std::fabs(a) * 0.1, 1.0);
    return a + k * step;
  }

  static Axis range_axis(const AnswerRange& r) {
    // Half a step beyond the first and last points, where the outer cells end: five points from
    // 0.1 to 0.5 give an axis of 0.05 to 0.55. Not widened, so the cells fill the area.
    const double a = value_at(r, -0.5);
    const double b = value_at(r, static_cast<double>(r.count()) - 0.5);
    return nice_axis(std::min(a, b), std::max(a, b), 4, false);
  }

  // The edge of grid cell i (of `per` points each) towards the points before.
  static double edge(const AnswerRange& r, std::uint64_t per, std::size_t i) {
    // The minimum cuts the last cell short when the points do not divide evenly: with 301 points,
    // 3 to a cell, cell 100 runs from 299.5 to 300.5 and is one point wide.
    return value_at(r, static_cast<double>(std::min<std::uint64_t>(i * per, r.count())) - 0.5);
  }

  void write_panel(std::string& out, const Box& panel, std::size_t row, std::size_t column, const Axis& x_axis,
                   const Axis& y_axis, const Axis& scale) const {
    // The four columns are the passes with their two kinds of whist: column 3 is pass 1, half 1,
    // three players and half-responsible.
    const std::size_t pass = column / 2;
    const std::size_t half = column % 2;
    const Box area{panel.left + 62, panel.top + 24, panel.width - 72, panel.height - 24 - 50};
    Tag(out, "g")
        .text("class", "panel")
        .text("data-figure", "k_whist")
        .text("data-contract", std::to_string(7 + row))
        .text("data-players", pass == 0 ? "4" : "3")
        .text("data-whist", half == 0 ? "responsible" : "half_responsible")
        .open();
    if (row == 0) {
      // The columns' headings over the first row.
      const std::string heading = std::string(pass == 0 ? "4 players" : "3 players") + ", " +
                                  (half == 0 ? "responsible" : "half-responsible");
      put_text_at(out, area.left, panel.top - 6, heading, "panel-title");
    }
    const std::string name =
        "contract " + std::to_string(7 + row) + (static_cast<int>(row) + 1 == entered_row_ ? " (the one entered)" : "");
    put_text_at(out, area.left, panel.top + 16, name);
    // The cells come before the axes, because SVG paints in the order of the document: the frame
    // must lie on top of their edges.
    for (std::size_t gy = 0; gy < grid_rows_; ++gy) {
      write_cell_row(out, area, gy, series_of(pass, half, row), x_axis, y_axis, scale);
    }
    put_axes(out, area, x_axis, y_axis, answer_labels[static_cast<std::size_t>(plan_.varied[1])],
             answer_labels[static_cast<std::size_t>(plan_.varied[0])], false);
    out += "</g>\n";
  }

  // A row of cells, neighbours of one colour as one rectangle.
  void write_cell_row(std::string& out, const Box& area, std::size_t gy, std::size_t s, const Axis& x_axis,
                      const Axis& y_axis, const Axis& scale) const {
    // Taken from bottom to top, so that a rising range has its first row at the foot of the map.
    const double y0 = y_axis.at(edge(rows_, per_row_, gy), area.bottom(), area.top);
    const double y1 = y_axis.at(edge(rows_, per_row_, gy + 1), area.bottom(), area.top);
    // The fill as text is also what neighbours are compared by, so that gaps join gaps and values
    // join when their rounded colours are equal.
    const auto fill_of = [&](const Cell& cell) {
      return cell.gap(s) ? std::string("url(#error-hatch)")
                         : colour_of((cell.k_whist[s] - scale.low) / (scale.high - scale.low));
    };
    for (std::size_t gx = 0; gx < grid_columns_;) {
      const Cell& cell = cells_[gy * grid_columns_ + gx];
      const std::string fill = fill_of(cell);
      // Moves on to the first cell of another fill; the rectangle spans from gx to there. Fills a,
      // a, b give one rectangle over cells 0 and 1, and the next starts at 2.
      std::size_t next = gx + 1;
      while (next < grid_columns_ && fill_of(cells_[gy * grid_columns_ + next]) == fill) ++next;
      const double x0 = x_axis.at(edge(columns_, per_column_, gx), area.left, area.right());
      const double x1 = x_axis.at(edge(columns_, per_column_, next), area.left, area.right());
      // A hair wider, so that no seam shows between neighbours.
      Tag rect(out, "rect");
      rect.text("class", "cell");
      // The corner is the smaller of the two edges, since y falls as values rise and a falling
      // range turns x round as well.
      put_rect(rect, Box{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0) + 0.2, std::fabs(y1 - y0) + 0.2});
      rect.text("fill", fill);
      // Only an error cell standing alone gets a tooltip; a joined rectangle covers several points
      // and has no single label.
      if (cell.taken && cell.error && next == gx + 1) rect.titled(error_label(cell.index, cell.error_number));
      else rect.end();
      gx = next;
    }
  }

  // References into the plan, good only as long as the plan itself.
  const AnswerRange& rows_;
  const AnswerRange& columns_;
  const std::uint64_t per_row_;
  const std::uint64_t per_column_;
  const std::size_t grid_rows_;
  const std::size_t grid_columns_;
  // Row after row, the cell of grid row gy and column gx at gy * grid_columns_ + gx.
  std::vector<Cell> cells_;
};

}  // namespace

// At least one answer must vary, as LinePlot reads the first varied answer unasked. The plan must
// outlive the writer returned, which keeps a reference to it.
std::unique_ptr<SweepWriter> make_svg_writer(const SweepPlan& plan, const SweepSource& source) {
  if (plan.varied.size() >= 2) return std::make_unique<HeatMap>(plan, source);
  return std::make_unique<LinePlot>(plan, source);
}

}  // namespace vist
