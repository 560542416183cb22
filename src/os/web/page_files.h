// The table files of the page: the demo tables built into it, or those the
// user loaded in the browser. Opened by name, read from a copy taken at the
// open, so that loading files while a run reads does not change what it
// reads.
#pragma once

#include <memory>
#include <string>

#include "support/input_files.h"

namespace vist {

class PageFileOpener : public FileOpener {
 public:
  // A name the page has no file of raises 53 (file not found).
  std::unique_ptr<InputStream> open(const std::string& name) override;
};

}  // namespace vist
