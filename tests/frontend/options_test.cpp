#include "frontend/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vist {
namespace {

Options parsed(std::vector<std::string_view> arguments) { return parse_options(arguments); }

TEST(Options, JsonAndTheTablesFolder) {
  const struct {
    std::vector<std::string_view> arguments;
    bool json;
    const char* tables;
  } cases[] = {
      {{}, false, ""},
      {{"--json"}, true, ""},
      {{"--tables", "/srv/tables"}, false, "/srv/tables"},
      {{"--tables=old tables", "--json"}, true, "old tables"},
      {{"--tables", "a", "--tables=b"}, false, "b"},  // the last one counts
      // The word after --tables is the folder, whatever it looks like.
      {{"--tables", "--json"}, false, "--json"},
  };
  for (const auto& c : cases) {
    const Options options = parsed(c.arguments);
    EXPECT_EQ(options.action, Options::Action::run) << options.problem;
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.tables, c.tables);
  }
}

TEST(Options, ATablesOptionWithoutAFolderIsRefused) {
  for (const auto& arguments : {std::vector<std::string_view>{"--tables"},
                                std::vector<std::string_view>{"--json", "--tables="},
                                std::vector<std::string_view>{"--tables", ""}}) {
    const Options options = parsed(arguments);
    EXPECT_EQ(options.action, Options::Action::bad_usage);
    EXPECT_TRUE(options.problem.starts_with("option '--tables' needs a folder")) << options.problem;
  }
  EXPECT_EQ(parsed({"--tablesx"}).problem, "unrecognised option '--tablesx'");
  EXPECT_EQ(parsed({"--json=yes"}).problem, "unrecognised option '--json=yes'");
}

TEST(Options, TheOptionWinsOverTheEnvironment) {
  Options with_folder;
  with_folder.tables = "/from/option";
  EXPECT_EQ(tables_folder(with_folder, "/from/environment"), "/from/option");
  const Options plain;
  EXPECT_EQ(tables_folder(plain, "/from/environment"), "/from/environment");
  EXPECT_EQ(tables_folder(plain, ""), "");  // set but empty: the current folder
  EXPECT_EQ(tables_folder(plain, nullptr), "");
}

TEST(Options, TheHelpNamesEveryOption) {
  const std::string help = help_text();
  EXPECT_TRUE(help.starts_with(usage_text()));
  for (const char* option : {"--json", "--tables DIR", "--tables=DIR", "VIST_TABLES", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vist
