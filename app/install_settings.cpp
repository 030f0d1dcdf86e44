// Installation settings read from "brindlemarch.conf" in the installation's settings folder.
#include "app/install_settings.h"

#include <map>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/files.h"

namespace core {

namespace {

// Looks up named settings, first among the overrides and then among the values parsed from the
// settings file. Lookups go through settings(), which keeps both maps in the context and reads the
// file on first use, so a new context starts with a fresh read and no overrides. The number lookup
// builds on the text lookup, and the job bounds on the number lookup.
constexpr size_t kSettingsFileMax = 256 * 1024;

struct InstallSettings : ContextState {
  bool loaded = false;
  std::map<std::string, std::string, std::less<>> values;
  std::map<std::string, std::string, std::less<>> overrides;
};

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= 32) ++b;
  while (e > b && uint8_t(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

InstallSettings& settings() {
  InstallSettings& s = app().state<InstallSettings>();
  if (s.loaded) return s;
  // Set before the read, so a file that is missing or can't be read is not tried again in this
  // context.
  s.loaded = true;
  std::string text;
  if (!platform::file_read_small(path_resolve(kInstallSettingsFile), kSettingsFileMax, text)) return s;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // Trimming also drops the carriage return of a CRLF line.
    std::string line = trimmed(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string name = trimmed(std::string_view(line).substr(0, eq));
    // The first line of a name counts, as a reader of the file would expect.
    if (!name.empty()) s.values.emplace(name, trimmed(std::string_view(line).substr(eq + 1)));
  }
  return s;
}

}  // namespace

std::string install_setting(std::string_view name) {
  InstallSettings& s = settings();
  if (auto o = s.overrides.find(name); o != s.overrides.end()) return o->second;
  auto v = s.values.find(name);
  return v == s.values.end() ? std::string() : v->second;
}

int64_t install_setting_number(std::string_view name, int64_t fallback, int64_t minimum) {
  std::string v = install_setting(name);
  if (v.empty()) return fallback;
  int64_t unit = 1;
  switch (v.back()) {
    case 'K': case 'k': unit = int64_t(1) << 10; break;
    case 'M': case 'm': unit = int64_t(1) << 20; break;
    case 'G': case 'g': unit = int64_t(1) << 30; break;
    default: break;
  }
  if (unit != 1) v.pop_back();
  // At most 15 digits keep n below 10^15, so the loop can't overflow; a lone "K" is empty by now.
  if (v.empty() || v.size() > 15) return fallback;
  int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return fallback;
    n = n * 10 + (c - '0');
  }
  // Checked before multiplying: with G the largest n is 8589934591, so "8589934592G" gives the
  // fallback instead of overflowing.
  if (n > INT64_MAX / unit) return fallback;
  n *= unit;
  return n < minimum ? fallback : n;
}

void install_setting_override(std::string_view name, std::string_view value) {
  InstallSettings& s = settings();
  // An empty value uncovers the file's setting again.
  if (value.empty())
    s.overrides.erase(std::string(name));
  else
    s.overrides[std::string(name)] = std::string(value);
}

JobBounds install_job_bounds() {
  JobBounds b;
  // With a minimum of 1, a setting of "0" yields the default, not a bound of zero.
  b.unpacked_bytes = install_setting_number("MaxJobUnpackedBytes", int64_t(1) << 30, 1);
  b.unpack_ratio = install_setting_number("MaxUnpackRatio", 200, 1);
  b.copies = install_setting_number("MaxCopiesPerElement", 10000, 1);
  b.labels = install_setting_number("MaxLabelsPerJob", 1000000, 1);
  return b;
}

}  // namespace core
