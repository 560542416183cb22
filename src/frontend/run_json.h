// Every figure of a run as one JSON document, for scripts and for players
// who want more than the screen: the answers, the scoring system, each row
// of both passes under both kinds of whist, and how the run ended. Its
// shape is described by docs/vist-run.schema.json.
#pragma once

#include <optional>
#include <string>

#include "driver/program.h"

namespace vist {

// The document, UTF-8, ending in a line feed. Parts the run did not reach
// are null (the answers, the system) or left out (rows, passes' rows).
std::string run_json(const RunOutcome& outcome);

class JsonWriter;
// The members of that document after "version", into the object `json`
// has open: "answers", "kkk_used", "system" (left out when `with_system`
// is false), "contract_row", "passes", "end". For documents of many runs.
void write_run_members(JsonWriter& json, const RunOutcome& outcome, bool with_system);
// Its "system" member: the number, the name and the two table files.
void write_scoring_system(JsonWriter& json, const std::optional<TablePair>& system);

}  // namespace vist
