#include "sweep/csv.h"

#include <array>
#include <cstring>
#include <string_view>

#include "support/errors.h"
#include "support/float_chars.h"

namespace vist {

namespace {

// A field as RFC 4180 has it: quoted, its quotes doubled, when it holds a
// comma, a quote or a line break.
std::string quoted(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

constexpr std::array<std::string_view, contract_rows> contracts = {"7,", "8,", "9,", "10,"};

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The five figures of a row, each followed by a comma; `kept` the texts
// of the same five at the runner's last point.
char* put_figures(char* out, const RowFigures& f, FigureTexts::Text* kept) {
  const std::array<Single, 5> figures = {f.p_check, f.mo_n1, f.k_whist, f.p_n2_prime, f.mo_n};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const Single figure = figures[i];
    FigureTexts::Text& text = kept[i];
    if (i == 4 && figure.bits() == f.mo_n1.bits()) {
      text = kept[1];  // MO(n) is often MO(n+1) itself, just written
    } else if (text.bits != figure.bits()) {
      text.bits = figure.bits();
      text.size = static_cast<std::uint8_t>(shortest_chars(figure.value(), text.chars) - text.chars);
    }
    std::memcpy(out, text.chars, max_float_chars);
    out += text.size;
    *out++ = ',';
  }
  return out;
}

// The most a line takes: the answers, the labels, five figures, the error.
constexpr std::size_t max_line =
    2 * (max_point_text + 1) + 32 + 5 * (std::size_t{max_float_chars} + 1) + 64;

class CsvWriter : public SweepWriter {
 public:
  explicit CsvWriter(const SweepPlan& plan) : plan_(plan) {}

  void begin(std::string& out) override {
    for (const Answer a : plan_.varied) out.append(answer_names[static_cast<std::size_t>(a)]).append(",");
    out.append("players,whist,contract,p_check,mo_n1,k_whist,p_n2_prime,mo_n,error\r\n");
  }

  void point(const PointResult& p, std::string& out) const override {
    const RunOutcome& outcome = *p.outcome;
    const std::string error = outcome.how == RunEnd::runtime_error ? quoted(error_field(outcome)) : "";
    char prefix[2 * (max_point_text + 1)];
    char* prefix_end = prefix;
    for (const Answer a : plan_.varied) {
      prefix_end = put(prefix_end, p.typed[static_cast<std::size_t>(a)]);
      *prefix_end++ = ',';
    }
    const std::string_view answers(prefix, static_cast<std::size_t>(prefix_end - prefix));

    std::array<char, FigureTexts::count / 5 * max_line> text;  // 16 lines
    char* at = text.data();
    std::size_t slot = 0;
    for (const PassRecord* pass : {&outcome.record.four_players, &outcome.record.three_players}) {
      const std::string_view players = pass->players == 4 ? "4," : "3,";
      for (const bool responsible : {true, false}) {
        const std::string_view whist = responsible ? "responsible," : "half_responsible,";
        for (std::size_t r = 0; r < contract_rows; ++r, slot += 5) {
          at = put(at, answers);
          at = put(at, players);
          at = put(at, whist);
          at = put(at, contracts[r]);
          if (r < pass->rows.size()) {
            const RowRecord& row = pass->rows[r];
            at = put_figures(at, responsible ? row.responsible : row.half_responsible, &p.kept->texts[slot]);
          } else {
            at = put(at, ",,,,,");  // a row the run did not reach
          }
          at = put(at, error);
          at = put(at, "\r\n");
        }
      }
    }
    out.append(text.data(), static_cast<std::size_t>(at - text.data()));
  }

  void end(std::string& /*out*/) override {}

 private:
  const SweepPlan& plan_;
};

}  // namespace

std::string error_field(const RunOutcome& outcome) {
  if (outcome.how != RunEnd::runtime_error) return {};
  return std::to_string(outcome.error_number) + " (" + std::string(error_meaning(outcome.error_number)) + ")";
}

std::unique_ptr<SweepWriter> make_csv_writer(const SweepPlan& plan) {
  return std::make_unique<CsvWriter>(plan);
}

}  // namespace vist
