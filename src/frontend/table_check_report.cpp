/*
 * Turns the findings of a table check into words for a person or JSON for a script; it opens no
 * file and changes no finding. For the words, small helpers each build one phrase, cat joins them,
 * and table_check_text sets the file reports above the verdict on each system. For the JSON, one
 * JsonWriter is handed down from the document to file_json and position, so the calls must come in
 * document order, each key directly before its value. Both forms take faults and readiness from
 * has_fault and system_ready, so the two cannot disagree on them.
 */
#include "frontend/table_check_report.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "frontend/json_writer.h"
#include "frontend/terminal_safe.h"
#include "model/tables.h"
#include "support/errors.h"
#include "support/float_text.h"

#ifndef VIST_VERSION
// Used only when the build defines no version; it then shows up as the "version" of the JSON
// document.
#define VIST_VERSION "unknown"
#endif

namespace vist {

namespace {

using Layout = JsonWriter::Layout;

// Fields longer than this are shown by their start.
constexpr std::size_t shown_field = 40;

// The table pair is looked up by twice the system number: 1, 2 and 3 ask for 2, 4 and 6. A number
// without a pair gives an empty name.
std::string_view system_name(int system_no) {
  const std::optional<TablePair> pair =
      table_pair(Single::exactly(static_cast<float>(2 * system_no)));
  return pair ? pair->system_name : std::string_view();
}

std::string number(std::size_t n) { return std::to_string(n); }
std::string number(int n) { return std::to_string(n); }

// The parts one after the other: one loop instead of a chain of
// concatenations, each of which the compiler writes out in full.
std::string cat(std::initializer_list<std::string_view> parts) {
  // The parts are views, often of temporary strings such as those number() returns. These live
  // until the end of the calling expression, so they must be copied here; a list of parts kept for
  // later would dangle.
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

// \xNN; by hand, since printf would bring its whole machinery into the
// static binary for four characters.
std::string hex_byte(unsigned byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // High half first: 27 gives the digits 1 and B, so \x1B.
  return {'\\', 'x', digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

// The length of the UTF-8 sequence of a printable character beyond ASCII
// at the start of `text`, or 0: a C1 control (U+0080 to U+009F) is obeyed
// by terminals as the C0 ones are.
std::size_t printable_utf8(std::string_view text) {
  // `text` must not be empty. ASCII gives 0 because quoted() has already dealt with its printable
  // characters, so what is left of it here is a control to be escaped.
  if (static_cast<unsigned char>(text[0]) < 0x80) return 0;
  const std::size_t length = utf8_sequence(text);
  // In UTF-8 the C1 controls are the pairs C2 80 to C2 9F. C2 A0, the first pair after them,
  // counts as printable.
  const bool c1 = length == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
                  static_cast<unsigned char>(text[1]) < 0xA0;
  return c1 ? 0 : length;
}

// A field between quotes, its controls and stray bytes written \xNN, cut
// after `shown_field` characters.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Counts passes of the loop, not bytes: a three-byte character counts once, and so does an
  // escape such as \x1B.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++shown) {
    // Tested only while text remains, so a field of exactly 40 characters is shown whole, without
    // the dots.
    if (shown == shown_field) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    // Escaped so that a quote in the field does not look like its end, and a typed \x1B shows as
    // \\x1B, distinct from a real control byte.
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte >= 32 && byte < 127) {
      out += static_cast<char>(byte);
      ++i;
    } else if (const std::size_t length = printable_utf8(text.substr(i))) {
      out += text.substr(i, length);
      i += length;
    } else {
      // One byte at a time, so the scan picks up again at the very next byte. A C1 control
      // therefore takes two passes, U+0085 becoming \xC2\x85, and counts as two characters.
      out += byte == '\t' ? std::string("\\t") : hex_byte(byte);
      ++i;
    }
  }
  return out + "\"";
}

// Rows count from 1 and contracts from 7: row 1 is contract 7, row 4 is contract 10.
std::string row_words(int row) {
  return cat({"row ", number(row), " (contract ", number(6 + row), ")"});
}

std::string at_words(const TextPosition& at) {
  return cat({"line ", number(at.line), ", column ", number(at.column)});
}

std::string_view whist_words(WhistModel::Whist whist) {
  return whist == WhistModel::Whist::responsible ? "responsible whist" : "half-responsible whist";
}

std::string field_words(const FieldFault& f) {
  const std::string where = cat({at_words(f.at), " (t", number(f.figure), " of row ",
                                 number(f.row), ", contract ", number(6 + f.row), ")"});
  // Quoted once for the kinds that show the field; an empty field is described by its place alone.
  const std::string text = quoted(f.text);
  switch (f.kind) {
    case FieldFault::Kind::empty: return cat({"an empty field at ", where, ": read as 0"});
    case FieldFault::Kind::not_a_number:
      return cat({text, " at ", where, " is not a number: read as 0"});
    case FieldFault::Kind::text_after_number:
      // `used` serves as a byte offset into the uncut text, so that the dropped rest is quoted on
      // its own. It must not exceed the size of the text, or substr throws.
      return cat({text, " at ", where, ": read as ", shortest_text(f.value.value()),
                  ", the rest ", quoted(std::string_view(f.text).substr(f.used)), " dropped"});
    case FieldFault::Kind::too_large:
      return cat({text, " at ", where,
                  " is too large for single precision: a run ends with error 6 (overflow)"});
    case FieldFault::Kind::too_small:
      return cat({text, " at ", where, " is too small for single precision: read as 0"});
  }
  return "";
}

// Takes the condition apart by position, so it depends on the exact spelling of the conditions:
// two characters, then " = ", then the right-hand side from index 5.
std::string divisor_words(const ZeroDivisor& d, int system_no) {
  const std::string_view condition = d.condition;
  const std::string_view base = condition.substr(0, 2);  // "t2" or "t7" in every condition
  std::string what;
  if (d.of == ZeroDivisor::Of::p_check) {
    // "t4 = t2" yields "divides by t4 - t2": everything from index 5 on is the figure subtracted.
    what = cat({"the check value of ", whist_words(d.whist), " divides by t4 - ",
                condition.substr(5), ", which is 0"});
  } else if (d.row == contract_rows) {
    // Only in the last row can the divisor be spelled out from the figures alone. There "t2 = t5 +
    // t4" yields "(t5 + t4) - t2".
    what = cat({"Kвист of ", whist_words(d.whist), " divides by (t5 + t4) - ", base,
                ", which is 0 (q is 0 in this row)"});
  } else {
    what = cat({"Kвист of ", whist_words(d.whist), " divides by 0 whatever p(n+2) and KKK are"});
  }
  // A file whose name is none of the six has system number 0, and then no system can be named.
  const std::string who =
      system_no != 0 ? cat({"every run of system ", number(system_no)}) : "every run";
  return cat({row_words(d.row), ": ", condition, ", so ", what, ": ", who,
              " ends with error 11 (division by zero)"});
}

std::string control_words(const ControlByte& c) {
  // Adding the low five bits to '@' gives the key: 1 is Ctrl-A, 27 is Ctrl-[. By this rule 0 and
  // 127 would come out as Ctrl-@ and Ctrl-_, so they get names of their own below. The array has
  // no closing zero, hence the explicit length of the view.
  const char ctrl[] = {'C', 't', 'r', 'l', '-', static_cast<char>('@' + (c.byte & 0x1F))};
  const std::string_view name = c.byte == 0     ? "NUL"
                                : c.byte == 127 ? "DEL"
                                                : std::string_view(ctrl, sizeof ctrl);
  // The hint for NUL is there because ASCII characters saved as UTF-16 have a zero byte each.
  return cat({number(c.count), " control byte", c.count == 1 ? "" : "s", " ", name, " (code ",
              number(int{c.byte}), "), the first at ", at_words(c.first),
              c.byte == 0 ? " (a file in UTF-16 without its byte order mark?)" : ""});
}

// Works in two passes, since the width of the columns is known only after every figure has been
// turned into text.
std::string figures_table(const TableFileCheck& file) {
  // At least 3, the width of the headings t10 and t11.
  std::size_t width = 3;
  std::array<std::array<std::string, WhistModel::figures_per_row>, contract_rows> cells;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t i = 0; i < cells[r].size(); ++i) {
      const std::optional<Single>& figure = file.figures[r][i];
      // The dash stands for a figure that was not read or is too large, so that it cannot be taken
      // for a 0.
      cells[r][i] = figure ? shortest_text(figure->value()) : "-";
      width = std::max(width, cells[r][i].size());
    }
  }
  std::string out = "  figures as read:\n    contract";
  const auto cell = [&](std::string_view text) {
    // Right-aligns with at least one blank before the text: at width 3, "t1" gets two blanks. The
    // min keeps the unsigned subtraction from wrapping round should a text be wider than the
    // column.
    out.append(width + 1 - std::min(width, text.size()), ' ');
    out += text;
  };
  for (int i = 1; i <= WhistModel::figures_per_row; ++i) cell(cat({"t", number(i)}));
  out += '\n';
  for (std::size_t r = 0; r < cells.size(); ++r) {
    // The heading "    contract" is 12 characters wide; 11 blanks with one digit, or 10 blanks
    // with "10", end at the same column.
    out.append(r + 7 < 10 ? 11 : 10, ' ');
    out += number(static_cast<int>(r) + 7);
    for (const std::string& text : cells[r]) cell(text);
    out += '\n';
  }
  return out;
}

std::string_view found_name(TableFileCheck::Found found) {
  switch (found) {
    case TableFileCheck::Found::yes: return "yes";
    case TableFileCheck::Found::no: return "no";
    case TableFileCheck::Found::unreadable: return "unreadable";
  }
  return "no";
}

// Fixed spellings for scripts, apart from the encoding_name used in the words. Changing one
// changes the document's format.
std::string_view encoding_key(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::bytes: return "bytes";
    case TextEncoding::utf8_with_bom: return "utf-8-bom";
    case TextEncoding::utf16le: return "utf-16le";
    case TextEncoding::utf16be: return "utf-16be";
  }
  return "bytes";
}

std::string_view field_kind(FieldFault::Kind kind) {
  switch (kind) {
    case FieldFault::Kind::empty: return "empty";
    case FieldFault::Kind::not_a_number: return "not-a-number";
    case FieldFault::Kind::text_after_number: return "text-after-number";
    case FieldFault::Kind::too_large: return "too-large";
    case FieldFault::Kind::too_small: return "too-small";
  }
  return "empty";
}

// Adds two keys to the object the caller has open; it opens none itself.
void position(JsonWriter& json, const TextPosition& at) {
  json.key("line").number(at.line);
  json.key("column").number(at.column);
}

// Writes the same keys for each file, whether it was read or not, with null where a value does not
// apply, so a script need not test whether a key exists.
void file_json(JsonWriter& json, const TableFileCheck& file) {
  const bool read = file.found == TableFileCheck::Found::yes;
  json.begin_object();
  json.key("name").string(file.name);
  json.key("system");
  // 0 means that the name is none of the six files; null keeps it from looking like a system
  // number.
  if (file.system_no != 0) json.number(file.system_no);
  else json.null();
  json.key("players");
  if (file.players != 0) json.number(file.players);
  else json.null();
  json.key("location").string(file.location);
  json.key("found").string(found_name(file.found));
  json.key("fault").boolean(file.has_fault());
  json.key("error");
  if (file.open_error != 0) {
    json.begin_object(Layout::line);
    json.key("number").number(file.open_error);
    json.key("meaning").string(error_meaning(file.open_error));
    json.end_object();
  } else {
    json.null();
  }
  json.key("encoding");
  if (read) json.string(encoding_key(file.encoding));
  else json.null();
  // The counts fit an int, since no more than max_checked_bytes (1 MiB) of a file is looked at.
  json.key("malformed_utf16").number(static_cast<int>(file.malformed));
  json.key("examined_in_part").boolean(file.examined_in_part);
  json.key("numbers").number(static_cast<int>(file.numbers));
  json.key("short_row");
  if (file.short_row != 0) json.number(file.short_row);
  else json.null();

  json.key("fields").begin_array();
  for (const FieldFault& f : file.fields) {
    json.begin_object(Layout::line);
    json.key("kind").string(field_kind(f.kind));
    json.key("row").number(f.row);
    json.key("figure").number(f.figure);
    position(json, f.at);
    // The whole field, where the words cut it after `shown_field` characters.
    json.key("text").string(f.text);
    json.key("value");
    // The stored value is 0 for a number that is too large; null tells it from a field really read
    // as 0.
    if (f.kind == FieldFault::Kind::too_large) json.null();
    else json.number(f.value.value());
    json.end_object();
  }
  json.end_array();

  json.key("control_bytes").begin_array();
  for (const ControlByte& c : file.controls) {
    json.begin_object(Layout::line);
    json.key("byte").number(int{c.byte});
    json.key("count").number(static_cast<int>(c.count));
    position(json, c.first);
    json.end_object();
  }
  json.end_array();

  json.key("ctrl_z");
  if (file.ctrl_z) {
    json.begin_object(Layout::line);
    position(json, *file.ctrl_z);
    json.end_object();
  } else {
    json.null();
  }

  json.key("zero_divisors").begin_array();
  for (const ZeroDivisor& d : file.zero_divisors) {
    json.begin_object(Layout::line);
    json.key("row").number(d.row);
    json.key("whist").string(d.whist == WhistModel::Whist::responsible ? "responsible"
                                                                       : "half_responsible");
    json.key("of").string(d.of == ZeroDivisor::Of::k_whist ? "k_whist" : "p_check");
    json.key("condition").string(d.condition);
    json.end_object();
  }
  json.end_array();

  json.key("figures");
  // Null for a file that was not read, as against rows with single nulls for figures missing from
  // a file that was.
  if (read) {
    json.begin_array();
    for (const auto& row : file.figures) {
      json.begin_array(Layout::line);
      for (const std::optional<Single>& figure : row) {
        if (figure) json.number(figure->value());
        else json.null();
      }
      json.end_array();
    }
    json.end_array();
  } else {
    json.null();
  }
  json.end_object();
}

}  // namespace

std::string table_file_text(const TableFileCheck& file) {
  std::string out = file.name;
  if (file.system_no != 0) {
    out += cat({": system ", number(file.system_no), " (", system_name(file.system_no), "), ",
                file.players == 4 ? "four" : "three", " players"});
  }
  out += '\n';
  // Without data there is nothing further to tell, so the first two cases return before the counts
  // and the table of figures.
  switch (file.found) {
    case TableFileCheck::Found::no:
      out += cat({"  not found",
                  file.open_error == error::path_not_found ? " (no such folder)" : "", ": ",
                  terminal_safe(file.location), "\n"});
      return out;
    case TableFileCheck::Found::unreadable:
      out += cat({"  FAULT: found, but it cannot be read: error ", number(file.open_error), " (",
                  error_meaning(file.open_error), "): ", terminal_safe(file.location), "\n"});
      return out;
    case TableFileCheck::Found::yes: out += cat({"  found: ", terminal_safe(file.location), "\n"}); break;
  }

  const auto line = [&out](std::initializer_list<std::string_view> parts) {
    out += "  ";
    for (const std::string_view part : parts) out += part;
    out += '\n';
  };
  if (file.encoding != TextEncoding::bytes) {
    line({"saved as ", encoding_name(file.encoding), ": read as the text it holds, fine"});
  }
  if (file.examined_in_part) {
    line({"longer than ", number(max_checked_bytes >> 20), " MiB: only its start is checked"});
  }
  // 4 rows of 11 figures: 44.
  constexpr std::size_t used = std::size_t{contract_rows} * WhistModel::figures_per_row;
  if (file.short_row != 0) {
    // Numbers in the row that ran out: with 25 numbers and short_row 3, 25 - 22 = 3. A file that
    // stops right at the end of a row gives 0, shown as "none". short_row must agree with the
    // count, or the unsigned subtraction wraps round.
    const std::size_t in_row =
        file.numbers - static_cast<std::size_t>(file.short_row - 1) * WhistModel::figures_per_row;
    line({"FAULT: it holds ", number(file.numbers), file.numbers == 1 ? " number" : " numbers",
          ", fewer than the ", number(used), " a run reads: ", row_words(file.short_row), " has ",
          in_row == 0 ? std::string("none") : number(in_row),
          " of its 11; a run ends with error 62 (input past end of file)"});
  } else if (file.numbers == used) {
    line({number(used), " numbers: four rows of eleven"});
  } else {
    // With no short row and not exactly 44 numbers, there are more than 44: 46 gives "never the
    // other 2".
    line({number(file.numbers), " numbers: a run reads the first ", number(used),
          ", never the other ", number(file.numbers - used)});
  }
  if (file.ctrl_z) {
    line({"a Ctrl-Z at ", at_words(*file.ctrl_z), " ends the data: nothing after it is read"});
  }
  for (const FieldFault& f : file.fields) line({"FAULT: ", field_words(f)});
  for (const ControlByte& c : file.controls) line({"FAULT: ", control_words(c)});
  if (file.malformed != 0) {
    line({"FAULT: ", number(file.malformed),
          file.malformed == 1 ? " UTF-16 unit makes" : " UTF-16 units make",
          " no character (read as U+FFFD)"});
  }
  for (const ZeroDivisor& d : file.zero_divisors) {
    line({"FAULT: ", divisor_words(d, file.system_no)});
  }
  // Shown for a file with faults too, so that the reader can compare the figures with what the
  // file was meant to hold.
  out += figures_table(file);
  return out;
}

std::string table_check_text(const TablesCheck& check, std::string_view folder) {
  std::string out = cat({"Table files in ", terminal_safe(folder), "\n"});
  // Counts files that have a fault, not single findings.
  int faults = 0;
  for (const TableFileCheck& file : check.files) {
    out += '\n';
    out += table_file_text(file);
    if (file.has_fault()) ++faults;
  }
  out += '\n';
  std::string ready;
  for (int system_no = 1; system_no <= 3; ++system_no) {
    std::string why;
    // Files are matched by their system number, so their order in the check does not matter here.
    for (const TableFileCheck& file : check.files) {
      if (file.system_no != system_no) continue;
      // Absence is tested first, so a missing file is called "not found" whatever has_fault says
      // of it.
      const std::string_view problem = file.found == TableFileCheck::Found::no ? " not found"
                                       : file.has_fault()                       ? " has faults"
                                                                                : "";
      if (!problem.empty()) why += cat({why.empty() ? "" : ", ", file.name, problem});
    }
    const bool is_ready = check.system_ready(system_no);
    // For a ready system `why` is empty, since both its files are there without a fault, and can
    // be added in either case.
    out += cat({"System ", number(system_no), " (", system_name(system_no), "): ",
                is_ready ? "ready" : "not ready: ", why, "\n"});
    if (is_ready) ready += cat({ready.empty() ? "" : ", ", number(system_no)});
  }
  // A fault in one file decides the closing line even when another system is ready; its own line
  // above still says so.
  if (faults != 0) {
    out += cat({number(faults), faults == 1 ? " table file has" : " table files have", " faults.\n"});
  } else if (ready.empty()) {
    out += "No system has both of its table files.\n";
  } else {
    // The list is one digit for one system, and longer, as "1, 3", for several. The choice of
    // plural relies on system numbers having a single digit.
    out += cat({"No faults; ready: ", ready.size() > 1 ? "systems " : "system ", ready, ".\n"});
  }
  return out;
}

std::string table_check_json(const TablesCheck& check, std::string_view folder) {
  // The writer appends to this string, which must outlive it; the document is complete only after
  // the last end_object.
  std::string out;
  JsonWriter json(out);
  json.begin_object();
  json.key("version").string(VIST_VERSION);
  // Passed to the writer as it is, without the terminal_safe that the words apply.
  json.key("folder").string(folder);
  json.key("status").number(check.status());
  json.key("systems").begin_array();
  for (int system_no = 1; system_no <= 3; ++system_no) {
    json.begin_object(Layout::line);
    json.key("number").number(system_no);
    json.key("name").string(system_name(system_no));
    json.key("ready").boolean(check.system_ready(system_no));
    json.end_object();
  }
  json.end_array();
  json.key("files").begin_array();
  for (const TableFileCheck& file : check.files) file_json(json, file);
  json.end_array();
  json.end_object();
  return out;
}

// Uses the same file_json as the whole document, so the result has the shape of one element of
// "files".
std::string table_file_json(const TableFileCheck& file) {
  std::string out;
  JsonWriter json(out);
  file_json(json, file);
  return out;
}

}  // namespace vist
