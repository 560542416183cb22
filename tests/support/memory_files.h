// Files held in memory, for tests that open files through InputFiles.
//
//   vist::testing::MemoryFileOpener files;
//   files.add_file("3S4.DAT", "1,2,3\r\n4 5 6\r\n");
//   files.fail_open("3S3.DAT", vist::error::path_file_access_error);
//   vist::InputFiles input(files);
//   ...
//   EXPECT_EQ(files.opened_names(), (std::vector<std::string>{"3S4.DAT"}));
//   EXPECT_EQ(files.open_streams(), 0);
//
// InputFiles turns names into capitals before it opens them, so register the
// names in capitals. The opener must outlive every InputFiles that uses it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/errors.h"
#include "support/input_files.h"

namespace vist::testing {

// Reads a text of bytes from its start; closing it twice is harmless.
class MemoryInputStream : public InputStream {
 public:
  MemoryInputStream(std::string content, int& open_streams)
      : content_(std::move(content)), open_streams_(&open_streams) {
    ++*open_streams_;
  }
  MemoryInputStream(const MemoryInputStream&) = delete;
  MemoryInputStream& operator=(const MemoryInputStream&) = delete;

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, content_.size() - position_);
    std::copy_n(content_.data() + position_, n, reinterpret_cast<char*>(buffer));
    position_ += n;
    return n;
  }

  void close() override {
    if (open_streams_ == nullptr) return;
    --*open_streams_;
    open_streams_ = nullptr;
  }

 private:
  std::string content_;
  std::size_t position_ = 0;
  int* open_streams_;  // null once closed
};

// A FileOpener over named texts. A name that is not added raises 53 (file
// not found), like a missing file.
class MemoryFileOpener : public FileOpener {
 public:
  // Adds or replaces the file `name`.
  void add_file(const std::string& name, std::string content) {
    files_[name] = std::move(content);
  }

  // Opening `name` raises `error_number` from now on, even if it was added.
  void fail_open(const std::string& name, int error_number) { failures_[name] = error_number; }

  std::unique_ptr<InputStream> open(const std::string& name) override {
    opened_names_.push_back(name);
    if (auto failure = failures_.find(name); failure != failures_.end()) {
      raise_error(failure->second);
    }
    auto file = files_.find(name);
    if (file == files_.end()) raise_error(error::file_not_found);
    return std::make_unique<MemoryInputStream>(file->second, open_streams_);
  }

  // Every name that was asked for, in order, including the opens that failed.
  const std::vector<std::string>& opened_names() const { return opened_names_; }

  // Streams opened and not yet closed by close(); a stream that is only
  // destroyed still counts, so a forgotten close shows.
  int open_streams() const { return open_streams_; }

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, int> failures_;
  std::vector<std::string> opened_names_;
  int open_streams_ = 0;
};

}  // namespace vist::testing
