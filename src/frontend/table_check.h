// The check of table files: each file read as a run reads it (the same
// InputFiles, the same reader of table rows, so the figures are the run's
// singles), then told in findings: whether it was found, how many numbers
// it holds, the fields that do not read as the number they show, control
// bytes, the byte order mark, and the divisors of the model that are 0 in
// a row whatever the answers are. Pure: files come from a FileOpener or as
// bytes, so every front end can call it, the web page included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/whist.h"
#include "support/arith.h"
#include "support/input_files.h"
#include "support/text_decoder.h"

namespace vist {

// Where a character lies in a file's text: line and column, both from 1. A
// line ends at LF, CR LF or a lone CR; a column is one character (a UTF-8
// sequence, a Tab) wide.
struct TextPosition {
  int line = 1;
  int column = 1;
  bool operator==(const TextPosition&) const = default;
};

// A field of the 44 a run reads that does not give the number it shows.
struct FieldFault {
  enum class Kind {
    empty,              // nothing between two separators: read as 0
    not_a_number,       // read as 0
    text_after_number,  // the number is read, the rest of the field dropped
    too_large,          // beyond single precision: the run ends with error 6
    too_small,          // not 0, but below single precision: read as 0
  };
  Kind kind;
  int row;     // 1 to 4 (contract 6 + row)
  int figure;  // 1 to 11: t1 to t11
  TextPosition at;
  std::string text;  // the field as cut, in the file's text (UTF-8 for UTF-16)
  std::size_t used;  // characters of `text` that make the number read
  Single value;      // as stored; 0 for too_large
};

// One control byte value in the data of a file (below 32 other than Tab, LF
// and CR, or 127): how often it occurs and where first.
struct ControlByte {
  std::uint8_t byte;
  std::size_t count;
  TextPosition first;
};

// A divisor of the model that is 0 in a row for every p(n), p(n+2) and KKK,
// so that every run of the system ends with error 11 (division by zero).
struct ZeroDivisor {
  enum class Of { k_whist, p_check };
  int row;
  WhistModel::Whist whist;
  Of of;
  std::string condition;  // the figures that make it 0: "t4 = t2", "t2 = t5 + t4", ...
};

struct TableFileCheck {
  enum class Found {
    yes,
    no,          // not found (error 53), or its folder not found (76)
    unreadable,  // found but it cannot be opened or read (75, 72, ...)
  };

  std::string name;      // "3S4.DAT"
  std::string location;  // where it was found or looked for, as the opener says
  int system_no = 0;     // 1 to 3; 0 for a name that is none of the six
  int players = 0;       // 4 or 3; 0 likewise

  Found found = Found::no;
  int open_error = 0;  // the run-time error of the open or the read, or 0

  TextEncoding encoding = TextEncoding::bytes;
  std::size_t malformed = 0;  // UTF-16 units that made no character: a fault
  bool examined_in_part = false;  // longer than max_checked_bytes: only its start

  std::size_t numbers = 0;  // every number of the file, those past the 44th too
  int short_row = 0;        // the row in which the numbers run out, or 0
  std::vector<FieldFault> fields;
  std::vector<ControlByte> controls;
  std::optional<TextPosition> ctrl_z;  // a Ctrl-Z that ends the data early
  std::vector<ZeroDivisor> zero_divisors;

  // The 4 x 11 figures as read, t1 to t11 of each row; none where the row
  // ran out or the number is too large for single precision.
  std::array<std::array<std::optional<Single>, WhistModel::figures_per_row>, contract_rows>
      figures{};

  // Anything that makes a run of its system fail or give figures the file
  // does not show. A byte order mark, UTF-16, a Ctrl-Z and numbers past the
  // 44th are not faults.
  bool has_fault() const;
};

struct TablesCheck {
  // The six files: system 1 four and three players, then system 2, 3.
  std::vector<TableFileCheck> files;

  // Both files of the system found, and neither has a fault.
  bool system_ready(int system_no) const;
  // 0 when no file that was found has a fault and at least one system has
  // both its files; 1 otherwise.
  int status() const;
};

// Bytes of a file beyond this are not looked at: a table file is a few
// hundred bytes, and a run reads only its first 44 numbers.
inline constexpr std::size_t max_checked_bytes = std::size_t{1} << 20;

// One file's bytes, checked as the table file `name` ("3s4.dat" is
// 3S4.DAT). Nothing of the operating system is asked: the web page calls
// this for files the user loads. `location` is left as the name.
TableFileCheck check_table_file(std::string_view name, std::string_view bytes);

// The six table files as a run opens them through `opener` (a folder of
// the operating system, or files held in memory).
TablesCheck check_table_folder(FileOpener& opener);

}  // namespace vist
