// Logical directories ("DAT:", "MDD:", ...) and the path routines that resolve them.
// Inside the program every backslash of a path becomes a slash and folders end with "/".
#pragma once
#include <string>
#include <string_view>

namespace core {

enum class LogicalDir {
  kDirPRG = 0, kDirDAT = 1, kDirSHA = 2, kDirUSR = 3, kDirEXT = 4, kDirTMP = 5, kDirMFD = 6,
  kDirBIN = 7, kDirETC = 8, kDirUP1 = 9, kDirUP2 = 10, kDirBMP = 11, kDirMDD = 12, kDirMDX = 13,
};
// The entry of a logical directory among the context's directories.
constexpr int ld_index(LogicalDir dir) { return static_cast<int>(dir); }
constexpr int kDirIndexError = 601;
// A default index above 13 means "no default folder".
constexpr int kNoDefaultDir = 99;

// Sets directory index to value ("MFD:bin" resolves the prefix); 0 or 601.
int ld_set(int index, std::string_view value);
inline int ld_set(LogicalDir dir, std::string_view value) { return ld_set(ld_index(dir), value); }
// The folder of index; 601 in *code for an index above 13.
std::string ld_get(int index, int* code = nullptr);
inline std::string ld_get(LogicalDir dir) { return ld_get(ld_index(dir)); }
// The folder for a whole prefix text such as "mdd:"; any other text unchanged.
std::string ld_resolve_prefix(std::string_view text);

std::string path_dir_part(std::string_view path);
std::string path_file_part(std::string_view path);
std::string path_base_name(std::string_view path);
std::string path_extension(std::string_view path);
// A bare file name goes into the default logical directory; a prefixed one into its folder.
std::string path_resolve(std::string_view path, int default_index);
inline std::string path_resolve(std::string_view path, LogicalDir default_dir = LogicalDir::kDirDAT) {
  return path_resolve(path, ld_index(default_dir));
}
// The resolved directory part followed by the file part, with no default folder.
std::string path_resolve_folder_file(std::string_view path);

// Names that come with a job (pictures, local templates and forms) may only name a file in a
// folder of the data directory: a bare file name goes into the default folder, a prefix
// ("DAT:", "MDD:", ...) is honoured when its folder lies inside the data directory.
enum class JobName { kOk, kEmpty, kAbsolute, kParentFolder, kSubFolder, kOutside };
JobName path_resolve_job_name(std::string_view name, int default_index, std::string* resolved);
inline JobName path_resolve_job_name(std::string_view name, LogicalDir default_dir, std::string* resolved) {
  return path_resolve_job_name(name, ld_index(default_dir), resolved);
}
// A short English reason for a refused name, for the log ("an absolute path", ...).
const char* path_job_name_reason(JobName check);
// True when a resolved path lies inside the data directory ("MDD:").
bool path_inside_data(std::string_view resolved);

// Start-up layout: data directory = documents folder + "/" + product name + "/" (created),
// program folder from the running program; the other entries flat on one of the two, but
// for "BMP:", the pictures a job brings, which is the folder "pictures" of the data
// directory: the program folder belongs to the installation and is never written by a job.
void ld_setup_startup();

}  // namespace core
