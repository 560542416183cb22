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
    // Sixteen lines of at most: the answers, labels, five figures, the error.
    std::array<char, 16 * (2 * (max_point_text + 1) + 32 + 5 * (max_float_chars + 1) + 64)> text;
    char* out_end = text.data();
    char prefix[2 * (max_point_text + 1)];
    char* prefix_end = prefix;
    for (const Answer a : plan_.varied) {
      prefix_end = put(prefix_end, p.typed[static_cast<std::size_t>(a)]);
      *prefix_end++ = ',';
    }
    const std::string_view answers(prefix, static_cast<std::size_t>(prefix_end - prefix));
    const std::string_view error_text(error.data(), error.size());
    std::size_t slot = 0;

    for (const PassRecord* pass : {&outcome.record.four_players, &outcome.record.three_players}) {
      const std::string_view players = pass->players == 4 ? "4," : "3,";
      for (const bool responsible : {true, false}) {
        const std::string_view whist = responsible ? "responsible," : "half_responsible,";
        for (int row = 1; row <= contract_rows; ++row) {
          out_end = put(out_end, answers);
          out_end = put(out_end, players);
          out_end = put(out_end, whist);
          out_end = put(out_end, contracts[static_cast<std::size_t>(row - 1)]);
          const auto r = static_cast<std::size_t>(row - 1);
          if (r < pass->rows.size()) {
            const RowFigures& f = responsible ? pass->rows[r].responsible : pass->rows[r].half_responsible;
            const std::array<Single, 5> figures = {f.p_check, f.mo_n1, f.k_whist, f.p_n2_prime, f.mo_n};
            const FigureTexts::Text* mo_n1_text = nullptr;
            for (std::size_t i = 0; i < figures.size(); ++i) {
              const Single figure = figures[i];
              FigureTexts::Text& kept = p.kept->texts[slot++];
              if (i == 4 && figure.bits() == f.mo_n1.bits()) {
                // MO(n) is often MO(n+1) itself, just written.
                std::memcpy(out_end, mo_n1_text->chars, max_float_chars);
                out_end += mo_n1_text->size;
              } else {
                // The text of the runner's last point when the figure stayed.
                if (kept.bits != figure.bits()) {
                  kept.bits = figure.bits();
                  kept.size = static_cast<std::uint8_t>(shortest_chars(figure.value(), kept.chars) - kept.chars);
                }
                if (i == 1) mo_n1_text = &kept;
                std::memcpy(out_end, kept.chars, max_float_chars);
                out_end += kept.size;
              }
              *out_end++ = ',';
            }
          } else {
            slot += 5;
            out_end = put(out_end, ",,,,,");
          }
          out_end = put(out_end, error_text);
          *out_end++ = '\r';
          *out_end++ = '\n';
        }
      }
    }
    out.append(text.data(), static_cast<std::size_t>(out_end - text.data()));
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
