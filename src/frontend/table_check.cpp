/*
 * Checks table files and records what is wrong with them, without stopping at the first fault. A
 * file's bytes are examined twice: as decoded text, for control bytes and positions, and through
 * InputFiles and read_table_row, as a run reads them. A watcher collects the fields cut during
 * that second reading, and they are then judged one by one beside the figures stored in the model.
 * The folder check loads each expected file and passes its bytes to the same check, and the
 * results decide which systems are ready and the exit status.
 */
#include "frontend/table_check.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/tables.h"
#include "support/errors.h"
#include "support/number_parse.h"

namespace vist {

namespace {

constexpr std::int16_t checked_file_no = 1;
constexpr int record_length = 128;
constexpr auto per_row = static_cast<std::size_t>(WhistModel::figures_per_row);

// The bytes of one file, for InputFiles, under whatever name it asks for.
class BytesStream : public InputStream {
 public:
  // Keeps a view, not a copy: the bytes must outlive the stream.
  explicit BytesStream(std::string_view bytes) : bytes_(bytes) {}
  // Returns 0 once the bytes are used up. The position never passes the end, so the subtraction
  // cannot wrap.
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }
  void close() override {}

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// Each open gives a new stream that starts at the first byte again.
class BytesOpener : public FileOpener {
 public:
  explicit BytesOpener(std::string_view bytes) : bytes_(bytes) {}
  std::unique_ptr<InputStream> open(const std::string& /*name*/) override {
    return std::make_unique<BytesStream>(bytes_);
  }

 private:
  std::string_view bytes_;
};

// Lines and columns of a text, by offset.
class TextLines {
 public:
  // CR LF counts as one line end, and so does a lone CR or LF: "a", CR, LF, "b" gives the starts 0
  // and 3.
  explicit TextLines(std::string_view text) : text_(text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (text[i] == '\r' || text[i] == '\n') starts_.push_back(i + 1);
    }
  }

  TextPosition at(std::size_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t start = *(after - 1);
    int column = 1;
    for (std::size_t i = start; i < offset && i < text_.size(); ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
    }
    return {static_cast<int>(after - starts_.begin()), column};
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_{0};
};

// Bytes from 128 up are not controls here, which lets the bytes of multi-byte UTF-8 characters
// through.
bool is_control(unsigned char byte) {
  return (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 127;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string capitals(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The system and player count of a table file's name; 0 and 0 for none.
void identify(TableFileCheck& check) {
  for (int system_no = 1; system_no <= 3; ++system_no) {
    const std::optional<TablePair> pair =
        table_pair(Single::exactly(static_cast<float>(2 * system_no)));
    if (!pair) continue;
    // An exact comparison, so the name must already be in the capitals of the table names.
    if (check.name == pair->four_player.name) check.players = 4;
    else if (check.name == pair->three_player.name) check.players = 3;
    else continue;
    check.system_no = system_no;
    return;
  }
}

// `data` must be a prefix of the text behind `lines`, as its offsets are looked up there. Each
// byte value gets one entry, with the position of its first occurrence and a count.
void find_control_bytes(std::string_view data, const TextLines& lines, TableFileCheck& check) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (!is_control(byte)) continue;
    const auto known = std::find_if(check.controls.begin(), check.controls.end(),
                                    [&](const ControlByte& c) { return c.byte == byte; });
    if (known != check.controls.end()) ++known->count;
    else check.controls.push_back({byte, 1, lines.at(i)});
  }
}

struct CutField {
  std::string text;
  std::size_t offset;  // in a text held in memory
};

// The fault of one field of the 44, if it has one, and its figure as read.
std::optional<FieldFault> field_fault(const CutField& cut, int row, int figure, Single stored,
                                      bool& too_large) {
  const ParsedNumber parsed = parse_number(cut.text);
  Arith store;
  const Single value = store.store(parsed.value);
  too_large = store.pending_arith_error() == error::overflow;
  FieldFault::Kind kind{};
  // The first match decides the kind. A field is too small when its parsed value is not 0 but
  // becomes 0 once stored as a Single.
  if (cut.text.empty()) kind = FieldFault::Kind::empty;
  else if (!parsed.is_number) kind = FieldFault::Kind::not_a_number;
  else if (too_large) kind = FieldFault::Kind::too_large;
  else if (parsed.value != 0 && value == 0) kind = FieldFault::Kind::too_small;
  // Tabs after the number lose nothing ("1<Tab> 2"); anything else may
  // ("1<Tab>2" is the 1 alone).
  else if (cut.text.find_first_not_of('\t', parsed.used) != std::string::npos)
    kind = FieldFault::Kind::text_after_number;
  else return std::nullopt;
  // The position is left empty for the caller to fill in. A figure too large was not stored, so a
  // default Single stands in for it.
  return FieldFault{kind, row, figure, {}, cut.text, parsed.used, too_large ? Single() : stored};
}

// Row 4 is evaluated with q = 0 whatever the answers are, rows 1 to 3 with
// the q of the answers, which can be anything but -1. Kвист's divisor is
// (q (t5 + t4 - w) + (t5 + t4 - b)) / (q + 1): when it is 0 at q = 0 and
// at q = 1, it is 0 at every q. The check value's does not depend on q.
void find_zero_divisors(int row, WhistModel& model, TableFileCheck& check) {
  for (const WhistModel::Whist whist :
       {WhistModel::Whist::responsible, WhistModel::Whist::half_responsible}) {
    const bool responsible = whist == WhistModel::Whist::responsible;
    const std::string_view base = responsible ? "t2" : "t7";
    const std::string_view weighted = responsible ? "t10" : "t11";
    Arith arith;
    bool k_whist_zero = false;
    if (row == contract_rows) {
      model.set_row_switches(row, arith);
      k_whist_zero = model.k_whist_divisor(row, whist, arith).is_zero();
    } else {
      // The numerator is linear in q, so two points settle it. With t5 + t4 = 5, t2 = 5 and t10 =
      // 3, it is 0 at q = 0 but 2 at q = 1, and nothing is reported; with t10 = 5 it is 0 at both.
      model.q = Single::exactly(0);
      const bool at_zero = model.k_whist_divisor(row, whist, arith).is_zero();
      model.q = Single::exactly(1);
      k_whist_zero = at_zero && model.k_whist_divisor(row, whist, arith).is_zero();
    }
    if (k_whist_zero) {
      std::string condition(base);
      if (row != contract_rows) condition.append(" = ").append(weighted);
      condition.append(" = t5 + t4");
      check.zero_divisors.push_back({row, whist, ZeroDivisor::Of::k_whist, condition});
    }
    if (model.p_check_divisor(row, whist).is_zero()) {
      check.zero_divisors.push_back(
          {row, whist, ZeroDivisor::Of::p_check, std::string("t4 = ").append(base)});
    }
  }
}

}  // namespace

// A missing file is not a fault in itself. Neither is a Ctrl-Z or an examination cut short at the
// size limit.
bool TableFileCheck::has_fault() const {
  if (found == Found::unreadable) return true;
  if (found == Found::no) return false;
  return malformed != 0 || short_row != 0 || !fields.empty() || !controls.empty() ||
         !zero_divisors.empty();
}

// Both the four-player and the three-player file must be found and free of faults.
bool TablesCheck::system_ready(int system_no) const {
  int ready = 0;
  for (const TableFileCheck& file : files) {
    if (file.system_no == system_no && file.found == TableFileCheck::Found::yes &&
        !file.has_fault())
      ++ready;
  }
  return ready == 2;
}

// One faulty file gives 1 even if another system is ready. Missing files alone still give 0, as
// long as one system is complete.
int TablesCheck::status() const {
  for (const TableFileCheck& file : files) {
    if (file.has_fault()) return 1;
  }
  for (int system_no = 1; system_no <= 3; ++system_no) {
    if (system_ready(system_no)) return 0;
  }
  return 1;
}

TableFileCheck check_table_file(std::string_view name, std::string_view bytes) {
  TableFileCheck check;
  check.name = capitals(name);
  check.location = check.name;
  identify(check);
  check.found = TableFileCheck::Found::yes;
  if (bytes.size() > max_checked_bytes) {
    bytes = bytes.substr(0, max_checked_bytes);
    check.examined_in_part = true;
  }

  const std::string text = decode_text(bytes, &check.encoding, &check.malformed);
  const TextLines lines(text);
  // Without a Ctrl-Z, find gives npos and the minimum is the whole text. What follows a Ctrl-Z is
  // not searched for control bytes.
  const std::size_t data_end = std::min(text.find('\x1a'), text.size());
  if (data_end < text.size()) check.ctrl_z = lines.at(data_end);
  find_control_bytes(std::string_view(text).substr(0, data_end), lines, check);

  // The run's own reading: its InputFiles over the same bytes, its reader
  // of table rows into a model.
  BytesOpener opener(bytes);
  InputFiles files(opener);
  std::vector<CutField> cuts;
  // Runs as a side effect of the reads below, so `cuts` grows in reading order and its size is the
  // count of numbers.
  files.watch_fields([&cuts](std::int16_t, const InputFiles::Field& field) {
    cuts.push_back({std::string(field.text), static_cast<std::size_t>(field.offset)});
  });
  files.open_input_file(checked_file_no, "TABLE", record_length);
  WhistModel model;
  for (int row = 1; row <= contract_rows; ++row) {
    Arith arith;
    try {
      read_table_row(files, checked_file_no, row, model, arith);
    } catch (const RuntimeError&) {
      // Past the end of the data, or a figure too large: told below.
    }
    // A short row ends the loop, so each earlier row has left a full set of cuts and the
    // subtraction below cannot wrap. At 11 figures a row, row 2 starts at cut 11.
    const std::size_t first = static_cast<std::size_t>(row - 1) * per_row;
    const std::size_t read = std::min(cuts.size() - first, per_row);
    bool row_too_large = false;
    for (std::size_t i = 0; i < read; ++i) {
      const int figure = static_cast<int>(i) + 1;
      const Single stored = model.table_figure(figure)[row];
      bool too_large = false;
      if (auto fault = field_fault(cuts[first + i], row, figure, stored, too_large)) {
        fault->at = lines.at(cuts[first + i].offset);
        check.fields.push_back(std::move(*fault));
      }
      row_too_large = row_too_large || too_large;
      if (!too_large) check.figures[static_cast<std::size_t>(row - 1)][i] = stored;
    }
    if (read < per_row) {
      check.short_row = row;
      break;
    }
    // A figure too large leaves no usable value in the model, so divisors worked out from this row
    // would mean nothing.
    if (!row_too_large) find_zero_divisors(row, model, check);
  }
  // The numbers past the 44th, which no run reads.
  if (check.short_row == 0) {
    try {
      // Only the error thrown by a read ends this loop.
      for (;;) (void)files.read_file_number(checked_file_no);
    } catch (const RuntimeError&) {
    }
  }
  check.numbers = cuts.size();
  return check;
}

TablesCheck check_table_folder(FileOpener& opener) {
  TablesCheck result;
  for (int system_no = 1; system_no <= 3; ++system_no) {
    const std::optional<TablePair> pair =
        table_pair(Single::exactly(static_cast<float>(2 * system_no)));
    // Four players first, then three; every file gets an entry, even one that cannot be opened.
    for (const TableFile& file : {pair->four_player, pair->three_player}) {
      const std::string name(file.name);
      std::string bytes;
      int error_number = 0;
      try {
        const std::unique_ptr<InputStream> stream = opener.open(name);
        try {
          std::uint8_t block[4096];
          // Goes on at exactly the limit and stops only beyond it, so that check_table_file can
          // tell a longer file and mark it as examined in part.
          while (bytes.size() <= max_checked_bytes) {
            const std::size_t n = stream->read(block, sizeof block);
            if (n == 0) break;
            bytes.append(reinterpret_cast<const char*>(block), n);
          }
        } catch (const RuntimeError&) {
          // An error from closing is dropped here so that the read error is the one rethrown and
          // reported.
          try {
            stream->close();
          } catch (const RuntimeError&) {
          }
          throw;
        }
        stream->close();
      } catch (const RuntimeError& e) {
        error_number = e.number();
      }

      TableFileCheck check;
      if (error_number == 0) {
        check = check_table_file(name, bytes);
      } else {
        check.name = name;
        identify(check);
        check.open_error = error_number;
        const bool missing =
            error_number == error::file_not_found || error_number == error::path_not_found;
        check.found = missing ? TableFileCheck::Found::no : TableFileCheck::Found::unreadable;
      }
      // Replaces the bare name that check_table_file put there.
      check.location = opener.location(name);
      result.files.push_back(std::move(check));
    }
  }
  return result;
}

}  // namespace vist
