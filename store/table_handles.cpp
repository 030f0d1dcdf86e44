// The handle functions of the table API: each looks its Table up once and calls the operation
// on the Table* (store/table_object.h); a stale or empty handle gives that operation's answer
// for an invalid table.
#include "store/table_object.h"
#include "store/table_xml.h"

namespace store {

RecordDescription* tb_adddesc(TableHandle t, std::string_view name, int field_capacity, int label_size) {
  return tb_adddesc(tb_object(t), name, field_capacity, label_size);
}
int tb_allocbuffers(TableHandle t) { return tb_allocbuffers(tb_object(t)); }
int tb_save(TableHandle t, std::string_view suffix) { return tb_save(tb_object(t), suffix); }
std::vector<std::string> tb_conflicting_changes(TableHandle t) { return tb_conflicting_changes(tb_object(t)); }
void tb_apply_changes(TableHandle t, std::vector<TableChange> changes) {
  tb_apply_changes(tb_object(t), std::move(changes));
}
bool tb_refresh(TableHandle t) { return tb_refresh(tb_object(t)); }
std::string tb_datapath(TableHandle t, std::string_view suffix) { return tb_datapath(tb_object(t), suffix); }

std::string tb_name(TableHandle t) {
  const Table* p = tb_object(t);
  return p ? p->name : std::string();
}
char tb_kind(TableHandle t) {
  const Table* p = tb_object(t);
  return p ? p->kind : 0;
}
int tb_record_length(TableHandle t) {
  const Table* p = tb_object(t);
  return p ? p->record_length : 0;
}
std::string_view tb_buffer(TableHandle t) {
  const Table* p = tb_object(t);
  return p ? std::string_view(p->buffer.data(), size_t(p->record_length)) : std::string_view();
}
bool tb_has_changes(TableHandle t) {
  const Table* p = tb_object(t);
  return p && !p->changes.empty();
}
TableFileStamp tb_loaded_stamp(TableHandle t) {
  const Table* p = tb_object(t);
  return p ? p->loaded_stamp : TableFileStamp();
}
bool tb_read_only(TableHandle t) {
  const Table* p = tb_object(t);
  return p && p->read_only;
}
void tb_set_read_only(TableHandle t, bool read_only) {
  if (Table* p = tb_object(t)) p->read_only = read_only;
}

TbResult tb_first(TableHandle t) { return tb_first(tb_object(t)); }
TbResult tb_last(TableHandle t) { return tb_last(tb_object(t)); }
TbResult tb_next(TableHandle t) { return tb_next(tb_object(t)); }
TbResult tb_reload(TableHandle t) { return tb_reload(tb_object(t)); }
int tb_setcurrent(TableHandle t, int n) { return tb_setcurrent(tb_object(t), n); }
int tb_current(TableHandle t) { return tb_current(tb_object(t)); }
int tb_used(TableHandle t) { return tb_used(tb_object(t)); }
int tb_capacity(TableHandle t) { return tb_capacity(tb_object(t)); }
TbResult tb_store(TableHandle t) { return tb_store(tb_object(t)); }
TbResult tb_append(TableHandle t) { return tb_append(tb_object(t)); }
TbResult tb_delete(TableHandle t) { return tb_delete(tb_object(t)); }
int tb_grow(TableHandle t, int n) { return tb_grow(tb_object(t), n); }
TbResult tb_clear(TableHandle t) { return tb_clear(tb_object(t)); }
const char* tb_record(TableHandle t, int n) { return tb_record(tb_object(t), n); }

int tb_fieldindex(TableHandle t, std::string_view name) { return tb_fieldindex(tb_object(t), name); }
int tb_fieldlen(TableHandle t, int index) { return tb_fieldlen(tb_object(t), index); }
char tb_fieldtype(TableHandle t, int index) { return tb_fieldtype(tb_object(t), index); }
int tb_fieldcount(TableHandle t) { return tb_fieldcount(tb_object(t)); }
const FieldDescriptor* tb_field(TableHandle t, int index) { return tb_field(tb_object(t), index); }
void tb_get(TableHandle t, int index, std::string& out) { tb_get(tb_object(t), index, out); }
std::string tb_get(TableHandle t, int index) { return tb_get(tb_object(t), index); }
std::string tb_get(TableHandle t, std::string_view field_name) { return tb_get(tb_object(t), field_name); }
long tb_getint(TableHandle t, int index) { return tb_getint(tb_object(t), index); }
bool tb_confidential(TableHandle t, int index) { return tb_confidential(tb_object(t), index); }
void tb_get_public(TableHandle t, int index, std::string& out) { tb_get_public(tb_object(t), index, out); }
std::string tb_get_public(TableHandle t, int index) { return tb_get_public(tb_object(t), index); }
void tb_getfrom(TableHandle t, int index, const char* record, std::string& out) {
  tb_getfrom(tb_object(t), index, record, out);
}
void tb_set(TableHandle t, int index, std::string_view text) { tb_set(tb_object(t), index, text); }
void tb_set(TableHandle t, std::string_view field_name, std::string_view text) {
  tb_set(tb_object(t), field_name, text);
}

TbResult tb_readtabledata(TableHandle t, std::string_view text, size_t& pos) {
  return tb_readtabledata(tb_object(t), text, pos);
}
int tb_loadxml(TableHandle t, int capacity, std::string_view data_path) {
  return tb_loadxml(tb_object(t), capacity, data_path);
}
int tb_savexml(TableHandle t, std::string_view data_path) { return tb_savexml(tb_object(t), data_path); }
std::string tb_toxml(TableHandle t) { return tb_toxml(tb_object(t)); }

}  // namespace store
