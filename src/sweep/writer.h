// How a sweep's points become its output: a text before them, each
// point's text, a text after them. Points are written by several threads at
// once into texts of their own, which are then put out in point order.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sweep/options.h"
#include "sweep/point_run.h"

namespace vist {

// What the output tells of where the figures came from.
struct SweepSource {
  std::string tables_folder;  // as given; "" for the current folder
};

class SweepWriter {
 public:
  virtual ~SweepWriter() = default;
  virtual void begin(std::string& out) = 0;
  // Appends point `p`'s text. Safe to call from several threads at once.
  virtual void point(const PointResult& p, std::string& out) const = 0;
  // True when the points' texts are not output but taken in (a plot):
  // `take` gets them in point order, and `end` writes the output.
  virtual bool collects() const { return false; }
  virtual void take(std::string_view /*points*/) {}
  virtual void end(std::string& out) = 0;
};

// The writer of the plan's format.
std::unique_ptr<SweepWriter> make_sweep_writer(const SweepPlan& plan, const SweepSource& source);

}  // namespace vist
