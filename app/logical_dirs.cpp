// Logical directory table and path routines.
#include "app/logical_dirs.h"

#include <algorithm>

#include "app/context.h"
#include "app/text.h"
#include "platform/install_layout.h"
#include "platform/paths.h"

namespace core {

namespace {
// Maps four-character prefixes to the directories held in the context and builds real paths from
// names that use them. The position of a prefix here is its directory index, so the order must
// match the kDir constants. ld_setup_startup fills the table through ld_set, and the path routines
// read it on each call. Names from a job take a stricter route, which accepts only files directly
// in a known folder within the data directory.
const char* const kPrefixes[AppContext::kDirectoryCount] = {
    "PRG:", "DAT:", "SHA:", "USR:", "EXT:", "TMP:", "MFD:", "BIN:", "ETC:", "UP1:", "UP2:", "BMP:", "MDD:", "MDX:"};

std::string slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A colon counts as a separator, so "ETC:a.conf" splits into "ETC:" and "a.conf".
size_t last_separator(std::string_view path) { return path.find_last_of(":/\\"); }
}  // namespace

int ld_set(int index, std::string_view value) {
  if (index < 0 || index >= AppContext::kDirectoryCount) return kDirIndexError;
  std::string result;
  size_t colon = value.find(':');
  if (colon != std::string_view::npos) {
    result = ld_resolve_prefix(value.substr(0, colon + 1));
    result += value.substr(colon + 1);
  } else {
    result = std::string(value);
  }
  result = slashes(result);
  if (!result.empty() && result.back() != '/' && result.size() < 255) result += '/';
  if (result.size() > 255) return kDirIndexError;
  AppContext& ctx = app();
  ctx.directories[index] = result;
  if (index == ld_index(LogicalDir::kDirMFD) && ctx.documents_folder_flag == 0) {
    ctx.directories[ld_index(LogicalDir::kDirMDD)] = result;
    ctx.directories[ld_index(LogicalDir::kDirMDX)] = result;
  }
  return 0;
}

std::string ld_get(int index, int* code) {
  if (index < 0 || index >= AppContext::kDirectoryCount) {
    if (code) *code = kDirIndexError;
    return {};
  }
  if (code) *code = 0;
  return app().directories[index];
}

// The whole text must equal a prefix, in either case. Anything else comes back unchanged, which
// path_resolve_job_name uses to recognise an unknown prefix.
std::string ld_resolve_prefix(std::string_view text) {
  if (txt_equal_nocase(text, "CWD:")) return "./";
  for (int i = 0; i < AppContext::kDirectoryCount; ++i)
    if (txt_equal_nocase(text, kPrefixes[i])) return app().directories[i];
  return std::string(text);
}

std::string path_dir_part(std::string_view path) {
  size_t p = last_separator(path);
  if (p == std::string_view::npos) return {};
  return slashes(path.substr(0, p + 1));
}

std::string path_file_part(std::string_view path) {
  size_t p = last_separator(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string path_base_name(std::string_view path) {
  std::string f = path_file_part(path);
  size_t dot = f.rfind('.');
  // Cuts at the last dot only: "a.tar.gz" gives "a.tar".
  if (dot != std::string::npos) f.resize(dot);
  return f;
}

std::string path_extension(std::string_view path) {
  size_t dot = path.rfind('.');
  size_t sep = last_separator(path);
  // A dot before the last separator belongs to a folder, so "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
  return std::string(path.substr(dot));
}

// A directory in the path wins over the default index, and without either the bare file name
// remains. A prefix is replaced only directly before the file name: "TMP:a.txt" resolves,
// "TMP:sub/a.txt" stays as written.
std::string path_resolve(std::string_view path, int default_index) {
  std::string dir = path_dir_part(path);
  std::string file = path_file_part(path);
  std::string out;
  if (!dir.empty()) {
    out = ld_resolve_prefix(dir) + file;
  } else if (default_index >= 0 && default_index < AppContext::kDirectoryCount) {
    out = app().directories[default_index] + file;
  } else {
    out = file;
  }
  return slashes(out);
}

std::string path_resolve_folder_file(std::string_view path) {
  return slashes(ld_resolve_prefix(path_dir_part(path)) + path_file_part(path));
}

bool path_inside_data(std::string_view resolved) {
  const std::string& data = app().directories[ld_index(LogicalDir::kDirMDD)];
  return !data.empty() && resolved.size() > data.size() && resolved.compare(0, data.size(), data) == 0;
}

// Checks run from the form of the name to the place it leads to, and the first failure decides the
// result. Backslashes become slashes first, so both spellings meet the same checks.
JobName path_resolve_job_name(std::string_view name, int default_index, std::string* resolved) {
  std::string n = slashes(name);
  // Cleared at the start, so a refused name leaves no path behind.
  if (resolved) resolved->clear();
  std::string file = path_file_part(n);
  if (file.empty() || file == "." || file == "..") return JobName::kEmpty;
  for (char c : n)
    if (uint8_t(c) < 32) return JobName::kEmpty;
  if (n[0] == '/') return JobName::kAbsolute;
  // ".." as any part of the name, also behind a prefix.
  for (size_t p = n.find(".."); p != std::string::npos; p = n.find("..", p + 1)) {
    bool starts = p == 0 || n[p - 1] == '/' || n[p - 1] == ':';
    bool ends = p + 2 == n.size() || n[p + 2] == '/';
    // Only a whole part counts: "TMP:../x" is refused, while "a..b" passes.
    if (starts && ends) return JobName::kParentFolder;
  }
  std::string dir = path_dir_part(n);
  std::string folder;
  if (dir.empty()) {
    if (default_index < 0 || default_index >= AppContext::kDirectoryCount) return JobName::kOutside;
    folder = app().directories[default_index];
  } else {
    // Only a whole prefix directly before the file name; folders below it are not named.
    if (dir.size() != 4 || dir[3] != ':') return JobName::kSubFolder;
    if (txt_equal_nocase(dir, "CWD:")) return JobName::kOutside;
    folder = ld_resolve_prefix(dir);
    if (folder == dir) return JobName::kSubFolder;  // no prefix of ours
  }
  std::string path = slashes(folder + file);
  // A known prefix can still lead elsewhere: with ETC: at "/etc/brindlemarch/" and the data in
  // another folder, "ETC:x" is refused here.
  if (!path_inside_data(path)) return JobName::kOutside;
  if (resolved) *resolved = path;
  return JobName::kOk;
}

const char* path_job_name_reason(JobName check) {
  switch (check) {
    case JobName::kOk: return "";
    case JobName::kEmpty: return "no file name";
    case JobName::kAbsolute: return "an absolute path";
    case JobName::kParentFolder: return "a parent folder";
    case JobName::kSubFolder: return "a folder";
    case JobName::kOutside: return "a folder outside the data directory";
  }
  return "";
}

void ld_setup_startup() {
  AppContext& ctx = app();
  ctx.product_name = "Brindlemarch";
  ctx.documents_folder_flag = 1;

  std::string program = platform::program_file();
  std::string program_folder = path_dir_part(program);
  if (program_folder.empty()) program_folder = "./";

  std::string docs = platform::documents_folder();
  std::string data = docs.empty() ? std::string() : docs + "/" + ctx.product_name;
  // A documents folder too long for a directory entry counts as unavailable, so that the
  // data never lands in whatever the current folder happens to be.
  if (!docs.empty() && data.size() < 255) {
    platform::make_private_folder(data);
    ld_set(LogicalDir::kDirMDD, data);
    ld_set(LogicalDir::kDirMDX, data);
  } else {
    ld_set(LogicalDir::kDirMDD, program_folder);
    ld_set(LogicalDir::kDirMDX, program_folder);
  }
  ld_set(LogicalDir::kDirMFD, program_folder);
  for (LogicalDir i : {LogicalDir::kDirPRG, LogicalDir::kDirBIN, LogicalDir::kDirETC}) ld_set(i, "MFD:");
  for (LogicalDir i : {LogicalDir::kDirDAT, LogicalDir::kDirSHA, LogicalDir::kDirUSR, LogicalDir::kDirEXT,
                       LogicalDir::kDirTMP, LogicalDir::kDirUP1, LogicalDir::kDirUP2})
    ld_set(i, "MDD:");
  ld_set(LogicalDir::kDirBMP, "MDD:pictures");
  // The installation settings: beside the program in the build, /etc/brindlemarch/ (or the
  // etc of the tree) once installed.
  std::string settings = platform::settings_folder();
  ld_set(LogicalDir::kDirETC, settings.empty() ? std::string("MFD:") : settings);
}

}  // namespace core
