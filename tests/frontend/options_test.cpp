/*
 * Checks how command-line words turn into an Options value: the action to take, the JSON switch,
 * the tables folder and the message given when a word is refused. Cases where the operating system
 * matters call parse_options with it, and the others go through the parsed helper. The choice
 * between option and environment variable and the text of the help are checked through
 * tables_folder and help_text. Most refusals are compared as whole messages, so a change of
 * wording has to be made here too.
 */
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vist {
namespace {

// Names no system, so only cases that hold for parse_options' default belong here.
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
    // The problem text is streamed so that a failure shows why the words were refused.
    EXPECT_EQ(options.action, Options::Action::run) << options.problem;
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.tables, c.tables);
  }
}

// A missing word, nothing after the equals sign and an empty separate word are treated alike. Only
// the start of the message is compared, so its remainder may change freely.
TEST(Options, ATablesOptionWithoutAFolderIsRefused) {
  for (const auto& arguments : {std::vector<std::string_view>{"--tables"},
                                std::vector<std::string_view>{"--json", "--tables="},
                                std::vector<std::string_view>{"--tables", ""}}) {
    const Options options = parsed(arguments);
    EXPECT_EQ(options.action, Options::Action::bad_usage);
    EXPECT_TRUE(options.problem.starts_with("option '--tables' needs a folder")) << options.problem;
  }
  // A word that merely begins like a known option is quoted whole, and a value attached to --json
  // is not split off.
  EXPECT_EQ(parsed({"--tablesx"}).problem, "unrecognised option '--tablesx'");
  EXPECT_EQ(parsed({"--json=yes"}).problem, "unrecognised option '--json=yes'");
  // Written to a terminal, an argument cannot drive it.
  EXPECT_EQ(parsed({"--\x1b]0;x\x07"}).problem, "unrecognised option '--\\x1b]0;x\\x07'");
  // Without leading dashes the word is an unexpected argument, not an option. The single escape
  // byte comes out as four visible characters.
  EXPECT_EQ(parsed({"\x1b[2J"}).problem, "unexpected argument '\\x1b[2J'");
}

TEST(Options, TheOptionWinsOverTheEnvironment) {
  Options with_folder;
  with_folder.tables = "/from/option";
  EXPECT_EQ(tables_folder(with_folder, "/from/environment"), "/from/option");
  // An empty tables member counts as the option not being given, so the environment decides; a
  // null pointer stands for a variable that is not set.
  const Options plain;
  EXPECT_EQ(tables_folder(plain, "/from/environment"), "/from/environment");
  EXPECT_EQ(tables_folder(plain, ""), "");  // set but empty: the current folder
  EXPECT_EQ(tables_folder(plain, nullptr), "");
}

TEST(Options, TheHelpNamesEveryOptionInLinesOfAConsole) {
  for (const Os os : {Os::posix, Os::windows}) {
    const std::string help = help_text(os);
    EXPECT_TRUE(help.starts_with(usage_text()));
    for (const char* option :
         {"--json", "--tables DIR", "--tables=DIR", "VIST_TABLES", "NO_COLOR", "--help", "--version"})
      EXPECT_NE(help.find(option), std::string::npos) << option;
    std::istringstream lines(help);
    // The limit counts bytes without the newline, which equals columns only while the help is
    // ASCII.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST(Options, TheHelpOfEachSystemSpeaksOfItsOwnShellsAndDocuments) {
  const struct {
    Os os;
    // Both lists are matched as case-sensitive substrings, so an absent text must not occur inside
    // a longer word either.
    std::vector<const char*> present, absent;
  } cases[] = {
      {Os::posix, {"printf", "TERM=dumb", "vist(1)"}, {"/?", "cmd", "PowerShell", "README.txt"}},
      {Os::windows,
       {"/?", "vist < keys.txt", "| .\\vist", "double-click", "README.txt"},
       {"printf", "TERM=", "vist(1)", "terminal"}},
  };
  for (const auto& c : cases) {
    const std::string help = help_text(c.os);
    for (const char* text : c.present) EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const char* text : c.absent) EXPECT_EQ(help.find(text), std::string::npos) << text;
  }
}

// The system is an argument here, so both behaviours are checked wherever the tests run.
TEST(Options, SlashQuestionMarkIsHelpOnWindowsOnly) {
  EXPECT_EQ(parse_options({"/?"}, Os::windows).action, Options::Action::help);
  EXPECT_EQ(parse_options({"--json", "/?"}, Os::windows).action, Options::Action::help);
  const Options posix = parse_options({"/?"}, Os::posix);
  EXPECT_EQ(posix.action, Options::Action::bad_usage);
  EXPECT_EQ(posix.problem, "unexpected argument '/?'");
}

}  // namespace
}  // namespace vist
