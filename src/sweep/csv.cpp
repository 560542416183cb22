#include "sweep/csv.h"

#include <array>
#include <cstring>
#include <string_view>

#include "support/errors.h"
#include "support/float_text.h"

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

// A short text with room after it, copied whole: a copy of a fixed size is
// a few moves, one of any size a call.
struct Padded {
  static constexpr std::size_t room = 32;
  std::array<char, room> text{};
  std::size_t size = 0;
  constexpr void add(std::string_view part) {
    for (const char c : part) text[size++] = c;
  }
};

char* put(char* out, const Padded& padded) {
  std::memcpy(out, padded.text.data(), Padded::room);
  return out + padded.size;
}

// "4,responsible,7," and the rest: each line's player count, kind of whist
// and contract, in the order of the lines.
constexpr std::size_t line_count = FigureTexts::count / 5;
constexpr std::array<Padded, line_count> line_labels = [] {
  std::array<Padded, line_count> labels{};
  std::size_t i = 0;
  for (const std::string_view players : {"4,", "3,"}) {
    for (const std::string_view whist : {"responsible,", "half_responsible,"}) {
      for (const std::string_view contract : {"7,", "8,", "9,", "10,"}) {
        labels[i].add(players);
        labels[i].add(whist);
        labels[i].add(contract);
        ++i;
      }
    }
  }
  return labels;
}();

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
    // The varied answers' texts, with room after them to be copied whole.
    std::array<char, 2 * (max_point_text + 1) + 16> answers{};
    char* answers_end = answers.data();
    for (const Answer a : plan_.varied) {
      answers_end = put(answers_end, p.typed[static_cast<std::size_t>(a)]);
      *answers_end++ = ',';
    }
    const auto answers_size = static_cast<std::size_t>(answers_end - answers.data());

    std::array<char, line_count * max_line> text;
    char* at = text.data();
    std::size_t line = 0;
    for (const PassRecord* pass : {&outcome.record.four_players, &outcome.record.three_players}) {
      for (const bool responsible : {true, false}) {
        for (std::size_t r = 0; r < contract_rows; ++r, ++line) {
          std::memcpy(at, answers.data(), answers.size());
          at += answers_size;
          at = put(at, line_labels[line]);
          if (r < pass->rows.size()) {
            const RowRecord& row = pass->rows[r];
            at = put_figures(at, responsible ? row.responsible : row.half_responsible, &p.kept->texts[5 * line]);
          } else {
            at = put(at, ",,,,,");  // a row the run did not reach
          }
          if (!error.empty()) at = put(at, error);
          *at++ = '\r';
          *at++ = '\n';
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
