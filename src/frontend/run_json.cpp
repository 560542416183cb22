/*
 * Turns the outcome of a run into JSON, streaming members in document order through a JsonWriter
 * that appends to one string. The top call opens the object, writes the version and hands over to
 * the member writer, which can equally fill an object some other caller has opened. A single
 * ShownFields is passed by reference through both passes, four players before three, so the rows
 * are formatted in the order they are written.
 */
#include "frontend/run_json.h"

#include <optional>
#include <string_view>

#include "driver/report.h"
#include "frontend/json_writer.h"
#include "support/errors.h"

#ifndef VIST_VERSION
// Lets a build that does not define the macro still compile; its documents then give "unknown" as
// their version.
#define VIST_VERSION "unknown"
#endif

namespace vist {

namespace {

using Layout = JsonWriter::Layout;

// The key is written either way, so a reader finds an explicit null where there is no value, not a
// missing member.
void single_or_null(JsonWriter& json, std::string_view name, const std::optional<Single>& value) {
  json.key(name);
  if (value) json.number(value->value());
  else json.null();
}

// The two sets of answers are tested separately: without the first, p_n, p_n2 and kkk are null;
// without the second, system and contract are. The five keys are there in either case.
void answers(JsonWriter& json, const RunRecord& record) {
  const auto& first = record.first_answer;
  const auto& second = record.second_answer;
  json.key("answers").begin_object();
  single_or_null(json, "p_n", first ? std::optional(first->p_n) : std::nullopt);
  single_or_null(json, "p_n2", first ? std::optional(first->p_n2) : std::nullopt);
  single_or_null(json, "kkk", first ? std::optional(first->kkk) : std::nullopt);
  single_or_null(json, "system", second ? std::optional(second->system_no) : std::nullopt);
  single_or_null(json, "contract", second ? std::optional(second->contract) : std::nullopt);
  json.end_object();
}

}  // namespace

void write_scoring_system(JsonWriter& json, const std::optional<TablePair>& system) {
  json.key("system");
  if (!system) {
    json.null();
    return;
  }
  json.begin_object();
  // Half the number of the three-player file: a file_no of 4 gives system 2.
  json.key("number").number(system->three_player.file_no / 2);
  json.key("name").string(system->system_name);
  json.key("tables").begin_object();
  json.key("four_players").string(system->four_player.name);
  json.key("three_players").string(system->three_player.name);
  json.end_object();
  json.end_object();
}

namespace {

// Each item ties a name to its figure and value, so the raw number and the shown text cannot come
// from different figures.
void figures(JsonWriter& json, ShownFields& shown, std::string_view variant, const RowFigures& f) {
  const struct {
    std::string_view name;
    ReportFigure figure;
    Single value;
  } items[] = {
      {"p_check", ReportFigure::p_check, f.p_check},
      {"mo_n1", ReportFigure::mo_n1, f.mo_n1},
      {"k_whist", ReportFigure::k_whist, f.k_whist},
      {"p_n2_prime", ReportFigure::p_n2_prime, f.p_n2_prime},
      {"mo_n", ReportFigure::mo_n, f.mo_n},
  };
  json.key(variant).begin_object();
  for (const auto& item : items) {
    json.key(item.name).begin_object(Layout::line);
    json.key("value").number(item.value.value());
    json.key("shown").string(shown.shown(item.figure, item.value));
    json.end_object();
  }
  json.end_object();
}

// A pass without rows still gives its player count, with an empty array.
void pass(JsonWriter& json, ShownFields& shown, const PassRecord& record) {
  json.begin_object();
  json.key("players").number(record.players);
  json.key("rows").begin_array();
  for (const RowRecord& row : record.rows) {
    json.begin_object();
    json.key("contract").number(row.contract);
    figures(json, shown, "responsible", row.responsible);
    figures(json, shown, "half_responsible", row.half_responsible);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

// There is no default case, so compilers can warn when an enumerator is added; the last return
// serves only values outside the four.
std::string_view how_it_ended(RunEnd how) {
  switch (how) {
    case RunEnd::normal: return "normal";
    case RunEnd::user_break: return "break";
    case RunEnd::input_ended: return "input-ended";
    case RunEnd::runtime_error: return "error";
  }
  return "normal";
}

void end(JsonWriter& json, const RunOutcome& outcome) {
  json.key("end").begin_object();
  json.key("how").string(how_it_ended(outcome.how));
  if (outcome.how == RunEnd::runtime_error) {
    json.key("error").begin_object();
    json.key("number").number(outcome.error_number);
    json.key("meaning").string(error_meaning(outcome.error_number));
    json.key("place").number(outcome.error_place);
    if (!outcome.error_file.empty()) {
      json.key("file").string(outcome.error_file);
      // Falls back on the file's name, so "path" is present whenever "file" is.
      json.key("path").string(outcome.error_path.empty() ? outcome.error_file : outcome.error_path);
    }
    json.end_object();
  }
  json.end_object();
}

}  // namespace

std::string run_json(const RunOutcome& outcome) {
  std::string out;
  out.reserve(8192);  // a whole run's document is about 6.5 KB
  JsonWriter json(out);
  json.begin_object();
  json.key("version").string(VIST_VERSION);
  write_run_members(json, outcome, true);
  json.end_object();
  return out;
}

// Needs an object already open in `json` and leaves it open: closing it is the caller's part.
void write_run_members(JsonWriter& json, const RunOutcome& outcome, bool with_system) {
  const RunRecord& record = outcome.record;
  answers(json, record);
  single_or_null(json, "kkk_used", record.kkk_used);
  if (with_system) write_scoring_system(json, record.system);
  json.key("contract_row");
  if (record.contract_row) json.number(*record.contract_row);
  else json.null();
  json.key("passes").begin_array();
  ShownFields shown;
  pass(json, shown, record.four_players);
  pass(json, shown, record.three_players);
  json.end_array();
  end(json, outcome);
}

}  // namespace vist
