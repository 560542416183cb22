// Every figure of a run as one JSON document, for scripts and for players
// who want more than the screen: the answers, the scoring system, each row
// of both passes under both kinds of whist, and how the run ended. Its
// shape is described by docs/vist-run.schema.json.
#pragma once

#include <string>

#include "driver/program.h"

namespace vist {

// The document, UTF-8, ending in a line feed. Parts the run did not reach
// are null (the answers, the system) or left out (rows, passes' rows).
std::string run_json(const RunOutcome& outcome);

}  // namespace vist
