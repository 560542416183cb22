/*
 * Copies a table file of the page whole into memory at the open, then serves reads from that
 * string piece by piece.
 */
#include "os/web/page_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "os/web/page.h"
#include "support/errors.h"

namespace vist {
namespace {

class CopiedFile : public InputStream {
 public:
  explicit CopiedFile(std::string content) : content_(std::move(content)) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    // The position never passes the size, so this cannot wrap: at 8 of 10 bytes, asking for 4
    // gives 2, then 0.
    const std::size_t n = std::min(size, content_.size() - position_);
    std::copy_n(content_.data() + position_, n, reinterpret_cast<char*>(buffer));
    position_ += n;
    return n;
  }

  void close() override {
    content_.clear();
    // Left past the emptied content, the position would make the subtraction in read wrap.
    position_ = 0;
  }

 private:
  std::string content_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<InputStream> PageFileOpener::open(const std::string& name) {
  const int size = vist_page_file_size(name.c_str());
  // Size 0 is an empty file, not a missing one.
  if (size < 0) raise_error(error::file_not_found);
  std::string content(static_cast<std::size_t>(size), '\0');
  if (size > 0)
    vist_page_file_read(name.c_str(), reinterpret_cast<std::uint8_t*>(content.data()), size);
  return std::make_unique<CopiedFile>(std::move(content));
}

}  // namespace vist
