// The sweep as a plot, one self-contained SVG document. One range: Kвист
// and MO(n) against the varied answer, a panel for each figure, player count
// and kind of whist (eight), a line for each contract in each; a point whose
// run ended in an error is a gap in every line, marked on the axis. Two
// ranges: a heat map of Kвист for each contract, player count and kind of
// whist (sixteen), an error point's cell hatched.
//
// Memory stays the same whatever the number of points: a line keeps at most
// a few figures per pixel column (the lowest and the highest of the points
// there), a heat map the first point of each of its cells.
#pragma once

#include <memory>

#include "sweep/writer.h"

namespace vist {

std::unique_ptr<SweepWriter> make_svg_writer(const SweepPlan& plan, const SweepSource& source);

}  // namespace vist
