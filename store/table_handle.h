// The handle by which everything outside the storage layer names an open table.
#pragma once
#include "app/handle_registry.h"

namespace store {

struct Table;
// Names an open table by number and generation: once the table is closed its handles find
// nothing, even when a newer table has the same number.
using TableHandle = core::TypedHandle<Table>;

}  // namespace store
