/*
 * Runs the program in memory and checks the JSON made from its outcome. run_with hands scripted
 * keys and table files to run, and run_json turns the returned RunOutcome into the document. One
 * test compares a complete document; the others check its closing part for each way of ending they
 * provoke, some with a telling fragment from further up.
 */
#include "frontend/run_json.h"

#include <gtest/gtest.h>

#include <string>

#include "console/scripted_keys.h"
#include "support/memory_files.h"

namespace vist {
namespace {

using testing::MemoryFileOpener;
using testing::ScriptedKeys;

class TablesFolder : public MemoryFileOpener {
 public:
  // Changes only how a file is reported: it is still added and opened as 3S4.DAT, while the
  // document's path member reads tables/3S4.DAT.
  std::string location(const std::string& name) const override { return "tables/" + name; }
};

// A whole run in process, its keys given as one text ("\n" is Enter).
RunOutcome run_with(const std::string& typed, const std::string& four_player_file) {
  Screen screen;
  ScriptedKeys keys;
  TablesFolder files;
  // Both files get the same text, so a run that reaches the three-player pass reads the same
  // figures again.
  files.add_file("3S4.DAT", four_player_file);
  files.add_file("3S3.DAT", four_player_file);
  for (char ch : typed) {
    // When the typed text is used up the run meets the end of its input, which is how the
    // input-ended cases below come about.
    if (ch == '\n') keys.enter();
    else keys.type(std::string(1, ch));
  }
  return run(screen, keys, files);
}

TEST(RunJson, TheWholeDocumentOfARunThatEndsInTheSecondRow) {
  // The first record has the eleven figures of row 1, the second only three, so row 2 runs out
  // with error 62. One finished row is kept and the three-player pass stays empty.
  const RunOutcome outcome = run_with("0.25 0.25 0.5\n1 7\n", "2,1,2,0,4,0,1,0,2,3,3\r\n2 1 2");
  // The raw string is closed around VIST_TEST_VERSION so that the macro expands, and the pieces
  // join into one literal. A value keeps its full figure while the shown text is rounded: 2.625
  // appears as 2.63.
  EXPECT_EQ(run_json(outcome), R"({
  "version": ")" VIST_TEST_VERSION R"(",
  "answers": {
    "p_n": 0.25,
    "p_n2": 0.25,
    "kkk": 0.5,
    "system": 1,
    "contract": 7
  },
  "kkk_used": 0.5,
  "system": {
    "number": 1,
    "name": "Сочи/Ленинград",
    "tables": {
      "four_players": "3S4.DAT",
      "three_players": "3S3.DAT"
    }
  },
  "contract_row": 1,
  "passes": [
    {
      "players": 4,
      "rows": [
        {
          "contract": 7,
          "responsible": {
            "p_check": {"value": 0.25, "shown": " 0.2500"},
            "mo_n1": {"value": 2, "shown": " 2.00"},
            "k_whist": {"value": 0.625, "shown": " 0.6250"},
            "p_n2_prime": {"value": 0.0625, "shown": " 0.0625"},
            "mo_n": {"value": 2, "shown": " 2.00"}
          },
          "half_responsible": {
            "p_check": {"value": 0.25, "shown": " 0.2500"},
            "mo_n1": {"value": 2.5, "shown": " 2.50"},
            "k_whist": {"value": 0.375, "shown": " 0.3750"},
            "p_n2_prime": {"value": 0, "shown": " 0.0000"},
            "mo_n": {"value": 2.625, "shown": " 2.63"}
          }
        }
      ]
    },
    {
      "players": 3,
      "rows": []
    }
  ],
  "end": {
    "how": "error",
    "error": {
      "number": 62,
      "meaning": "input past end of file",
      "place": 130,
      "file": "3S4.DAT",
      "path": "tables/3S4.DAT"
    }
  }
}
)");
}

// The parts a run never reached are null; the passes are always both there.
TEST(RunJson, HowTheRunEndedAndWhatItHadGotTo) {
  const std::string table = "2,1,2,0,4,0,1,0,2,3,3\r\n2,1,2,0,4,0,1,0,2,3,3\r\n"
                            "2,1,2,0,4,0,1,0,2,3,3\r\n2,1,2,0,4,0,1,0,2,3,3\r\n";
  // In the third case the typed 0 is not what gets used: kkk_used is 0.1885. In the fourth, the
  // row that divides by zero is not listed. In the last, 1E39 exceeds the largest single, about
  // 3.4E38, so p_n never gets a value.
  const struct {
    const char* typed;
    std::string end;       // the "end" member as written
    const char* present;   // a text the document holds
  } cases[] = {
      {"0.25 0.25 0.5\n1 7\n", "  \"end\": {\n    \"how\": \"normal\"\n  }\n", "\"players\": 3,\n      \"rows\": [\n"},
      {"0.3 0.2 0\n", "  \"end\": {\n    \"how\": \"input-ended\"\n  }\n", "\"system\": null,\n    \"contract\": null"},
      {"0.3 0.2 0\n4 7\n", "  \"end\": {\n    \"how\": \"input-ended\"\n  }\n",
       "\"system\": 4,\n    \"contract\": 7\n  },\n  \"kkk_used\": 0.1885,\n  \"system\": null,\n  \"contract_row\": 1,"},
      {"0 0.5 0.5\n1 7\n",
       "  \"end\": {\n    \"how\": \"error\",\n    \"error\": {\n      \"number\": 11,\n"
       "      \"meaning\": \"division by zero\",\n      \"place\": 120\n    }\n  }\n",
       "\"players\": 4,\n      \"rows\": []\n"},
      {"1E39 0 0\n",
       "  \"end\": {\n    \"how\": \"error\",\n    \"error\": {\n      \"number\": 6,\n"
       "      \"meaning\": \"overflow\",\n      \"place\": 30\n    }\n  }\n",
       "\"p_n\": null,"},
  };
  for (const auto& c : cases) {
    const std::string json = run_json(run_with(c.typed, table));
    // Only the outermost closing brace may follow, so this also requires that the end member comes
    // last.
    EXPECT_TRUE(json.ends_with(c.end + "}\n")) << json;
    EXPECT_NE(json.find(c.present), std::string::npos) << json;
  }
}

TEST(RunJson, ABreakIsNamedSo) {
  Screen screen;
  ScriptedKeys keys;
  MemoryFileOpener files;
  // The break arrives before Enter, in the middle of the first answer, so no table files are
  // needed.
  keys.type("0.3").user_break();
  RunOutcome outcome = run(screen, keys, files);
  EXPECT_TRUE(run_json(outcome).ends_with("  \"end\": {\n    \"how\": \"break\"\n  }\n}\n"));
}

}  // namespace
}  // namespace vist
