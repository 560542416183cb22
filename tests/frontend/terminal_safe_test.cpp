#include "frontend/terminal_safe.h"

#include <gtest/gtest.h>

#include <string>

namespace vist {
namespace {

TEST(TerminalSafe, ControlBytesAndBrokenUtf8AreWrittenAsHex) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"/home/me/tables", "/home/me/tables"},
      {"/srv/Таблицы €𝄞/", "/srv/Таблицы €𝄞/"},
      {"C:\\vist\\tables", "C:\\vist\\tables"},  // a backslash is a character of the name
      // What a crafted name would make a terminal do: colours, the title,
      // a line feed, a bell.
      {"tables\x1b[31mRED\x1b]0;title\x07", "tables\\x1b[31mRED\\x1b]0;title\\x07"},
      {"a\nb\tc\rd\x7f", "a\\x0ab\\x09c\\x0dd\\x7f"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      // C1 controls as UTF-8 (CSI, U+009B); the no-break space after is text.
      {"\xc2\x9b" "2J\xc2\xa0", "\\xc2\\x9b2J\xc2\xa0"},
      // Not UTF-8: Latin-1, a lone continuation, an overlong form, a
      // surrogate, a sequence cut short at the end.
      {"caf\xe9", "caf\\xe9"},
      {"\x80x", "\\x80x"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_safe(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace vist
