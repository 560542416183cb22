/*
 * Turns a polled break into an exception, so callers need no result check.
 */
#include "console/keys.h"

#include "support/errors.h"

namespace vist {

void check_break(KeySource& keys) {
  if (!keys.take_break()) return;
  keys.discard_keys();
  throw UserBreak();
}

}  // namespace vist
