// The page's check of a table file as it is loaded: the same check and the
// same words as `vist check`.
#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/table_check.h"
#include "frontend/table_check_report.h"
#include "os/web/page.h"

extern "C" void vist_page_check_table(const char* name, const char* bytes, int length) {
  const vist::TableFileCheck file = vist::check_table_file(
      name, std::string_view(bytes, static_cast<std::size_t>(length < 0 ? 0 : length)));
  const std::string words = vist::table_file_text(file);
  const std::string record = vist::table_file_json(file);
  vist_page_table_checked(words.data(), static_cast<int>(words.size()), record.data(),
                          static_cast<int>(record.size()), file.has_fault() ? 1 : 0);
}
