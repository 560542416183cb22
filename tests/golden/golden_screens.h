// The golden screens of whole runs and the tables they were made from, for
// every test that runs the real program over pipes or on a terminal.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vist::testing {

// A folder of tables kept with the golden screens made from them: "tables"
// is a copy of the demo tables; "awkward" holds the tables of the run whose
// screen exact_report.py computes exactly, a second way.
inline std::string golden_tables(const std::string& folder = "tables") {
  return std::string(VIST_SOURCE_DIR) + "/tests/golden/" + folder;
}

// The 25 lines of a golden screen, as the pipe front end prints them.
inline std::string golden(const std::string& name) {
  std::ifstream file(std::string(VIST_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A text's lines, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vist::testing
