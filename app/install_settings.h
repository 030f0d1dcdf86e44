// Installation settings: "name=value" lines of "brindlemarch.conf" in the installation's
// settings folder ("ETC:": beside the program in the build, /etc/brindlemarch/ once
// installed), which an administrator edits for the whole installation (the bounds of a job,
// trusted hosts, certificate authorities, the default login). Read once per run; "#" starts a
// comment line, and a setting left out has its default.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The settings file as a logical path.
inline constexpr const char* kInstallSettingsFile = "ETC:brindlemarch.conf";

// The value of a setting as written (blanks around it removed); empty when it is not set.
std::string install_setting(std::string_view name);
// A number setting: the decimal value when it is set and is a number of at least minimum,
// else the default. A value with the suffix K, M or G counts in units of 1024.
int64_t install_setting_number(std::string_view name, int64_t fallback, int64_t minimum = 0);
// For tests and fuzzing: a setting that overrides the file for this context (empty: removed).
void install_setting_override(std::string_view name, std::string_view value);

// The bounds of one job and of one server answer, each with its default.
struct JobBounds {
  int64_t unpacked_bytes;  // "MaxJobUnpackedBytes": unpacked size of a whole job, 1 GiB
  int64_t unpack_ratio;    // "MaxUnpackRatio": a member's size against its compressed size, 200
  int64_t copies;          // "MaxCopiesPerElement": copies of one element, 10,000
  int64_t labels;          // "MaxLabelsPerJob": records times copies in one job, 1,000,000
};
JobBounds install_job_bounds();

}  // namespace core
