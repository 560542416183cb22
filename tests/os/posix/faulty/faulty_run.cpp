// A run that fails as no run of the program may, for the tests of what the
// front ends make of that. It takes the place of the program's own run
// (driver/program.cpp) in a test-only binary, vist_faulty, which is the
// real vist otherwise: no build of vist itself can be made to fail so.
//
// It writes a line, shows the cursor and waits for a key, as a question
// does; then VIST_FAULT says what it throws:
//   logic    std::logic_error: a fault of the program
//   unknown  an exception of no standard type
//   memory   std::bad_alloc: memory running out
// and anything else (or none) ends the run as a break does.
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "driver/program.h"
#include "support/errors.h"

namespace vist {

RunOutcome run(Screen& screen, KeySource& keys, FileOpener& /*files*/) {
  screen.set_colour(14, 0);
  screen.write_text("a run that fails");
  screen.show_cursor();
  keys.wait_key();
  const char* fault = std::getenv("VIST_FAULT");
  const std::string_view kind = fault != nullptr ? fault : "";
  if (kind == "logic") throw std::logic_error("a table row out of range");
  if (kind == "unknown") throw 42;
  if (kind == "memory") throw std::bad_alloc();
  RunOutcome outcome;
  outcome.how = RunEnd::user_break;
  return outcome;
}

}  // namespace vist
