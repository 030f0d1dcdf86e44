// Saving a table that another process may have saved meanwhile: the changes this process made
// since it read the records are applied to the records the file holds now.
#include "store/table_merge.h"

#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/files.h"
#include "store/table_object.h"
#include "store/table_xml.h"
#include "store/vfh.h"

namespace store {

namespace {

// A table of the same shape as t, not registered, for reading the file as it is now.
struct Scratch {
  Table table;
  // Copies the shape only, no records, so that reading the file leaves t untouched.
  explicit Scratch(const Table* t) {
    table.kind = t->kind;
    table.record_length = t->record_length;
    table.name = t->name;
    table.description_path = t->description_path;
    table.binary_kinds = t->binary_kinds;
    for (const auto& d : t->descriptions) {
      auto copy = std::make_unique<RecordDescription>(*d);
      // The copied description would otherwise still name t as its table. As it now points into
      // this object, a Scratch must not be copied or moved.
      copy->table = &table;
      table.descriptions.push_back(std::move(copy));
    }
    table.buffer.assign(size_t(t->record_length) + 2, 0);
  }
};

// Cuts the record block into strings of exactly record_length bytes, zero bytes included, so that
// records can be compared whole.
std::vector<std::string> records_of(const Table* t) {
  std::vector<std::string> out;
  const size_t len = size_t(t->record_length);
  out.reserve(size_t(t->used));
  for (int n = 0; n < t->used; ++n) out.emplace_back(t->records.data() + size_t(n) * len, len);
  return out;
}

// The records stand in order; each record's positions are kept by its bytes, so that finding
// the first record of given bytes stays quick however many changes there are.
class RecordList {
 public:
  // alive_ takes its size from records_, not from the parameter, which has been moved away by
  // then. This relies on records_ being declared before alive_.
  explicit RecordList(std::vector<std::string> records) : records_(std::move(records)), alive_(records_.size(), true) {
    for (size_t i = 0; i < records_.size(); ++i) where_[records_[i]].insert(i);
  }
  bool remove(const std::string& bytes) {
    size_t i;
    if (!take(bytes, &i)) return false;
    // The slot is marked and not erased, because erasing would shift the indexes held in where_.
    alive_[i] = false;
    return true;
  }
  // The new bytes take the old record's place in the order. They are also entered in where_, so a
  // later change from B to C finds the record that an earlier one turned from A into B.
  bool replace(const std::string& before, const std::string& after) {
    size_t i;
    if (!take(before, &i)) return false;
    records_[i] = after;
    where_[after].insert(i);
    return true;
  }
  void append(const std::string& bytes) {
    // The size before push_back is the index the new record will get.
    where_[bytes].insert(records_.size());
    records_.push_back(bytes);
    alive_.push_back(true);
  }
  bool contains(const std::string& bytes) const {
    auto it = where_.find(bytes);
    return it != where_.end() && !it->second.empty();
  }
  std::vector<std::string> result() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < records_.size(); ++i)
      if (alive_[i]) out.push_back(records_[i]);
    return out;
  }

 private:
  // Gives the lowest index of a record with these bytes and takes it out of where_; of equal
  // records the first one goes. The set may be left empty, hence the test for that beside the one
  // for a missing key.
  bool take(const std::string& bytes, size_t* index) {
    auto it = where_.find(bytes);
    if (it == where_.end() || it->second.empty()) return false;
    *index = *it->second.begin();
    it->second.erase(it->second.begin());
    return true;
  }
  std::vector<std::string> records_;
  std::vector<bool> alive_;
  // Holds the indexes of living records only, under their present bytes. remove, replace and
  // append keep it in step with the two vectors.
  std::unordered_map<std::string, std::set<size_t>> where_;
};

// Replaces all records of t. Capacity grows when needed but does not shrink, and unused room is
// zeroed. The strings must have at least record_length bytes, since that many are copied from
// them.
void set_records(Table* t, const std::vector<std::string>& records) {
  const size_t len = size_t(t->record_length);
  int count = int(records.size());
  if (t->capacity < count) t->capacity = count;
  t->records.assign(size_t(t->capacity) * len + 2, 0);
  for (int n = 0; n < count; ++n)
    if (len) std::memcpy(t->records.data() + size_t(n) * len, records[size_t(n)].data(), len);
  t->used = count;
  // current may equal used but not exceed it, so it is pulled back when the list became shorter.
  if (t->current > t->used) t->current = t->used;
}

}  // namespace

// A snapshot to compare with loaded_stamp, which tells whether the file has changed since the
// records were read or saved.
TableFileStamp tb_file_stamp(const std::string& resolved_path) {
  platform::FileIdentity id = platform::file_identity(resolved_path);
  TableFileStamp s;
  s.exists = id.exists;
  s.device = id.device;
  s.inode = id.inode;
  s.size = id.size;
  s.changed_ns = id.changed_ns;
  s.modified_ns = id.modified_ns;
  return s;
}

// Reads the file through a Scratch, so t keeps its records and position. On failure it returns
// false and leaves records empty.
bool tb_read_file_records(const Table* t, const std::string& resolved_path, std::vector<std::string>& records) {
  records.clear();
  Scratch s(t);
  if (t->kind == 'X' || t->kind == 'Y' || t->kind == 'Z') {
    // The resolved path of an XML table ends in ".xml", while tb_loadxml is given the path without
    // it, as in tb_open.
    std::string data_path = resolved_path;
    if (data_path.size() > 4 && data_path.compare(data_path.size() - 4, 4, ".xml") == 0)
      data_path.resize(data_path.size() - 4);
    if (tb_loadxml(&s.table, 0, data_path) != 0) return false;
  } else {
    std::string bytes;
    if (!platform::file_read_small(resolved_path, size_t(1) << 31, bytes)) return false;
    tb_load_tab_bytes(&s.table, bytes);
  }
  records = records_of(&s.table);
  return true;
}

// tb_save calls this before it writes out the records. It starts from the file's records and
// replays this process's changes: with A, B, C on disk and a change from A to A2, the result is
// A2, B, C. Edits missing from t->changes are lost in a merge. Returns how many replacements did
// not find their original, and 0 when no merge was needed.
int tb_merge_changes(Table* t, const std::string& resolved_path) {
  TableFileStamp now = tb_file_stamp(resolved_path);
  if (!now.exists || now == t->loaded_stamp) return 0;
  std::vector<std::string> disk;
  if (!tb_read_file_records(t, resolved_path, disk)) return 0;  // unreadable: ours as it is
  RecordList list(std::move(disk));
  int kept_ours = 0;
  // The order matters, since a change may refer to bytes that an earlier one produced.
  for (const TableChange& c : t->changes) {
    switch (c.kind) {
      case TableChange::Kind::Append:
        list.append(c.after);
        break;
      case TableChange::Kind::Delete:
        list.remove(c.before);  // gone already: nothing to do
        break;
      case TableChange::Kind::Replace:
        if (!list.replace(c.before, c.after)) {
          // Another process changed or deleted the record: this process's version stays.
          list.append(c.after);
          ++kept_ours;
        }
        break;
    }
  }
  set_records(t, list.result());
  return kept_ours;
}

std::vector<std::string> tb_conflicting_changes(const Table* t) {
  std::vector<std::string> out;
  if (!t || t->loaded_path.empty() || t->changes.empty()) return out;
  TableFileStamp now = tb_file_stamp(t->loaded_path);
  if (!now.exists || now == t->loaded_stamp) return out;
  std::vector<std::string> disk;
  if (!tb_read_file_records(t, t->loaded_path, disk)) return out;
  RecordList list(std::move(disk));
  for (const TableChange& c : t->changes) {
    if (c.kind == TableChange::Kind::Append) {
      list.append(c.after);
    } else if (c.kind == TableChange::Kind::Delete) {
      list.remove(c.before);
    } else if (!list.replace(c.before, c.after)) {
      out.push_back(c.before);
      list.append(c.after);
    }
  }
  return out;
}

bool tb_refresh(Table* t) {
  if (!t || t->loaded_path.empty()) return false;
  if (tb_file_stamp(t->loaded_path) == t->loaded_stamp) return false;
  std::vector<std::string> disk;
  TableFileStamp stamp = tb_file_stamp(t->loaded_path);
  if (!tb_read_file_records(t, t->loaded_path, disk)) return false;
  set_records(t, disk);
  t->changes.clear();
  t->loaded_stamp = stamp;
  return true;
}

void tb_apply_changes(Table* t, std::vector<TableChange> changes) {
  if (!t || changes.empty()) return;
  RecordList list(records_of(t));
  for (const TableChange& c : changes) {
    if (c.kind == TableChange::Kind::Append)
      list.append(c.after);
    else if (c.kind == TableChange::Kind::Delete)
      list.remove(c.before);
    else
      list.replace(c.before, c.after);
  }
  set_records(t, list.result());
  if (t->loaded_path.empty()) return;
  for (TableChange& c : changes) t->changes.push_back(std::move(c));
}

// before and after must point to record_length bytes or be null; null leaves that side of the
// change empty.
void tb_note_change(Table* t, TableChange::Kind kind, const char* before, const char* after) {
  if (t->loaded_path.empty()) return;  // tables built from text have no file to share
  TableChange c;
  c.kind = kind;
  const size_t len = size_t(t->record_length);
  if (before) c.before.assign(before, len);
  if (after) c.after.assign(after, len);
  // A replacement that changes nothing is not noted, as it could later count as a conflict if
  // another process changed that record.
  if (kind == TableChange::Kind::Replace && c.before == c.after) return;
  t->changes.push_back(std::move(c));
}

// To be called after a successful save. The new stamp keeps our own write from looking like
// another process's, and the changes must go because the file now holds them: an append replayed
// in a later merge would add its record twice.
void tb_saved(Table* t, const std::string& resolved_path) {
  t->loaded_stamp = tb_file_stamp(resolved_path);
  t->changes.clear();
}

}  // namespace store
