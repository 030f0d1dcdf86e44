// Where the help file lies.
#include "app/help_file.h"

#include "app/logical_dirs.h"
#include "platform/files.h"

namespace core {

std::string app_help_file() {
  std::string beside = ld_get(LogicalDir::kDirMFD) + "TOV.HLP";
  if (!ld_get(LogicalDir::kDirMFD).empty() && platform::file_access(beside, platform::kAccessExists)) return beside;
  return "TOV.HLP";
}

}  // namespace core
