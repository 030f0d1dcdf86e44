// The built-in system table "vsys": the label origin and three values for the templates.
#pragma once
#include "store/table_handle.h"

namespace job {

// The table's XML text as the program holds it.
const char* vsys_text();
// Builds "vsys" from its text (tb_fromxml); null when that fails.
store::TableHandle vsys_build();

}  // namespace job
