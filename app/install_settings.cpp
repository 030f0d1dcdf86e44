// Reading the installation settings file.
#include "app/install_settings.h"

#include <fstream>

#include "app/logical_dirs.h"

std::string install_setting(std::string_view name) {
  std::ifstream in(path_resolve(kInstallSettingsFile, kDirETC), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != '=') continue;
    std::string value = line.substr(name.size() + 1);
    size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
  }
  return {};
}
