// Temporary, saved and reply files of a job, and the reply queue.
#include "job/job_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/context.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/protected_files.h"
#include "job/reply_journal.h"
#include "net/archive.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text_utf8.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;
using namespace net;

namespace job {

namespace {

// The most characters of a folder or file path the job keeps.
constexpr size_t kPathMax = 255;

struct ReplyDirectory : ContextState {
  bool on = false;
  std::string REPLYDIR;    // as stored
  std::string REPLYFILEP;  // as stored
};

ReplyDirectory& reply_state() { return app().state<ReplyDirectory>(); }

std::string data_folder() { return ld_get(LogicalDir::kDirDAT); }

// Replaces the first occurrence of a placeholder.
void replace_first(std::string& text, std::string_view placeholder, std::string_view value) {
  size_t p = text.find(placeholder);
  if (p != std::string::npos) text.replace(p, placeholder.size(), value);
}

std::string two_digits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

}  // namespace

std::string jf_temp_folder() { return data_folder() + "_tmp/"; }
std::string jf_save_folder() { return data_folder() + "_save/"; }
std::string jf_export_folder() { return data_folder() + "export/"; }

bool jf_make_folder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (platform::folder_exists(f) || platform::make_folder(f)) return true;
  log_message("Log error cant create path " + folder);
  return false;
}

std::string jf_unique_part() { return platform::unique_name_part(); }

bool jf_decide_reply_mode(std::string_view workstation_id) {
  ReplyDirectory& s = reply_state();
  s = ReplyDirectory{};
  // The site's table, read at the start while the site's tables are authoritative, stays as read.
  TableHandle t = tb_find("vxpodma.t");
  if (!t || !tb_read_only(t)) t = tb_open("vxpodma.t");
  if (!t) return false;
  int id = tb_fieldindex(t, "ID");
  for (TbResult r = tb_first(t); r == TbResult::kOk; r = tb_next(t)) {
    if (tb_get(t, id) != workstation_id) continue;
    s.on = true;
    s.REPLYDIR = tb_get(t, "REPLYDIR");
    s.REPLYFILEP = tb_get(t, "REPLYFILEP");
    break;
  }
  return s.on;
}

bool jf_reply_mode() { return app().has_state<ReplyDirectory>() && reply_state().on; }

std::string jf_reply_folder() {
  if (!jf_reply_mode()) return {};
  // The table holds Windows-1252; the folder is named on disk in UTF-8.
  std::string dir = platform::text_to_system(reply_state().REPLYDIR);
  for (char& c : dir)
    if (c == '\\') c = '/';
  // The folder part is judged without a trailing slash, so that "replies/" is still a bare name.
  std::string bare = dir;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  bool has_prefix = bare.size() >= 4 && bare[3] == ':';
  if (has_prefix) {
    dir = ld_resolve_prefix(dir.substr(0, 4)) + dir.substr(4);
  } else if (bare.empty() || (bare[0] != '/' && (path_dir_part(bare).empty() || bare.rfind("./", 0) == 0))) {
    if (bare.rfind("./", 0) == 0) dir = dir.substr(2);
    dir = data_folder() + dir;
  }
  txt_folder_end(dir);
  return txt_copy(dir, kPathMax);
}

std::string jf_apply_pattern(std::string_view pattern, std::string_view document_name) {
  std::string name = path_file_part(document_name);
  std::string out(pattern);
  platform::LocalTime now = platform::local_time();
  replace_first(out, "%f", path_base_name(name));
  replace_first(out, "%e", path_extension(name));
  replace_first(out, "%d", two_digits(now.year) + two_digits(now.month) + two_digits(now.day));
  replace_first(out, "%t", two_digits(now.hour) + two_digits(now.minute) + two_digits(now.second));
  replace_first(out, "%m", std::to_string(platform::tick_count()));
  replace_first(out, "%i", std::to_string(platform::process_id()));
  return txt_copy(out, kPathMax);
}

StoreResult jf_store_document(std::string_view prefix, std::string_view extension, bool unique, bool write, bool zip,
                              const char* bytes, size_t count, std::string& path, UnpackBudget* budget) {
  path.clear();
  std::string folder = jf_temp_folder();
  if (!jf_make_folder(folder)) return StoreResult::kStoreNoFolder;
  // Names come from the job: only file parts may take part, never folders or "..".
  // The job's text is Windows-1252; the name on disk is UTF-8.
  std::string name = platform::text_to_system(path_file_part(prefix));
  if (unique) name += jf_unique_part();
  std::string ext = platform::text_to_system(path_file_part(extension));
  std::string full = folder + name + ext;
  if (name.empty() || name == "." || name == ".." || full.size() > 255) {
    log_message("ERROR savetemp/uncompressing");
    return StoreResult::kStoreBadName;
  }
  if (jf_protected_file(full)) {
    log_message("Document refused: " + name + ext + " (a file of the program)");
    return StoreResult::kStoreBadName;
  }
  path = full;
  if (!write) return StoreResult::kStoreOk;
  std::string written = zip ? folder + name + ".zip" : full;
  if (!platform::file_replace(written, bytes, count, 0600)) {
    log_message("ERROR WRITING FILE");
    return StoreResult::kStoreWrite;
  }
  if (!zip) return StoreResult::kStoreOk;
  platform::ZipLimits limits;
  uint64_t unpacked = 0;
  if (budget) {
    limits.total_bytes = budget->bytes_left > 0 ? uint64_t(budget->bytes_left) : 0;
    limits.ratio = budget->ratio > 0 ? uint64_t(budget->ratio) : 0;
    limits.written = &unpacked;
  }
  int h = arc_create(0, written, kArcUnpackOnly, 0, "");
  int r = arc_unpack(h, kArcOptionRename, 0, "*.*", folder, full, limits);
  if (budget) budget->used = (long long)unpacked;
  if (r == kArcTooLarge) {
    vfh_delete(written);
    return StoreResult::kStoreTooLarge;
  }
  if (r != 0) return StoreResult::kStoreUnpack;
  vfh_delete(written);
  return StoreResult::kStoreOk;
}

std::string jf_save_target(std::string_view document_name) {
  std::string name = path_file_part(document_name);
  if (jf_reply_mode()) {
    std::string folder = jf_reply_folder();
    if (!jf_make_folder(folder)) return {};
    const std::string& pattern = reply_state().REPLYFILEP;
    std::string file = pattern.empty() ? name : jf_apply_pattern(pattern, name);
    return txt_copy(folder + platform::text_to_system(file), kPathMax);
  }
  std::string folder = jf_save_folder();
  if (!jf_make_folder(folder)) return {};
  return txt_copy(folder + platform::text_to_system(name), kPathMax);
}

int jf_save_document(const std::string& stored_file, std::string_view document_name) {
  std::string target = jf_save_target(document_name);
  if (target.empty() || path_file_part(target).empty()) return -1;
  // A save folder may be shared: the copy replaces what stands there, a link too, and never
  // replaces a file of the program.
  if (jf_protected_file(target)) {
    log_message("Document refused: " + path_file_part(target) + " (a file of the program)");
    return kSaveRefused;
  }
  return platform::file_copy_replace(stored_file, target, 0600) ? 0 : -1;
}

void jf_record_pending_reply(TableHandle data) {
  if (!data) return;
  std::string id = tb_get(data, "reply_id");
  long wait_min = txt_to_long(tb_get(data, "reply_wait_min"));
  long wait_max = txt_to_long(tb_get(data, "reply_wait_max"));
  rj_record(job_run().args.wid, id, txt_time_plus(wait_min), txt_time_plus(wait_max));
}

void jf_apply_response(TableHandle response) {
  TableHandle q = rj_queue();
  if (!q || !response) return;
  // The entries this run recorded are in the queue before the answer is applied to it.
  rj_fold_own();
  tb_refresh(q);
  int id_index = tb_fieldindex(response, "ID");
  int status_index = tb_fieldindex(response, "STATUS");
  int queue_id = tb_fieldindex(q, "ID");
  const size_t len = size_t(tb_record_length(q));
  std::vector<bool> gone(size_t(tb_used(q)) + 1, false);
  std::vector<TableChange> changes;
  for (int n = 1; n <= tb_used(response); ++n) {
    if (tb_setcurrent(response, n) != n || tb_reload(response) != TbResult::kOk) break;
    std::string id = tb_get(response, id_index);
    if (txt_to_long(tb_get(response, status_index)) <= 0) continue;
    // The first queue record with that reply id, of any workstation.
    for (int r = 1; r <= tb_used(q); ++r) {
      if (gone[size_t(r)]) continue;
      std::string value;
      tb_getfrom(q, queue_id, tb_record(q, r), value);
      if (value != id) continue;
      gone[size_t(r)] = true;
      changes.push_back({TableChange::Kind::Delete, std::string(tb_record(q, r), len), {}});
      break;
    }
  }
  tb_apply_changes(q, std::move(changes));
  tb_save(q);
}

void jf_end_of_run() {
  rj_fold_own();
  rj_close_own();
}

void jf_remove_stale_documents() {
  std::string folder = jf_temp_folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  int64_t now = platform::time_now();
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool pdf = name.rfind("p_", 0) == 0 && name.size() >= 6 && name.compare(name.size() - 4, 4, ".pdf") == 0;
    bool generic = name.rfind("f_", 0) == 0;
    if (!pdf && !generic) continue;
    std::string path = folder + name;
    int64_t changed = platform::file_mtime(path);
    if (changed >= 0 && now - changed > kStaleSeconds) platform::file_remove(path);
  }
}

}  // namespace job
