// The check of table files told: in words for a person, or as one JSON
// document for scripts (its shape: docs/vist-check.schema.json).
#pragma once

#include <string>
#include <string_view>

#include "frontend/table_check.h"

namespace vist {

// All six files, then a line for each system and one for the whole.
// `folder` names where the files were looked for ("/home/me/tables", "the
// current folder /home/me"). UTF-8, ending in a line feed.
std::string table_check_text(const TablesCheck& check, std::string_view folder);

// One file's findings, as in the words above.
std::string table_file_text(const TableFileCheck& file);

// The document, UTF-8, ending in a line feed.
std::string table_check_json(const TablesCheck& check, std::string_view folder);

// One file's part of the document, by itself.
std::string table_file_json(const TableFileCheck& file);

}  // namespace vist
