// The table-file reader on arbitrary file contents: NUL bytes, Ctrl-Z, runs
// of CR and LF, fields longer than 255 characters. Every read gives a finite
// number or raises 62 (input past end), nothing else; each read consumes at
// least one character, so a file of n bytes gives at most n numbers; once the
// end is reached every later read raises 62 too; closing leaves nothing open.
//
// The numbers must be those of a plain model of the field rules that reads
// the whole content as one flat text: so the 128-byte buffer and its refills
// change nothing. That text is the content's own bytes, or, after a byte
// order mark, its characters: a UTF-8 mark dropped, UTF-16 in UTF-8. The same content read as table rows of eleven figures
// must give the same numbers, stored in single precision, and end the same
// way: 62 where the data runs out, unless a figure of that row overflowed,
// which then wins.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables.h"
#include "model/whist.h"
#include "support/arith.h"
#include "support/errors.h"
#include "support/input_files.h"
#include "support/memory_files.h"
#include "support/number_parse.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_input_files: %s\n", what);
    std::abort();
  }
}

constexpr std::int16_t file_no = 1;
constexpr const char* file_name = "T.DAT";

// The field rules over the content as one text, which ends at its first
// Ctrl-Z: blanks before a field are skipped; a comma ends a field; a blank,
// CR or LF ends it and is followed by blanks and Tabs, then one comma or one
// line break (CR and LFs; or LF, an optional CR or LF, and LFs); a field
// ends after 255 characters. Each field's value is parse_number's.
class FlatReader {
 public:
  explicit FlatReader(std::string_view content)
      : text_(content.substr(0, content.find('\x1a'))) {}

  // The next number, or false at the end of the data.
  bool next_number(vist::Ext& value) {
    int c = 0;
    do {
      c = next();
    } while (c == ' ');
    if (c == end) return false;
    std::string field;
    for (; c != end && c != ','; c = next()) {
      if (c == ' ' || c == '\r' || c == '\n') {
        separators(c);
        break;
      }
      field.push_back(static_cast<char>(c));
      if (field.size() == vist::InputFiles::max_field) break;
    }
    value = vist::parse_number(field).value;
    return true;
  }

 private:
  static constexpr int end = -1;
  int next() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : end; }
  void back(int c) {
    if (c != end) --at_;
  }
  void line_feeds() {
    int c = 0;
    do {
      c = next();
    } while (c == '\n');
    back(c);
  }
  void separators(int c) {
    while (c == ' ' || c == '\t') c = next();
    if (c == ',' || c == end) return;
    if (c == '\r') return line_feeds();
    if (c == '\n') {
      c = next();
      if (c == '\r' || c == '\n') return line_feeds();
    }
    back(c);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

void put_utf8(std::uint32_t c, std::string& out) {
  const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// The content as text: after EF BB BF the rest; after FF FE or FE FF its
// UTF-16 units, a unit that makes no character (a lone surrogate, an odd
// last byte) U+FFFD; otherwise the bytes themselves.
std::string text_of(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) return std::string(content.substr(3));
  const bool little = content.starts_with("\xFF\xFE");
  if (!little && !content.starts_with("\xFE\xFF")) return std::string(content);
  std::vector<std::uint32_t> units;
  for (std::size_t i = 2; i + 1 < content.size(); i += 2) {
    const std::uint32_t a = static_cast<unsigned char>(content[i]);
    const std::uint32_t b = static_cast<unsigned char>(content[i + 1]);
    units.push_back(little ? a | (b << 8) : (a << 8) | b);
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool next_low = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    if (high && next_low) {
      put_utf8(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00), text);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put_utf8(0xFFFD, text);
    } else {
      put_utf8(u, text);
    }
  }
  if (content.size() % 2 != 0) put_utf8(0xFFFD, text);
  return text;
}

// Every number of the file, in order; then the error that ended the reads.
std::vector<vist::Ext> read_all(vist::testing::MemoryFileOpener& opener, std::size_t size) {
  vist::InputFiles files(opener);
  files.open_input_file(file_no, file_name, 128);
  std::vector<vist::Ext> numbers;
  for (;;) {
    try {
      const vist::Ext value = files.read_file_number(file_no);
      check(value.is_finite(), "a read gave a value that is not finite");
      numbers.push_back(value);
      check(numbers.size() <= size, "more numbers than bytes");
    } catch (const vist::RuntimeError& e) {
      check(e.number() == vist::error::input_past_end, "a read raised something but 62");
      break;
    }
  }
  try {
    (void)files.read_file_number(file_no);
    check(false, "a read after the end gave a number");
  } catch (const vist::RuntimeError& e) {
    check(e.number() == vist::error::input_past_end, "the end of data did not stay");
  }
  files.close_file(file_no);
  check(!files.is_open(file_no), "closed file still open");
  return numbers;
}

void read_as_table(vist::testing::MemoryFileOpener& opener,
                   const std::vector<vist::Ext>& numbers) {
  vist::InputFiles files(opener);
  files.open_input_file(file_no, file_name, 128);
  vist::WhistModel model;
  constexpr auto per_row = static_cast<std::size_t>(vist::WhistModel::figures_per_row);
  for (int row = 1; row <= vist::contract_rows; ++row) {
    const std::size_t first = static_cast<std::size_t>(row - 1) * per_row;
    // What the row must give: the stored figures, an overflow among them,
    // and whether the data runs out inside it.
    bool overflow = false;
    std::vector<vist::Single> expected;
    for (std::size_t i = first; i < first + per_row && i < numbers.size(); ++i) {
      vist::Arith store;
      expected.push_back(store.store(numbers[i]));
      overflow = overflow || store.pending_arith_error() == vist::error::overflow;
    }
    const bool runs_out = expected.size() < per_row;

    vist::Arith arith;
    int shown = 0;
    try {
      vist::read_table_row(files, file_no, row, model, arith);
    } catch (const vist::RuntimeError& e) {
      // The error report shows a recorded arithmetic fault first.
      shown = arith.pending_arith_error() != 0 ? arith.pending_arith_error() : e.number();
      check(e.place() == vist::Place::read_table_row, "table row error without its place");
    }
    const int expected_error = overflow    ? vist::error::overflow
                               : runs_out ? vist::error::input_past_end
                                          : 0;
    check(shown == expected_error, "table row ended in the wrong way");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const vist::Single got = model.table_figure(static_cast<int>(i) + 1)[row];
      check(got.bits() == expected[i].bits(), "table figure differs from the number read");
    }
    if (shown != 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vist::testing::MemoryFileOpener opener;
  opener.add_file(file_name, std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<vist::Ext> numbers = read_all(opener, size);

  const std::string text = text_of(std::string_view(reinterpret_cast<const char*>(data), size));
  FlatReader flat(text);
  std::size_t i = 0;
  for (vist::Ext value = 0; flat.next_number(value); ++i) {
    check(i < numbers.size(), "the reader ended before the flat text");
    check(value.bits() == numbers[i].bits(), "a number differs from the flat text's");
  }
  check(i == numbers.size(), "the reader gave more numbers than the flat text");
  read_as_table(opener, numbers);
  check(opener.open_streams() == 0, "a stream was left open");
  return 0;
}
