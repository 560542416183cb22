// --json on a terminal: the screen is drawn as usual, and the document
// follows below it once the run has ended.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "terminal/pty_terminal.h"

namespace vist {
namespace {

using testing::PtyTerminal;

TEST(VistOnATerminal, JsonFollowsTheScreenOnceTheRunHasEnded) {
  PtyTerminal term(25, 80);
  term.start({VIST_BINARY, "--json", "--tables", std::string(VIST_SOURCE_DIR) + "/examples"}, "/");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_visible() && term.cursor_col() == 28; }));
  term.type("0.3 0.2 0\r");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_visible() && term.cursor_col() == 69; }));
  // Nothing of the document while the run goes on.
  EXPECT_EQ(term.output().find("\"version\""), std::string::npos);
  term.type("1 9\r");
  ASSERT_TRUE(term.wait_exit());
  term.settle(100);
  ASSERT_TRUE(WIFEXITED(term.wait_status()));
  EXPECT_EQ(WEXITSTATUS(term.wait_status()), 0);

  // Everything the terminal holds, scrolled off and shown, top to bottom.
  std::vector<std::string> lines = term.scrollback();
  for (int row = 1; row <= 25; ++row) lines.push_back(term.row_text(row));
  std::size_t contract_line = 0;
  std::size_t json_start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (contract_line == 0 && lines[i].starts_with("     0.5319    0.0814     2.43")) contract_line = i;
    if (json_start == 0 && lines[i] == "{") json_start = i;
  }
  ASSERT_NE(contract_line, 0u);
  // The report whole, then the document from the first free row below it.
  EXPECT_EQ(json_start, contract_line + 2);
  EXPECT_EQ(lines[json_start + 1].substr(0, 13), "  \"version\": ");
  std::size_t last = lines.size() - 1;
  while (lines[last].empty()) --last;
  EXPECT_EQ(lines[last], "}");
  EXPECT_EQ(lines[last - 1], "  }");
  EXPECT_EQ(lines[last - 2], "    \"how\": \"normal\"");
}

}  // namespace
}  // namespace vist
