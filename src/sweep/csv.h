// The sweep as a tidy table (RFC 4180, lines ending in CR LF): a header,
// then for every point sixteen lines, one per player count, kind of whist
// and contract, in the order of the run's passes and rows. The varied
// answers' texts first, then the figures as the shortest decimals that read
// back as their singles; a row the run did not reach has no figures, and
// every line of a point whose run ended in an error names that error.
#pragma once

#include <memory>

#include "sweep/writer.h"

namespace vist {

std::unique_ptr<SweepWriter> make_csv_writer(const SweepPlan& plan);

// The `error` field of a point: "" for a run that ended normally, else
// "11 (division by zero)".
std::string error_field(const RunOutcome& outcome);

}  // namespace vist
