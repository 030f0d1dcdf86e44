// The reply queue's journal: one line per entry, appended while the run lasts, folded into
// "replyq.t" under the queue file's lock.
#include "job/reply_journal.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "platform/files.h"
#include "platform/system.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace job {

namespace {

constexpr const char* kQueue = "replyq.t";
constexpr const char* kJournalHead = "replyq.";
constexpr const char* kJournalTail = ".jrn";

struct Entry {
  std::string wid, id, start, stop;
};

// This run's journal, locked while the run lasts so that no other start folds it meanwhile.
struct JournalState : ContextState {
  int fd = -1;
  std::string path;
  bool pending = false;
  ~JournalState() override { platform::file_close(fd); }
};
JournalState& journal() { return app().state<JournalState>(); }

// Fields travel tab-separated; a tab, line break or "%" inside one is written as "%XX".
void escape_into(std::string& out, std::string_view field) {
  static const char* hex = "0123456789ABCDEF";
  for (char c : field) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      out += '%';
      out += hex[(unsigned char)c >> 4];
      out += hex[(unsigned char)c & 15];
    } else {
      out += c;
    }
  }
}

std::string unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size()) {
      out += char(std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The whole lines of a journal; a line cut short at the end (never written whole) is left out.
std::vector<Entry> parse(const std::string& text) {
  std::vector<Entry> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    std::string_view f[4];
    size_t n = 0, start = 0;
    while (n < 4) {
      size_t tab = line.find('\t', start);
      f[n++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (n == 4) out.push_back({unescape(f[0]), unescape(f[1]), unescape(f[2]), unescape(f[3])});
  }
  return out;
}

std::string queue_data_path(TableHandle q) {
  std::string path = tb_datapath(q);
  if (tb_kind(q) == 'X' || tb_kind(q) == 'Y') path += ".xml";
  return path_resolve(path, LogicalDir::kDirDAT);
}

std::string key_of(TableHandle q, const char* record, int wid_index, int id_index) {
  std::string wid, id;
  tb_getfrom(q, wid_index, record, wid);
  tb_getfrom(q, id_index, record, id);
  return wid + '\0' + id;
}

// Each entry replaces the first queue record of its workstation and reply id and is appended,
// as one batch of changes, then the queue is saved (merged with what others saved meanwhile).
bool fold(TableHandle q, const std::vector<Entry>& entries) {
  if (entries.empty()) return true;
  tb_refresh(q);
  int wid_index = tb_fieldindex(q, "WID"), id_index = tb_fieldindex(q, "ID");
  int start_index = tb_fieldindex(q, "TIME_START"), stop_index = tb_fieldindex(q, "TIME_STOP");
  if (wid_index < 0 || id_index < 0) return false;
  const size_t len = size_t(tb_record_length(q));
  std::vector<std::string> records;
  std::unordered_map<std::string, std::set<size_t>> where;
  for (int n = 1; n <= tb_used(q); ++n) {
    const char* r = tb_record(q, n);
    records.emplace_back(r, len);
    where[key_of(q, r, wid_index, id_index)].insert(records.size() - 1);
  }
  std::vector<TableChange> changes;
  changes.reserve(entries.size() + 8);
  for (const Entry& e : entries) {
    (void)tb_clear(q);
    tb_set(q, wid_index, e.wid);
    tb_set(q, id_index, e.id);
    if (start_index >= 0) tb_set(q, start_index, e.start);
    if (stop_index >= 0) tb_set(q, stop_index, e.stop);
    std::string record(tb_buffer(q));
    std::set<size_t>& same = where[key_of(q, record.data(), wid_index, id_index)];
    if (!same.empty()) {
      changes.push_back({TableChange::Kind::Delete, records[*same.begin()], {}});
      same.erase(same.begin());
    }
    records.push_back(record);
    same.insert(records.size() - 1);
    changes.push_back({TableChange::Kind::Append, {}, std::move(record)});
  }
  tb_apply_changes(q, std::move(changes));
  return tb_save(q) == 0;
}

}  // namespace

TableHandle rj_queue() {
  TableHandle q = tb_find(kQueue);
  if (!q) q = tb_find(std::string("DAT:") + kQueue);
  if (!q && vfh_exists(kQueue) == 0) q = tb_open(kQueue);
  return q;
}

void rj_record(std::string_view wid, std::string_view id, std::string_view time_start, std::string_view time_stop) {
  JournalState& j = journal();
  if (j.fd < 0) {
    TableHandle q = rj_queue();
    if (!q) return;
    j.path = path_dir_part(queue_data_path(q)) + kJournalHead + platform::unique_name_part() + kJournalTail;
    j.fd = platform::file_create_journal(j.path);
    if (j.fd < 0) return;
  }
  std::string line;
  escape_into(line, wid);
  line += '\t';
  escape_into(line, id);
  line += '\t';
  escape_into(line, time_start);
  line += '\t';
  escape_into(line, time_stop);
  line += '\n';
  // One write: a run killed at any moment leaves whole lines before the last label.
  platform::file_write(j.fd, line.data(), line.size());
  j.pending = true;
}

bool rj_fold_own() {
  if (!app().has_state<JournalState>()) return true;
  JournalState& j = journal();
  if (j.fd < 0 || !j.pending) return true;
  TableHandle q = rj_queue();
  std::string text;
  if (!q || !platform::file_read_all(j.fd, text)) return false;
  if (!fold(q, parse(text))) return false;
  platform::file_truncate(j.fd);
  j.pending = false;
  return true;
}

void rj_close_own() {
  if (!app().has_state<JournalState>()) return;
  JournalState& j = journal();
  if (j.fd < 0) return;
  // A journal whose entries are all in the queue is removed while it is still locked; one
  // that could not be folded stays for a later start.
  if (!j.pending) platform::file_remove(j.path);
  platform::file_close(j.fd);
  j.fd = -1;
}

void rj_fold_left_over() {
  TableHandle q = rj_queue();
  if (!q) return;
  std::string folder = path_dir_part(queue_data_path(q));
  const std::string own = app().has_state<JournalState>() ? journal().path : std::string();
  std::error_code ec;
  std::vector<std::string> found;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(kJournalHead, 0) != 0 || name.size() <= 11 || name.compare(name.size() - 4, 4, kJournalTail) != 0)
      continue;
    if (folder + name != own) found.push_back(folder + name);
  }
  for (const std::string& path : found) {
    // A journal whose run still lives is locked; one folded and removed meanwhile is gone.
    int fd = platform::file_open_journal(path);
    if (fd < 0) continue;
    std::string text;
    if (platform::file_is_current(fd, path) && platform::file_read_all(fd, text) && fold(q, parse(text)))
      platform::file_remove(path);
    platform::file_close(fd);
  }
}

}  // namespace job
