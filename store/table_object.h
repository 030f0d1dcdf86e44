// Inside the storage layer: the Table object behind a TableHandle, and the operations on a
// Table* that the handle functions of store/table.h and store/table_xml.h look up and call. A
// Table* is kept only for the duration of one call; the registry owns every open Table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/table.h"

namespace store {

// The kind marker of the table registry.
constexpr uint32_t kTableMarker = 0xAAF2;

struct Table {
  uint32_t tag = 0;         // the registry's kind marker
  uint32_t generation = 0;  // set by the registry
  TableHandle self;         // the handle this Table was registered under (empty: unregistered)
  char kind = 'T';          // "T" .tab, "X" XML load+save, "Y" XML save only, "Z" XML load only
  int sequence = 0;
  int id = 0;
  std::string description_path;  // the key under which the Table is found again
  std::string name;
  std::string alias;
  std::string version, date, author;
  std::vector<std::unique_ptr<RecordDescription>> descriptions;  // the first one is used
  int record_length = 0;
  int used = 0;
  int capacity = 0;
  int current = 0;
  std::vector<char> buffer;   // the record buffer, record_length bytes
  std::vector<char> records;  // capacity * record_length + 2 bytes
  int line_end_mode = 0;      // 0 new, 1 LF, 2 CR LF (or from XML)
  int binary_kinds = 0;
  std::vector<Relation> relations;
  int relation_capacity = 0;
  std::vector<IndexDefinition> indexes;
  bool from_description = false;  // read from a description file (not built from a job's text)
  // The data file the records were read from (resolved, empty for tables built from text),
  // its version then, and the changes made since.
  std::string loaded_path;
  TableFileStamp loaded_stamp;
  std::vector<TableChange> changes;
  // Set by the owner of a table that must not be written (one read from the site's shared
  // folder): tb_save refuses it.
  bool read_only = false;
};

// The last table looked up, kept by the registry (store/table.cpp forgets it when that table
// is closed or the context goes): the calls of a record loop name one table again and again
// and find it here without a registry lookup.
struct TableLookupCache {
  static inline TableHandle handle;
  static inline Table* object = nullptr;
};
// The registry lookup of a handle.
Table* tb_lookup(TableHandle h);
// The open Table of a handle; nullptr for an empty or stale handle.
inline Table* tb_object(TableHandle h) {
  if (h && h == TableLookupCache::handle) return TableLookupCache::object;
  return tb_lookup(h);
}

// The operations on a Table* (nullptr behaves as an invalid table). Each handle function of
// the public headers calls the one of the same name.
RecordDescription* tb_adddesc(Table* t, std::string_view name, int field_capacity, int label_size);
int tb_allocbuffers(Table* t);
int tb_save(Table* t, std::string_view suffix = {});
std::vector<std::string> tb_conflicting_changes(const Table* t);
void tb_apply_changes(Table* t, std::vector<TableChange> changes);
bool tb_refresh(Table* t);
std::string tb_datapath(const Table* t, std::string_view suffix = {});

TbResult tb_first(Table* t);
TbResult tb_last(Table* t);
TbResult tb_next(Table* t);
TbResult tb_reload(Table* t);
int tb_setcurrent(Table* t, int n);
int tb_current(const Table* t);
int tb_used(const Table* t);
int tb_capacity(const Table* t);
TbResult tb_store(Table* t);
TbResult tb_append(Table* t);
TbResult tb_delete(Table* t);
int tb_grow(Table* t, int n);
TbResult tb_clear(Table* t);
const char* tb_record(const Table* t, int n);

int tb_fieldindex(const Table* t, std::string_view name);
int tb_fieldlen(const Table* t, int index);
char tb_fieldtype(const Table* t, int index);
int tb_fieldcount(const Table* t);
const FieldDescriptor* tb_field(const Table* t, int index);
void tb_get(const Table* t, int index, std::string& out);
std::string tb_get(const Table* t, int index);
std::string tb_get(const Table* t, std::string_view field_name);
long tb_getint(const Table* t, int index);
bool tb_confidential(const Table* t, int index);
void tb_get_public(const Table* t, int index, std::string& out);
std::string tb_get_public(const Table* t, int index);
void tb_getfrom(const Table* t, int index, const char* record, std::string& out);
void tb_set(Table* t, int index, std::string_view text);
void tb_set(Table* t, std::string_view field_name, std::string_view text);

TbResult tb_readtabledata(Table* t, std::string_view text, size_t& pos);
int tb_loadxml(Table* t, int capacity, std::string_view data_path);
int tb_savexml(Table* t, std::string_view data_path);
std::string tb_toxml(const Table* t);

}  // namespace store
