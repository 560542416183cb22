// The manual page against the program: its table of error meanings is the
// one standard error uses, and it names this version and every option.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/errors.h"

namespace vist {
namespace {

std::string man_page() {
  std::ifstream file(std::string(VIST_SOURCE_DIR) + "/docs/vist.1", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ManPage, ListsEveryErrorNumberWithItsMeaning) {
  const std::string page = man_page();
  ASSERT_FALSE(page.empty());
  int listed = 0;
  for (int number = 1; number < 100; ++number) {
    const std::string entry = ".TP\n.B " + std::to_string(number) + "\n";
    const auto at = page.find(entry, page.find(".SH DIAGNOSTICS"));
    if (error_meaning(number).empty()) {
      EXPECT_EQ(at, std::string::npos) << number;
      continue;
    }
    ++listed;
    ASSERT_NE(at, std::string::npos) << number;
    EXPECT_EQ(page.substr(at + entry.size(), error_meaning(number).size() + 1),
              std::string(error_meaning(number)) + "\n")
        << number;
  }
  EXPECT_EQ(listed, 20);
}

TEST(ManPage, NamesThisVersionAndEveryOption) {
  const std::string page = man_page();
  EXPECT_NE(page.find("\n.TH VIST 1 "), std::string::npos);
  EXPECT_NE(page.find(" \"vist " VIST_TEST_VERSION "\" "), std::string::npos);
  for (const char* option : {"\\-\\-json", "\\-\\-tables \" dir\"", "\\-\\-tables= dir", "\\-\\-help",
                             "\\-\\-version", ".B VIST_TABLES"})
    EXPECT_NE(page.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vist
