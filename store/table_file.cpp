// Opening and saving tables: description by path, the fixed-length ".tab" data file in
// both line-end modes, and the hand-over to the XML data file for the XML kinds.
#include <cstring>

#include "app/logical_dirs.h"
#include "store/description_file.h"
#include "store/save_file.h"
#include "store/table_merge.h"
#include "store/table_object.h"
#include "store/table_xml.h"
#include "store/vfh.h"

using namespace core;

namespace store {

namespace {
// An empty record block for the current capacity.
bool empty_block(Table* t) {
  try {
    t->records.assign(size_t(t->capacity) * size_t(t->record_length) + 2, 0);
  } catch (const std::bad_alloc&) {
    t->capacity = 0;
    t->records.assign(2, 0);
    return false;
  }
  return true;
}

}  // namespace

// Fills t from the bytes of a ".tab" file: the count, its line end, then the records.
void tb_load_tab_bytes(Table* t, const std::string& bytes) {
  size_t pos = 0;
  long long count = 0;
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
    if (count < 100000000000LL) count = count * 10 + (bytes[pos] - '0');
    ++pos;
  }
  int line_end = 1;
  if (pos < bytes.size() && bytes[pos] == '\r') {
    line_end = 2;
    ++pos;
  }
  if (pos < bytes.size()) ++pos;  // the line feed
  const size_t len = size_t(t->record_length);
  // A damaged count larger than anything the file could hold is not believed beyond it.
  long long holdable = len ? (long long)(bytes.size() / len) + 1 : count;
  if (count > holdable + 1000) count = holdable;
  if (count > t->capacity) t->capacity = int(count);
  if (!empty_block(t)) return;
  t->line_end_mode = line_end;
  t->used = int(count);
  char* dest = t->records.data();
  for (long long n = 0; n < count && pos < bytes.size(); ++n) {
    size_t take = std::min(len, bytes.size() - pos);
    if (take) std::memcpy(dest + size_t(n) * len, bytes.data() + pos, take);
    pos += len + size_t(line_end);
  }
}

TableHandle tb_describe(std::string_view description_path, std::string_view alias) {
  std::string path(description_path);
  if (path_extension(path).empty()) path += ".t";
  if (TableHandle h = tb_find(path)) return h;
  TableHandle h = tb_create();
  Table* t = tb_object(h);
  if (!t) return {};
  if (!tb_readdesc(t, path, alias) || !tb_allocbuffers(t)) {
    tb_close(h);
    return {};
  }
  t->from_description = true;
  return h;
}

TableHandle tb_open(std::string_view description_path, std::string_view alias, int capacity, std::string_view suffix) {
  TableHandle h = tb_describe(description_path, alias);
  Table* t = tb_object(h);
  if (!t) return {};
  t->records.clear();
  std::string data_path = tb_datapath(t, suffix);
  t->capacity = capacity < 0 ? 0 : capacity;
  t->used = 0;
  t->current = 0;
  // What the records were read from, for a save that another process may have preceded.
  t->loaded_path = path_resolve(t->kind == 'X' || t->kind == 'Z' ? data_path + ".xml" : data_path, LogicalDir::kDirDAT);
  t->loaded_stamp = tb_file_stamp(t->loaded_path);
  t->changes.clear();
  if (t->kind == 'X' || t->kind == 'Z') {
    if (tb_loadxml(t, t->capacity, data_path) != 0) {
      t->used = 0;
      empty_block(t);
    }
  } else {
    std::string bytes;
    if (vfh_read_all(data_path, bytes))
      tb_load_tab_bytes(t, bytes);
    else
      empty_block(t);
  }
  t->current = 0;
  return h;
}

int tb_save(Table* t, std::string_view suffix) {
  if (!t) return tb_code(TbResult::kNotTable);
  if (t->read_only) return 1;
  std::string data_path = tb_datapath(t, suffix);
  if (t->kind == 'X' || t->kind == 'Y') {
    tb_savexml(t, data_path);
    return 0;
  }
  std::string resolved = path_resolve(data_path, LogicalDir::kDirDAT);
  const bool own = !t->loaded_path.empty() && resolved == t->loaded_path;
  auto produce = [&](std::string& bytes) {
    if (own) tb_merge_changes(t, resolved);
    const std::string_view line_end = t->line_end_mode == 2 ? "\r\n" : "\n";
    const size_t len = size_t(t->record_length);
    bytes.reserve(24 + size_t(t->used) * (len + line_end.size()));
    bytes += std::to_string(t->used);
    bytes += line_end;
    for (int n = 0; n < t->used; ++n) {
      bytes.append(t->records.data() + size_t(n) * len, len);
      bytes += line_end;
    }
    return true;
  };
  auto saved = [&] {
    if (own) tb_saved(t, resolved);
  };
  if (save_file_with(data_path, produce, saved) != 0) {
    tb_error(TbResult::kSaveOpen);
    return 1;
  }
  return 0;
}

}  // namespace store
