// The manual page against the program: its table of error meanings is the
// one standard error uses, and it names this version and every option.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "support/errors.h"
#include "sweep/options.h"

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

// Whether `page` has `roff` from `from` on, not as the start of a longer
// name ("\\-\\-p\\-n" of "\\-\\-p\\-n2").
bool names(const std::string& page, const std::string& roff, std::size_t from) {
  for (std::size_t at = page.find(roff, from); at != std::string::npos; at = page.find(roff, at + 1)) {
    const char next = at + roff.size() < page.size() ? page[at + roff.size()] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(next)) && next != '\\') return true;
  }
  return false;
}

// Every option of `vist sweep`'s usage line, in the synopsis and in the
// sweep's section.
TEST(ManPage, NamesEveryOptionOfTheSweep) {
  const std::string page = man_page();
  const auto section = page.find("\n.SH SWEEPS\n");
  ASSERT_NE(section, std::string::npos);
  const std::string usage = sweep_usage_text();
  int options = 0;
  for (std::size_t at = usage.find('-'); at != std::string::npos; at = usage.find('-', at)) {
    std::size_t end = at;
    while (end < usage.size() && (usage[end] == '-' || std::isalnum(static_cast<unsigned char>(usage[end])))) ++end;
    std::string roff;
    for (const char c : usage.substr(at, end - at)) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(names(page, roff, section)) << roff;
    EXPECT_TRUE(names(page.substr(0, page.find(".SH DESCRIPTION")), roff, 0)) << roff;
    ++options;
    at = end;
  }
  EXPECT_EQ(options, 10);
}

}  // namespace
}  // namespace vist
