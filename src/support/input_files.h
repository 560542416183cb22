// Sequential input files: the open-file table keyed by file number, each
// file read through a 128-byte buffer and cut into fields of numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/arith.h"

namespace vist {

// An open file of the operating system, read only. Failures raise the
// run-time error that follows from their reason.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Up to `size` bytes; fewer only at the end of the file, 0 at the end.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
  virtual void close() = 0;
};

// Opens a file by name for reading only, or raises the run-time error that
// follows from the operating system's reason (53 not found, 76 path not
// found, 75 access denied or not a regular file, 67, 7, 51 ...).
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  virtual std::unique_ptr<InputStream> open(const std::string& name) = 0;
  // The file that open(name) opened or looked for, as a user would name it
  // in a message: with its folder, in the letter case it was found in.
  virtual std::string location(const std::string& name) const { return name; }
};

// The files are read as text: a UTF-8 byte order mark at the start is
// skipped, and a file that starts with a UTF-16 one is read as the
// characters it holds (TextDecoder); any other file byte for byte.
class InputFiles {
 public:
  static constexpr std::size_t buffer_size = 128;
  static constexpr std::size_t max_field = 255;

  // One field as a read cut it from a file.
  struct Field {
    std::string_view text;  // as handed to parse_number: 0 to 255 characters
    // Where it starts in the file's text (counted from 0 after a byte order
    // mark, UTF-16 as UTF-8); for an empty field, the separator ending it.
    std::uint64_t offset;
  };
  using FieldWatcher = std::function<void(std::int16_t file_no, const Field& field)>;

  // Out of line, like the destructor: OpenFile is complete only in the .cpp.
  explicit InputFiles(FileOpener& opener);
  ~InputFiles();
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;

  // The name is cut to 255 characters and its a..z turned to capitals.
  // Errors: 64 empty name or a device name ("LPT1:" ...), 55 number already
  // open, 14 no memory for the entry, the opener's own.
  void open_input_file(std::int16_t file_no, std::string_view name, int record_length);
  // The next number of the file. Errors: 54 not open, 62 input past end.
  Ext read_file_number(std::int16_t file_no);
  // Nothing happens when the number is not open.
  void close_file(std::int16_t file_no);
  // Closes everything still open, in the order of opening; ignores failures.
  void close_all_files();

  bool is_open(std::int16_t file_no) const;

  // Shows every field that read_file_number cuts from now on to `watcher`,
  // before its number is returned (for a check of table files); an empty
  // watcher for none.
  void watch_fields(FieldWatcher watcher) { watcher_ = std::move(watcher); }

 private:
  struct OpenFile;
  OpenFile* find(std::int16_t file_no);
  const OpenFile* find(std::int16_t file_no) const;

  FileOpener& opener_;
  FieldWatcher watcher_;
  std::vector<std::unique_ptr<OpenFile>> open_files_;  // in the order of opening
};

}  // namespace vist
