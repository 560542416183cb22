#include "support/input_files.h"

#include <algorithm>
#include <new>
#include <utility>

#include "support/errors.h"
#include "support/number_parse.h"
#include "support/text_decoder.h"

namespace vist {

namespace {

constexpr int end_of_data = -1;
constexpr std::uint8_t ctrl_z = 26;
constexpr std::size_t max_name = 255;

// Names that DOS took as devices rather than files. This program only ever
// opens disk files for input, so a name that starts with one of them is a
// bad file name here.
constexpr std::string_view device_names[] = {"KYBD:", "SCRN:", "NULL:", "LPT1:",
                                             "LPT2:", "LPT3:", "COM1:", "COM2:"};

bool names_device(std::string_view upper_name) {
  return std::any_of(std::begin(device_names), std::end(device_names),
                     [&](std::string_view device) { return upper_name.starts_with(device); });
}

// The opener's stream as text: what a read hands out has passed through a
// TextDecoder, so read_buffer holds the file's characters however it was
// saved. The bytes of a file without a byte order mark pass unchanged, and
// once its first bytes have shown that, straight through.
class DecodedStream : public InputStream {
 public:
  // Made before the file is opened, so that no allocation can fail between
  // the open and the stream's entry.
  void attach(std::unique_ptr<InputStream> raw) { raw_ = std::move(raw); }

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t n = 0;
    while (n < size) {
      if (taken_ < text_.size()) {  // decoded and not yet handed out
        const std::size_t k = std::min(size - n, text_.size() - taken_);
        std::copy_n(text_.data() + taken_, k, buffer + n);
        taken_ += k;
        n += k;
      } else if (ended_) {
        break;
      } else if (decoder_.passes_bytes()) {
        // No mark, or a UTF-8 one dropped already: the bytes are the text.
        const std::size_t got = raw_->read(buffer + n, size - n);
        ended_ = got == 0;
        n += got;
      } else {
        decode_block();
      }
    }
    return n;
  }

  void close() override { raw_->close(); }

 private:
  // The next block of the file through the decoder, into text_; once the
  // decoder passes bytes unchanged, the rest of the block as it is.
  void decode_block() {
    text_.clear();
    taken_ = 0;
    const std::size_t got = raw_->read(block_.data(), block_.size());
    std::size_t i = 0;
    for (; i < got && !decoder_.passes_bytes(); ++i) decoder_.feed(block_[i], text_);
    text_.append(reinterpret_cast<const char*>(block_.data()) + i, got - i);
    if (got == 0) {
      decoder_.finish(text_);
      ended_ = true;
    }
  }

  std::unique_ptr<InputStream> raw_;
  std::array<std::uint8_t, InputFiles::buffer_size> block_{};
  TextDecoder decoder_;
  std::string text_;       // decoded and not yet handed out from taken_ on
  std::size_t taken_ = 0;
  bool ended_ = false;
};

}  // namespace

struct InputFiles::OpenFile {
  std::int16_t file_no = 0;
  std::unique_ptr<InputStream> stream;
  std::array<std::uint8_t, buffer_size> read_buffer{};
  // The next character of read_buffer, 0 to buffer_size.
  std::size_t position = 0;
  // Bytes of read_buffer that hold data. When fewer than buffer_size, the
  // end of data lies right after them.
  std::size_t filled = 0;
  // Characters of the file's text before read_buffer.
  std::uint64_t buffer_start = 0;

  void fill() {
    buffer_start += filled;
    filled = stream->read(read_buffer.data(), read_buffer.size());
    position = 0;
  }

  // Where the next character lies in the file's text.
  std::uint64_t offset() const { return buffer_start + position; }

  // The next character, or end_of_data. At the end the position stays, so
  // every later call reports the end too.
  int next_file_char() {
    if (position == buffer_size) fill();
    if (position == filled || read_buffer[position] == ctrl_z) return end_of_data;
    return read_buffer[position++];
  }

  // Only ever after a character was delivered, so position is at least 1.
  void take_back() { --position; }

  // Consumes line feeds; the first other character is taken back.
  void skip_line_feeds() {
    int c = 0;
    do {
      c = next_file_char();
    } while (c == '\n');
    if (c != end_of_data) take_back();
  }

  // After a field that ended at the blank, CR or LF `c`: consumes the blanks
  // and Tabs that follow, then one comma or at most one line break (CR and
  // LFs, or LF, an optional CR or LF, and LFs). So a second CR of a CR LF
  // file stays and makes an empty field, while LF files swallow empty lines.
  void skip_separators(int c) {
    while (c == ' ' || c == '\t') c = next_file_char();
    if (c == end_of_data || c == ',') return;
    if (c == '\r') {
      skip_line_feeds();
      return;
    }
    if (c == '\n') {
      c = next_file_char();
      if (c == end_of_data) return;
      if (c == '\r' || c == '\n') {
        skip_line_feeds();
      } else {
        take_back();
      }
      return;
    }
    take_back();
  }
};

InputFiles::InputFiles(FileOpener& opener) : opener_(opener) {}

InputFiles::~InputFiles() { close_all_files(); }

void InputFiles::open_input_file(std::int16_t file_no, std::string_view name,
                                 int /*record_length: no effect on sequential input*/) {
  if (name.empty()) raise_error(error::bad_file_name);
  std::string upper_name(name.substr(0, max_name));
  for (char& c : upper_name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (names_device(upper_name)) raise_error(error::bad_file_name);
  if (find(file_no) != nullptr) raise_error(error::file_already_open);

  std::unique_ptr<OpenFile> entry;
  std::unique_ptr<DecodedStream> stream;
  try {
    open_files_.reserve(open_files_.size() + 1);
    entry = std::make_unique<OpenFile>();
    stream = std::make_unique<DecodedStream>();
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_string_space);
  }
  entry->file_no = file_no;
  stream->attach(opener_.open(upper_name));
  entry->stream = std::move(stream);
  try {
    entry->fill();
  } catch (...) {
    // A failed open leaves nothing open behind it.
    try {
      entry->stream->close();
    } catch (const RuntimeError&) {
    }
    throw;
  }
  open_files_.push_back(std::move(entry));  // cannot throw: room was reserved
}

Ext InputFiles::read_file_number(std::int16_t file_no) {
  OpenFile* file = find(file_no);
  if (file == nullptr) raise_error(error::bad_file_mode);

  int c = 0;
  do {
    c = file->next_file_char();
  } while (c == ' ');
  if (c == end_of_data) raise_error(error::input_past_end);
  const std::uint64_t start = watcher_ ? file->offset() - 1 : 0;

  std::string field;
  while (c != end_of_data && c != ',') {
    if (c == ' ' || c == '\r' || c == '\n') {
      file->skip_separators(c);
      break;
    }
    field.push_back(static_cast<char>(c));
    if (field.size() == max_field) break;  // the next character starts the next field
    c = file->next_file_char();
  }
  if (watcher_) watcher_(file_no, Field{field, start});
  // Whatever follows the number in the field is dropped; no number reads as 0.
  return parse_number(field).value;
}

void InputFiles::close_file(std::int16_t file_no) {
  auto it = std::find_if(open_files_.begin(), open_files_.end(),
                         [&](const auto& file) { return file->file_no == file_no; });
  if (it == open_files_.end()) return;
  // The number is free even when the operating system fails the close.
  std::unique_ptr<OpenFile> file = std::move(*it);
  open_files_.erase(it);
  file->stream->close();
}

void InputFiles::close_all_files() {
  std::vector<std::unique_ptr<OpenFile>> files = std::move(open_files_);
  open_files_.clear();
  for (const auto& file : files) {
    try {
      file->stream->close();
    } catch (const RuntimeError&) {
      // The run is ending already; a failed close changes nothing.
    }
  }
}

bool InputFiles::is_open(std::int16_t file_no) const { return find(file_no) != nullptr; }

InputFiles::OpenFile* InputFiles::find(std::int16_t file_no) {
  return const_cast<OpenFile*>(std::as_const(*this).find(file_no));
}

const InputFiles::OpenFile* InputFiles::find(std::int16_t file_no) const {
  for (const auto& file : open_files_) {
    if (file->file_no == file_no) return file.get();
  }
  return nullptr;
}

}  // namespace vist
