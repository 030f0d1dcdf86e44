// The files a job may never replace, and where a reply file may go.
#include "job/protected_files.h"

#include <filesystem>
#include <system_error>

#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_files.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace core;

namespace job {

namespace {

namespace fs = std::filesystem;

// The folder as the system sees it (links resolved as far as the folder exists).
std::string real_folder(std::string_view folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(std::string(folder)), ec);
  if (ec) p = fs::path(std::string(folder)).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool inside(const std::string& folder, const std::string& root) {
  return !root.empty() && (folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                                              folder[root.size()] == '/'));
}

// Names of the data directory that the program keeps: its logs, markers and tables.
bool program_name_in_data(const std::string& lower) {
  static const char* const kNames[] = {"plog.txt", "plogprev.txt", "log.txt", "dump.txt", "_pida",
                                       "brindlemarch.conf"};
  for (const char* n : kNames)
    if (lower == n) return true;
  // The PDF print lock carries the computer name; the reply queue's own files its name.
  return lower.rfind("_pidb", 0) == 0 || lower.rfind("replyq.", 0) == 0;
}

}  // namespace

bool jf_protected_file(std::string_view resolved_path) {
  std::string path = txt_copy(resolved_path, 4096);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string name = path_file_part(path);
  std::string lower = name;
  txt_lower(lower);
  // Tables: description files and their fixed-length or XML data files, wherever they lie.
  if (ends_with(lower, ".t") || ends_with(lower, ".tab") || ends_with(lower, ".tab.xml")) return true;
  std::string folder = real_folder(path_dir_part(path).empty() ? "." : path_dir_part(path));
  // Program files and installation settings; a program folder that is the data directory
  // itself (no documents folder) is judged by the names below.
  std::string program = real_folder(ld_get(LogicalDir::kDirMFD)), data = real_folder(ld_get(LogicalDir::kDirMDD));
  if (program != data && inside(folder, program)) return true;
  if (inside(folder, real_folder(platform::config_home() + "/brindlemarch"))) return true;
  if (folder == data && program_name_in_data(lower)) return true;
  return false;
}

std::string jf_reply_file_path(std::string_view reply_file, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return std::string();
  };
  std::string reply = txt_copy(reply_file, 255);
  for (char& c : reply)
    if (c == '\\') c = '/';
  std::string file = path_file_part(reply);
  if (file.empty() || file == "." || file == "..") return refuse("no file name");
  for (size_t p = reply.find(".."); p != std::string::npos; p = reply.find("..", p + 1)) {
    bool starts = p == 0 || reply[p - 1] == '/' || reply[p - 1] == ':';
    bool ends = p + 2 == reply.size() || reply[p + 2] == '/';
    if (starts && ends) return refuse("a parent folder");
  }
  std::string path = path_resolve(reply);
  std::string folder = real_folder(path_dir_part(path).empty() ? "." : path_dir_part(path));
  std::string reply_dir = jf_reply_mode() ? real_folder(jf_reply_folder()) : std::string();
  if (!inside(folder, real_folder(ld_get(LogicalDir::kDirMDD))) && !inside(folder, reply_dir))
    return refuse("outside the data directory and the reply directory");
  if (jf_protected_file(path)) return refuse("a file of the program");
  if (platform::file_is_link(path)) return refuse("a link");
  return path;
}

}  // namespace job
