// The boxes of the storage layer's reports: the program's reporter for the store.
#pragma once
#include <string>
#include <string_view>

namespace job {

// The text of the "File error" box for the given failure count (retries exceeded by count - R).
std::string save_retry_text(std::string_view path, int count, int retries);
// Installs the boxes as the storage layer's reporter of this context: "tb" with the code of a
// failed table operation, "scandata" with the number of a damaged description block, the
// unknown keyword's text, and "File error" (Retry, Cancel) when a save cannot have its lock.
void store_boxes_install();

}  // namespace job
