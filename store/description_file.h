// The reader of table description files (".t"): keywords, RECORD, RELATION and INDEX blocks.
#pragma once
#include <string_view>

#include "store/table.h"

// Fills t from the description file at description_path; false when it cannot be opened.
bool tb_readdesc(Table* t, std::string_view description_path, std::string_view alias = {});
