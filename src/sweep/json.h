// The sweep as one JSON document (shape: docs/vist-sweep.schema.json): what
// was swept, then every point on a line of its own with the texts typed for
// it and the same members as `vist --json` gives for that run.
#pragma once

#include <memory>

#include "sweep/writer.h"

namespace vist {

std::unique_ptr<SweepWriter> make_json_writer(const SweepPlan& plan, const SweepSource& source);

}  // namespace vist
