// The reader of table description files (".t"): keywords, RECORD, RELATION and INDEX blocks
// (inside the storage layer: it fills a Table object).
#pragma once
#include <string_view>

#include "store/table_object.h"

namespace store {

// Fills t from the description file at description_path; false when it cannot be opened.
bool tb_readdesc(Table* t, std::string_view description_path, std::string_view alias = {});

}  // namespace store
