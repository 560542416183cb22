#include "sweep/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/json_writer.h"
#include "frontend/terminal_safe.h"
#include "console/line_input.h"
#include "driver/evaluation.h"
#include "support/errors.h"
#include "sweep/csv.h"

namespace vist {

namespace {

// A point as the plot keeps it: for each of the sixteen rows of the two
// passes (four players, then three; responsible, then half-responsible;
// contracts 7 to 10) whether the run reached it, its Kвист and its MO(n).
constexpr int series_count = 16;
struct PlotPoint {
  std::uint8_t error = 0;  // the run ended in a run-time error
  std::int16_t error_number = 0;
  std::array<std::uint8_t, series_count> reached{};
  std::array<float, series_count> k_whist{};
  std::array<float, series_count> mo_n{};
};

int series_of(int pass, int half, int row) { return pass * 8 + half * 4 + row; }

constexpr std::array<std::string_view, 3> answer_labels = {"p(n)", "p(n+2)", "KKK"};
constexpr std::array<std::string_view, 4> contract_colours = {"#1f5fa8", "#c8312b", "#2a8a3a",
                                                              "#7b4ea3"};
constexpr std::array<std::string_view, 4> contract_dashes = {"", "7 3", "1.5 3", "9 3 2 3"};

// --- Text -----------------------------------------------------------------

// Text for XML: markup characters escaped, anything that is not well-formed
// UTF-8 or not allowed in XML (control characters) as U+FFFD.
void put_text(std::string& out, std::string_view text) {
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
  auto tenths = static_cast<long long>(std::llround(value * 10));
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

std::string number_text(double value) {
  std::string out;
  put_number(out, value);
  return out;
}

// --- Axes -----------------------------------------------------------------

struct Axis {
  double low = 0, high = 1;
  std::vector<std::pair<double, std::string>> ticks;
  double at(double value, double from, double to) const {  // onto pixels from..to
    return from + (value - low) / (high - low) * (to - from);
  }
};

// About `target` ticks at 1, 2 or 5 times a power of ten, labelled exactly
// in decimal. `widen` moves the ends out to the ticks beyond the values.
Axis nice_axis(double low, double high, int target, bool widen) {
  if (!(high > low)) {
    const double spread = low != 0 ? std::fabs(low) * 0.1 : 1.0;
    low -= spread;
    high += spread;
  }
  const double raw = (high - low) / target;
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double fraction = raw / std::pow(10.0, exponent);
  int mantissa = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
  if (mantissa == 10) {
    mantissa = 1;
    ++exponent;
  }
  const double step = mantissa * std::pow(10.0, exponent);
  // A little slack, so that an end on a tick keeps it.
  const double slack = step * 1e-9;
  auto first = static_cast<long long>(std::ceil((low - slack) / step));
  auto last = static_cast<long long>(std::floor((high + slack) / step));
  Axis axis;
  axis.low = low;
  axis.high = high;
  if (widen) {
    first = static_cast<long long>(std::floor((low + slack) / step));
    last = static_cast<long long>(std::ceil((high - slack) / step));
    axis.low = static_cast<double>(first) * step;
    axis.high = static_cast<double>(last) * step;
  }
  for (long long k = first; k <= last; ++k) {
    char text[max_point_text];
    char* end = write_decimal_text(k * mantissa, exponent, text);
    axis.ticks.emplace_back(static_cast<double>(k) * step, std::string(text, static_cast<std::size_t>(end - text)));
  }
  return axis;
}

// --- The document ---------------------------------------------------------

constexpr double page_width = 1000;
constexpr double margin = 24;

struct Box {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

void put_text_at(std::string& out, double x, double y, std::string_view text,
                 std::string_view attributes = "") {
  out += "<text x=\"";
  put_number(out, x);
  out += "\" y=\"";
  put_number(out, y);
  out += '"';
  if (!attributes.empty()) out.append(" ").append(attributes);
  out += '>';
  put_text(out, text);
  out += "</text>\n";
}

void put_line(std::string& out, double x1, double y1, double x2, double y2,
              std::string_view attributes) {
  out += "<line x1=\"";
  put_number(out, x1);
  out += "\" y1=\"";
  put_number(out, y1);
  out += "\" x2=\"";
  put_number(out, x2);
  out += "\" y2=\"";
  put_number(out, y2);
  out.append("\" ").append(attributes).append("/>\n");
}

// The frame of a plot area, its ticks and their labels, and the axes' names.
void put_axes(std::string& out, const Box& area, const Axis& x, const Axis& y,
              std::string_view x_name, std::string_view y_name, bool grid) {
  out += "<rect class=\"frame\" x=\"";
  put_number(out, area.left);
  out += "\" y=\"";
  put_number(out, area.top);
  out += "\" width=\"";
  put_number(out, area.width);
  out += "\" height=\"";
  put_number(out, area.height);
  out += "\"/>\n";
  for (const auto& [value, label] : x.ticks) {
    const double px = x.at(value, area.left, area.right());
    put_line(out, px, area.bottom(), px, area.bottom() + 4, "class=\"tick\"");
    put_text_at(out, px, area.bottom() + 15, label, "text-anchor=\"middle\"");
  }
  for (const auto& [value, label] : y.ticks) {
    const double py = y.at(value, area.bottom(), area.top);
    put_line(out, area.left - 4, py, area.left, py, "class=\"tick\"");
    if (grid) put_line(out, area.left, py, area.right(), py, "class=\"grid\"");
    put_text_at(out, area.left - 6, py + 4, label, "text-anchor=\"end\"");
  }
  put_text_at(out, (area.left + area.right()) / 2, area.bottom() + 30, x_name,
              "text-anchor=\"middle\" class=\"axis-name\"");
  const std::string rotate = "transform=\"rotate(-90 " + number_text(area.left - 46) + " " +
                             number_text((area.top + area.bottom()) / 2) + ")\"";
  put_text_at(out, area.left - 46, (area.top + area.bottom()) / 2, y_name,
              "text-anchor=\"middle\" class=\"axis-name\" " + rotate);
}

class SvgWriter : public SweepWriter {
 public:
  SvgWriter(const SweepPlan& plan, SweepSource source) : plan_(plan), source_(std::move(source)) {
    if (plan_.varied.size() == 1) {
      const std::uint64_t n = plan_.count;
      // Two columns of figures per pixel of a panel's width at most.
      const std::uint64_t most = 2 * static_cast<std::uint64_t>(line_area_width());
      per_bucket_ = (n + most - 1) / most;
      buckets_.resize(static_cast<std::size_t>((n + per_bucket_ - 1) / per_bucket_));
    } else {
      const std::uint64_t rows = plan_.answer(plan_.varied[0]).count();
      const std::uint64_t columns = plan_.answer(plan_.varied[1]).count();
      per_row_ = (rows + max_cells - 1) / max_cells;
      per_column_ = (columns + max_cells - 1) / max_cells;
      grid_rows_ = static_cast<std::size_t>((rows + per_row_ - 1) / per_row_);
      grid_columns_ = static_cast<std::size_t>((columns + per_column_ - 1) / per_column_);
      cells_.resize(grid_rows_ * grid_columns_);
    }
  }

  void begin(std::string& /*out*/) override {}

  void point(const PointResult& p, std::string& out) const override {
    PlotPoint plot;
    const RunOutcome& outcome = *p.outcome;
    plot.error = outcome.how == RunEnd::runtime_error ? 1 : 0;
    plot.error_number = static_cast<std::int16_t>(outcome.error_number);
    int pass = 0;
    for (const PassRecord* record : {&outcome.record.four_players, &outcome.record.three_players}) {
      for (std::size_t r = 0; r < record->rows.size(); ++r) {
        for (int half = 0; half < 2; ++half) {
          const RowFigures& f = half == 0 ? record->rows[r].responsible : record->rows[r].half_responsible;
          const auto s = static_cast<std::size_t>(series_of(pass, half, static_cast<int>(r)));
          plot.reached[s] = 1;
          plot.k_whist[s] = f.k_whist.value();
          plot.mo_n[s] = f.mo_n.value();
        }
      }
      ++pass;
    }
    char bytes[sizeof plot];
    std::memcpy(bytes, &plot, sizeof plot);
    out.append(bytes, sizeof plot);
  }

  bool collects() const override { return true; }

  void take(std::string_view points) override {
    for (std::size_t at = 0; at + sizeof(PlotPoint) <= points.size(); at += sizeof(PlotPoint)) {
      PlotPoint plot;
      std::memcpy(&plot, points.data() + at, sizeof plot);
      if (plan_.varied.size() == 1) take_on_line(plot);
      else take_in_grid(plot);
      ++taken_;
    }
  }

  void end(std::string& out) override {
    if (plan_.varied.size() == 1) write_lines(out);
    else write_heat_maps(out);
  }

 private:
  // --- Lines --------------------------------------------------------------
  struct Extent {
    float low = 0, high = 0;
    bool low_first = true;
    bool any = false;
  };
  struct Bucket {
    std::array<Extent, 2 * series_count> extent;  // Kвист, then MO(n)
    bool error = false;
    std::uint64_t error_index = 0;  // the first error point in it
    int error_number = 0;
  };

  static double line_area_width() { return (page_width - 2 * margin - 30) / 2 - 80; }

  void take_on_line(const PlotPoint& plot) {
    Bucket& b = buckets_[static_cast<std::size_t>(taken_ / per_bucket_)];
    if (plot.error != 0) {
      if (!b.error) {
        b.error = true;
        b.error_index = taken_;
        b.error_number = plot.error_number;
      }
      return;
    }
    for (int s = 0; s < series_count; ++s) {
      if (plot.reached[static_cast<std::size_t>(s)] == 0) continue;
      const float values[2] = {plot.k_whist[static_cast<std::size_t>(s)], plot.mo_n[static_cast<std::size_t>(s)]};
      for (int f = 0; f < 2; ++f) {
        Extent& e = b.extent[static_cast<std::size_t>(f * series_count + s)];
        const float v = values[f];
        if (!e.any) {
          e = {v, v, true, true};
        } else if (v < e.low) {
          e.low = v;
          e.low_first = false;
        } else if (v > e.high) {
          e.high = v;
          e.low_first = true;
        }
      }
    }
  }

  std::string point_label(std::uint64_t index) const {
    std::string label;
    for (const Answer a : plan_.varied) {
      if (!label.empty()) label += ", ";
      char text[max_point_text];
      const AnswerRange& answer = plan_.answer(a);
      char* end = answer.point_text(plan_.index_in(a, index), text);
      label.append(answer_labels[static_cast<std::size_t>(a)]).append(" = ");
      label.append(text, static_cast<std::size_t>(end - text));
    }
    return label;
  }

  std::string error_label(std::uint64_t index, int number) const {
    RunOutcome outcome;
    outcome.how = RunEnd::runtime_error;
    outcome.error_number = number;
    return point_label(index) + ": error " + error_field(outcome);
  }

  void write_head(std::string& out, double height, std::string_view what) const {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    put_number(out, page_width);
    out += "\" height=\"";
    put_number(out, height);
    out += "\" viewBox=\"0 0 ";
    put_number(out, page_width);
    out += ' ';
    put_number(out, height);
    out += "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"12\">\n";
    const std::string title = title_text(what);
    out += "<title>";
    put_text(out, title);
    out += "</title>\n";
    out += "<style>\n"
           "text { fill: #111; }\n"
           ".frame { fill: none; stroke: #333; stroke-width: 1; }\n"
           ".tick { stroke: #333; stroke-width: 1; }\n"
           ".grid { stroke: #ddd; stroke-width: 0.6; }\n"
           ".line { fill: none; stroke-width: 1.6; stroke-linecap: round; stroke-linejoin: round; }\n"
           ".line.entered { stroke-width: 2.8; }\n"
           ".error-mark { stroke: #c00; stroke-width: 1.6; fill: none; }\n"
           ".panel-title { font-weight: bold; }\n"
           ".title { font-size: 16px; font-weight: bold; }\n"
           "</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    put_text_at(out, margin, 26, title, "class=\"title\"");
    put_text_at(out, margin, 46, fixed_answers_text());
    put_text_at(out, margin, 64, tables_text());
  }

  std::string title_text(std::string_view what) const {
    std::string varied;
    for (const Answer a : plan_.varied) {
      if (!varied.empty()) varied += " and ";
      varied += answer_labels[static_cast<std::size_t>(a)];
    }
    return std::string("vist sweep: ") + std::string(what) + " against " + varied;
  }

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

  // The contracts' line styles, and the error mark.
  double put_line_legend(std::string& out, double top, bool with_error) const {
    double x = margin;
    const int entered = entered_row();
    for (int row = 0; row < 4; ++row) {
      out += "<path class=\"line\" stroke=\"";
      out.append(contract_colours[static_cast<std::size_t>(row)]).append("\"");
      if (!contract_dashes[static_cast<std::size_t>(row)].empty())
        out.append(" stroke-dasharray=\"").append(contract_dashes[static_cast<std::size_t>(row)]).append("\"");
      out += " d=\"M";
      put_number(out, x);
      out += ' ';
      put_number(out, top);
      out += " h30\"/>\n";
      const std::string label = "contract " + std::to_string(7 + row) +
                                (row + 1 == entered ? " (the one entered)" : "");
      put_text_at(out, x + 36, top + 4, label);
      x += 36 + 6.8 * static_cast<double>(label.size()) + 24;
    }
    if (with_error) {
      put_error_mark(out, x + 5, top);
      put_text_at(out, x + 16, top + 4, "a point whose run ended in a run-time error (a gap in the lines)");
    }
    return top + 22;
  }

  int entered_row() const {
    // The contract row as the run found it (1 for a contract outside 7 to 10).
    RunRecord record;
    Evaluation evaluation(record);
    LineValues second(plan_.second_line);
    try {
      evaluation.take_second_answer(second);
    } catch (const RuntimeError&) {
    }
    return record.contract_row.value_or(1);
  }

  static void put_error_mark(std::string& out, double x, double y, std::string_view title = "") {
    out += "<path class=\"error-mark\" d=\"M";
    put_number(out, x - 4);
    out += ' ';
    put_number(out, y - 4);
    out += " l8 8 m0 -8 l-8 8\"";
    if (title.empty()) {
      out += "/>\n";
      return;
    }
    out += "><title>";
    put_text(out, title);
    out += "</title></path>\n";
  }

  void write_lines(std::string& out) const {
    const Answer varied = plan_.varied[0];
    const AnswerRange& range = plan_.answer(varied);
    const double panel_width = (page_width - 2 * margin - 30) / 2;
    const double panel_height = 232;
    const double top = 100;
    const double height = top + 4 * panel_height + 20;
    write_head(out, height, "Kвист and MO(n)");
    const bool any_error = std::any_of(buckets_.begin(), buckets_.end(), [](const Bucket& b) { return b.error; });
    put_line_legend(out, 84, any_error);

    const double x_first = range.point_value(0);
    const double x_last = range.point_value(range.count() - 1);
    const Axis x_axis = nice_axis(std::min(x_first, x_last), std::max(x_first, x_last), 6, false);
    const auto bucket_x = [&](std::size_t b) {
      return range.point_value(std::min<std::uint64_t>(b * per_bucket_, range.count() - 1));
    };
    const int entered = entered_row();

    static constexpr std::array<std::string_view, 2> figure_names = {"Kвист", "MO(n)"};
    static constexpr std::array<std::string_view, 2> figure_keys = {"k_whist", "mo_n"};
    for (int panel_row = 0; panel_row < 4; ++panel_row) {
      const int figure = panel_row / 2;
      const int pass = panel_row % 2;
      for (int half = 0; half < 2; ++half) {
        const Box panel{margin + half * (panel_width + 30), top + panel_row * panel_height, panel_width,
                        panel_height};
        const Box area{panel.left + 70, panel.top + 24, panel.width - 80, panel.height - 24 - 50};
        // The values' extent over the four lines.
        double low = INFINITY, high = -INFINITY;
        for (const Bucket& b : buckets_) {
          if (b.error) continue;
          for (int row = 0; row < 4; ++row) {
            const Extent& e = b.extent[static_cast<std::size_t>(figure * series_count + series_of(pass, half, row))];
            if (!e.any) continue;
            low = std::min(low, static_cast<double>(e.low));
            high = std::max(high, static_cast<double>(e.high));
          }
        }
        if (low > high) low = 0, high = 1;
        const Axis y_axis = nice_axis(low, high, 5, true);

        out += "<g class=\"panel\" data-figure=\"";
        out.append(figure_keys[static_cast<std::size_t>(figure)]);
        out += "\" data-players=\"";
        out += pass == 0 ? "4" : "3";
        out += "\" data-whist=\"";
        out += half == 0 ? "responsible" : "half_responsible";
        out += "\">\n";
        const std::string name = std::string(figure_names[static_cast<std::size_t>(figure)]) + ", " +
                                 (pass == 0 ? "four players" : "three players") + ", " +
                                 (half == 0 ? "responsible whist" : "half-responsible whist");
        put_text_at(out, area.left, panel.top + 16, name, "class=\"panel-title\"");
        put_axes(out, area, x_axis, y_axis, answer_labels[static_cast<std::size_t>(varied)],
                 figure_names[static_cast<std::size_t>(figure)], true);

        for (int row = 0; row < 4; ++row) {
          const auto s = static_cast<std::size_t>(figure * series_count + series_of(pass, half, row));
          out += "<path class=\"line";
          if (row + 1 == entered) out += " entered";
          out += "\" data-contract=\"" + std::to_string(7 + row) + "\" stroke=\"";
          out.append(contract_colours[static_cast<std::size_t>(row)]).append("\"");
          if (!contract_dashes[static_cast<std::size_t>(row)].empty())
            out.append(" stroke-dasharray=\"").append(contract_dashes[static_cast<std::size_t>(row)]).append("\"");
          out += " d=\"";
          bool drawing = false;
          for (std::size_t b = 0; b < buckets_.size(); ++b) {
            const Extent& e = buckets_[b].extent[s];
            if (buckets_[b].error || !e.any) {
              drawing = false;
              continue;
            }
            const double px = x_axis.at(bucket_x(b), area.left, area.right());
            const double first = e.low_first ? e.low : e.high;
            const double second = e.low_first ? e.high : e.low;
            out += drawing ? " L" : (out.back() == '"' ? "M" : " M");
            put_number(out, px);
            out += ' ';
            put_number(out, y_axis.at(first, area.bottom(), area.top));
            if (second != first) {
              out += " L";
              put_number(out, px);
              out += ' ';
              put_number(out, y_axis.at(second, area.bottom(), area.top));
            } else if (!drawing) {
              out += " h0";  // a lone point still shows, as a dot
            }
            drawing = true;
          }
          out += "\"/>\n";
        }
        for (std::size_t b = 0; b < buckets_.size(); ++b) {
          if (!buckets_[b].error) continue;
          const double px = x_axis.at(range.point_value(buckets_[b].error_index), area.left, area.right());
          put_error_mark(out, px, area.bottom() - 6,
                         error_label(buckets_[b].error_index, buckets_[b].error_number));
        }
        out += "</g>\n";
      }
    }
    out += "</svg>\n";
  }

  // --- Heat maps ----------------------------------------------------------
  static constexpr std::uint64_t max_cells = 120;  // along each axis
  struct Cell {
    std::array<float, series_count> k_whist{};
    std::array<std::uint8_t, series_count> reached{};
    bool taken = false;
    bool error = false;
    int error_number = 0;
    std::uint64_t index = 0;
  };

  void take_in_grid(const PlotPoint& plot) {
    const std::uint64_t columns = plan_.answer(plan_.varied[1]).count();
    const std::uint64_t row = taken_ / columns;
    const std::uint64_t column = taken_ % columns;
    // Each cell shows the first point of the ones it covers.
    if (row % per_row_ != 0 || column % per_column_ != 0) return;
    Cell& cell = cells_[static_cast<std::size_t>(row / per_row_) * grid_columns_ +
                        static_cast<std::size_t>(column / per_column_)];
    cell.taken = true;
    cell.index = taken_;
    cell.error = plot.error != 0;
    cell.error_number = plot.error_number;
    cell.k_whist = plot.k_whist;
    cell.reached = plot.reached;
  }

  // A fraction of the scale to one of its 64 steps: neighbours of nearly
  // the same value make one rectangle.
  static double level_of(double t) { return std::round(std::clamp(t, 0.0, 1.0) * 64) / 64; }

  static std::string colour_of(double t) {
    // Perceptually even and still ordered in grey: the viridis scale.
    static constexpr std::array<std::array<int, 3>, 10> stops = {{
        {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3e, 0x49, 0x89}, {0x31, 0x68, 0x8e},
        {0x26, 0x82, 0x8e}, {0x1f, 0x9e, 0x89}, {0x35, 0xb7, 0x79}, {0x6e, 0xce, 0x58},
        {0xb5, 0xde, 0x2b}, {0xfd, 0xe7, 0x25},
    }};
    t = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    static constexpr char hex[] = "0123456789abcdef";
    std::string colour = "#";
    for (std::size_t c = 0; c < 3; ++c) {
      const auto v = static_cast<int>(std::lround(stops[i][c] + f * (stops[i + 1][c] - stops[i][c])));
      colour += hex[v / 16];
      colour += hex[v % 16];
    }
    return colour;
  }

  void write_heat_maps(std::string& out) const {
    const Answer row_answer = plan_.varied[0];
    const Answer column_answer = plan_.varied[1];
    const AnswerRange& rows = plan_.answer(row_answer);
    const AnswerRange& columns = plan_.answer(column_answer);
    const double panel_width = (page_width - 2 * margin) / 4;
    const double panel_height = 236;
    const double top = 150;
    const double height = top + 4 * panel_height + 20;
    write_head(out, height, "Kвист");

    // One colour scale for every map.
    double low = INFINITY, high = -INFINITY;
    bool any_error = false;
    for (const Cell& cell : cells_) {
      if (!cell.taken) continue;
      any_error |= cell.error;
      if (cell.error) continue;
      for (int s = 0; s < series_count; ++s) {
        if (cell.reached[static_cast<std::size_t>(s)] == 0) continue;
        low = std::min(low, static_cast<double>(cell.k_whist[static_cast<std::size_t>(s)]));
        high = std::max(high, static_cast<double>(cell.k_whist[static_cast<std::size_t>(s)]));
      }
    }
    if (low > high) low = 0, high = 1;
    const Axis scale = nice_axis(low, high, 5, true);

    out += "<defs>\n<linearGradient id=\"scale\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\">\n";
    for (int i = 0; i <= 10; ++i) {
      out += "<stop offset=\"" + number_text(i * 10) + "%\" stop-color=\"" + colour_of(i / 10.0) + "\"/>\n";
    }
    out += "</linearGradient>\n"
           "<pattern id=\"error-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
           "<rect width=\"6\" height=\"6\" fill=\"#fff\"/><path d=\"M0 6 L6 0\" stroke=\"#c00\" stroke-width=\"1.2\"/>"
           "</pattern>\n</defs>\n";
    // The legend: the colour scale, and the error cells.
    const Box bar{margin + 60, 86, 360, 14};
    put_text_at(out, margin, bar.top + 11, "Kвист");
    out += "<rect x=\"" + number_text(bar.left) + "\" y=\"" + number_text(bar.top) + "\" width=\"" +
           number_text(bar.width) + "\" height=\"" + number_text(bar.height) +
           "\" fill=\"url(#scale)\" stroke=\"#333\"/>\n";
    for (const auto& [value, label] : scale.ticks) {
      const double px = scale.at(value, bar.left, bar.right());
      put_line(out, px, bar.bottom(), px, bar.bottom() + 4, "class=\"tick\"");
      put_text_at(out, px, bar.bottom() + 16, label, "text-anchor=\"middle\"");
    }
    if (any_error) {
      out += "<rect x=\"" + number_text(bar.right() + 40) + "\" y=\"" + number_text(bar.top) +
             "\" width=\"14\" height=\"14\" fill=\"url(#error-hatch)\" stroke=\"#333\"/>\n";
      put_text_at(out, bar.right() + 60, bar.top + 11, "a point whose run ended in a run-time error");
    }

    // Each point in the middle of its cell: the axes reach half a step
    // beyond the ends.
    const auto value_at = [](const AnswerRange& r, double k) {
      const double a = r.point_value(0);
      const std::uint64_t n = r.count();
      const double step = n > 1 ? (r.point_value(n - 1) - a) / static_cast<double>(n - 1)
                                : std::max(std::fabs(a) * 0.1, 1.0);
      return a + k * step;
    };
    const auto range_axis = [&](const AnswerRange& r) {
      const double a = value_at(r, -0.5);
      const double b = value_at(r, static_cast<double>(r.count()) - 0.5);
      return nice_axis(std::min(a, b), std::max(a, b), 4, false);
    };
    const Axis x_axis = range_axis(columns);
    const Axis y_axis = range_axis(rows);
    const int entered = entered_row();
    // The edge of grid cell i (of `per` points each) towards the points before.
    const auto edge = [&](const AnswerRange& r, std::uint64_t per, std::size_t i) {
      return value_at(r, static_cast<double>(std::min<std::uint64_t>(i * per, r.count())) - 0.5);
    };

    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        const int pass = column / 2;
        const int half = column % 2;
        const auto s = static_cast<std::size_t>(series_of(pass, half, row));
        const Box panel{margin + column * panel_width, top + row * panel_height, panel_width, panel_height};
        const Box area{panel.left + 62, panel.top + 24, panel.width - 72, panel.height - 24 - 50};
        out += "<g class=\"panel\" data-figure=\"k_whist\" data-contract=\"" + std::to_string(7 + row) +
               "\" data-players=\"" + (pass == 0 ? "4" : "3") + "\" data-whist=\"" +
               (half == 0 ? "responsible" : "half_responsible") + "\">\n";
        if (row == 0) {
          // The columns' headings over the first row.
          const std::string heading = std::string(pass == 0 ? "4 players" : "3 players") + ", " +
                                      (half == 0 ? "responsible" : "half-responsible");
          put_text_at(out, area.left, panel.top - 6, heading, "class=\"panel-title\"");
        }
        const std::string name = "contract " + std::to_string(7 + row) +
                                 (row + 1 == entered ? " (the one entered)" : "");
        put_text_at(out, area.left, panel.top + 16, name);

        // A row of cells at a time, neighbours of one colour as one rectangle.
        for (std::size_t gy = 0; gy < grid_rows_; ++gy) {
          const double y0 = y_axis.at(edge(rows, per_row_, gy), area.bottom(), area.top);
          const double y1 = y_axis.at(edge(rows, per_row_, gy + 1), area.bottom(), area.top);
          const auto fill_of = [&](const Cell& cell) {
            const bool gap = !cell.taken || cell.error || cell.reached[s] == 0;
            return gap ? std::string("url(#error-hatch)")
                       : colour_of(level_of((cell.k_whist[s] - scale.low) / (scale.high - scale.low)));
          };
          for (std::size_t gx = 0; gx < grid_columns_;) {
            const Cell& cell = cells_[gy * grid_columns_ + gx];
            const std::string fill = fill_of(cell);
            std::size_t end = gx + 1;
            while (end < grid_columns_ && fill_of(cells_[gy * grid_columns_ + end]) == fill) ++end;
            const double x0 = x_axis.at(edge(columns, per_column_, gx), area.left, area.right());
            const double x1 = x_axis.at(edge(columns, per_column_, end), area.left, area.right());
            // A hair wider, so that no seam shows between neighbours.
            out += "<rect class=\"cell\" x=\"" + number_text(std::min(x0, x1)) + "\" y=\"" +
                   number_text(std::min(y0, y1)) + "\" width=\"" + number_text(std::fabs(x1 - x0) + 0.2) +
                   "\" height=\"" + number_text(std::fabs(y1 - y0) + 0.2) + "\" fill=\"" + fill + "\"";
            if (cell.taken && cell.error && end == gx + 1) {
              out += "><title>";
              put_text(out, error_label(cell.index, cell.error_number));
              out += "</title></rect>\n";
            } else {
              out += "/>\n";
            }
            gx = end;
          }
        }
        put_axes(out, area, x_axis, y_axis, answer_labels[static_cast<std::size_t>(column_answer)],
                 answer_labels[static_cast<std::size_t>(row_answer)], false);
        out += "</g>\n";
      }
    }
    out += "</svg>\n";
  }

  const SweepPlan& plan_;
  SweepSource source_;
  std::uint64_t taken_ = 0;
  // One range.
  std::uint64_t per_bucket_ = 1;
  std::vector<Bucket> buckets_;
  // Two ranges.
  std::uint64_t per_row_ = 1, per_column_ = 1;
  std::size_t grid_rows_ = 0, grid_columns_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace

std::unique_ptr<SweepWriter> make_svg_writer(const SweepPlan& plan, const SweepSource& source) {
  return std::make_unique<SvgWriter>(plan, source);
}

}  // namespace vist
