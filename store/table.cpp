// Tables: the registry in the context, the lifecycle and the record moves.
#include <cstring>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "store/table_merge.h"
#include "store/table_object.h"

using namespace core;

namespace store {

namespace {
// Every open Table is owned by the registry; order lists them as they were opened. Numbers
// start again at 1 after kHandleWrap, skipping those in use; the generation tells a closed
// table's handle from a newer table's of the same number.
constexpr int kHandleWrap = 0xFFFF;
struct TableState : ContextState {
  HandleRegistry<Table> tables{kTableMarker, kHandleWrap};
  std::vector<Table*> order;
  int counter = 1;
  // The context's table state while it exists, for the lookup every table function makes
  // first (the context owns it; this only saves finding it among the context's states).
  static inline TableState* live = nullptr;

  TableState() { live = this; }
  ~TableState() override {
    forget_lookup();
    if (live == this) live = nullptr;
  }
  static void forget_lookup() {
    TableLookupCache::handle = {};
    TableLookupCache::object = nullptr;
  }
  void remove(Table* t) {
    if (TableLookupCache::handle == t->self) forget_lookup();
    std::erase(order, t);
    tables.remove(t->self.number);
  }
  void close_all() {
    forget_lookup();
    order.clear();
    tables.clear();
  }
};

TableState& state() { return app().state<TableState>(); }

// Loads record n into the record buffer.
void load(Table* t, int n) {
  if (t->record_length <= 0) return;
  std::memcpy(t->buffer.data(), t->records.data() + size_t(n - 1) * t->record_length, t->record_length);
}
}  // namespace

Table* tb_lookup(TableHandle h) {
  // No table state yet: no table was ever opened in this context.
  if (!h || !TableState::live) return nullptr;
  Table* t = TableState::live->tables.find(h);
  if (t) {
    TableLookupCache::handle = h;
    TableLookupCache::object = t;
  }
  return t;
}

bool tb_valid(TableHandle t) { return tb_object(t) != nullptr; }

// Closes the tables still open, so pointers to them end here, and numbers new ones from 1 again.
int tb_init() {
  TableState& s = state();
  s.close_all();
  s.counter = 1;
  return 0;
}

TableHandle tb_create() {
  TableState& s = state();
  std::unique_ptr<Table> object(new (std::nothrow) Table);
  if (!object) {
    tb_error(TbResult::kNoMemory);
    return {};
  }
  Table* t = object.get();
  t->sequence = s.counter++;
  TableHandle h = s.tables.add_typed(std::move(object));
  if (!h) {
    tb_error(TbResult::kNoMemory);
    return {};
  }
  t->self = h;
  s.order.push_back(t);
  return h;
}

RecordDescription* tb_adddesc(Table* t, std::string_view name, int field_capacity, int label_size) {
  if (!t) return nullptr;
  auto d = std::make_unique<RecordDescription>();
  d->name = txt_copy(name, kTbDescNameMax);
  d->field_capacity = field_capacity < 0 ? 0 : field_capacity;
  d->label_size = label_size < 0 ? 0 : label_size;
  try {
    d->label_store.assign(size_t(d->label_size), 0);
    d->fields.reserve(size_t(d->field_capacity));
  } catch (const std::bad_alloc&) {
    tb_error(TbResult::kNoMemory);
    return nullptr;
  }
  d->table = t;
  t->descriptions.push_back(std::move(d));
  return t->descriptions.back().get();
}

int tb_allocbuffers(Table* t) {
  if (!t) return 0;
  try {
    // A table without fields still gets a real block, so the record copies of zero bytes
    // never see a null pointer.
    t->buffer.reserve(size_t(t->record_length) + 1);
    t->buffer.assign(size_t(t->record_length), ' ');
  } catch (const std::bad_alloc&) {
    return 0;
  }
  tb_clear(t);
  return 1;
}

TableHandle tb_find(std::string_view description_path) {
  for (const Table* t : state().order)
    if (t->description_path == description_path) return t->self;
  return {};
}

TableHandle tb_findname(std::string_view name) {
  for (const Table* t : state().order)
    if (t->name == name) return t->self;
  return {};
}

void tb_close(TableHandle h) {
  if (Table* t = tb_object(h)) state().remove(t);
}

void tb_closename(std::string_view description_file) {
  std::string path(description_file);
  if (path_extension(path).empty()) path += ".t";
  if (TableHandle t = tb_find(path)) tb_close(t);
}

void tb_closeall() {
  if (app_exists()) state().close_all();
}

int tb_count() { return int(state().tables.count()); }
std::vector<TableHandle> tb_tables() {
  std::vector<TableHandle> out;
  for (const Table* t : state().order) out.push_back(t->self);
  return out;
}

std::string tb_datapath(const Table* t, std::string_view suffix) {
  if (!t) return {};
  std::string path = path_dir_part(t->description_path) + path_base_name(t->description_path);
  // The suffix goes on before the extension test, so it can bring its own: for cust.t, "2" gives
  // cust2.tab and ".bak" gives cust.bak.
  path += suffix;
  if (path_extension(path).empty()) path += ".tab";
  return path;
}

TbResult tb_first(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->used <= 0) return TbResult::kEmpty;
  t->current = 1;
  load(t, 1);
  return TbResult::kOk;
}

TbResult tb_last(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->used <= 0) return TbResult::kEmpty;
  t->current = t->used;
  load(t, t->used);
  return TbResult::kOk;
}

TbResult tb_next(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->used <= 0) return TbResult::kEmpty;
  if (t->current + 1 > t->used) return TbResult::kNoRecord;
  ++t->current;
  load(t, t->current);
  return TbResult::kOk;
}

TbResult tb_reload(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->used <= 0) return TbResult::kEmpty;
  if (t->current <= 0 || t->current > t->used) return TbResult::kNoRecord;
  load(t, t->current);
  return TbResult::kOk;
}

int tb_setcurrent(Table* t, int n) {
  if (!t || n < 1 || n > t->used) return 0;
  t->current = n;
  return n;
}

int tb_current(const Table* t) { return t ? t->current : 0; }
int tb_used(const Table* t) { return t ? t->used : 0; }
int tb_capacity(const Table* t) { return t ? t->capacity : 0; }

TbResult tb_store(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->current <= 0 || t->current > t->used) return TbResult::kNoRecord;
  char* slot = t->records.data() + size_t(t->current - 1) * t->record_length;
  tb_note_change(t, TableChange::Kind::Replace, slot, t->buffer.data());
  if (t->record_length > 0) std::memcpy(slot, t->buffer.data(), t->record_length);
  return TbResult::kOk;
}

TbResult tb_append(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->used >= t->capacity) return TbResult::kFull;
  size_t need = size_t(t->capacity) * t->record_length + 2;
  if (t->records.size() < need) t->records.resize(need, 0);
  ++t->used;
  if (t->record_length > 0)
    std::memcpy(t->records.data() + size_t(t->used - 1) * t->record_length, t->buffer.data(), t->record_length);
  tb_note_change(t, TableChange::Kind::Append, nullptr, t->buffer.data());
  t->current = t->used;
  return TbResult::kOk;
}

TbResult tb_delete(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (t->current <= 0 || t->used < t->current) return TbResult::kNoRecord;
  size_t len = size_t(t->record_length);
  char* base = t->records.data();
  tb_note_change(t, TableChange::Kind::Delete, base + size_t(t->current - 1) * len, nullptr);
  std::memmove(base + size_t(t->current - 1) * len, base + size_t(t->current) * len,
               size_t(t->used - t->current) * len);
  --t->used;
  std::memset(base + size_t(t->used) * len, 0, len);
  if (t->current > t->used) t->current = t->used;
  return TbResult::kOk;
}

int tb_grow(Table* t, int n) {
  if (!t) return 0;
  if (n > 0 && t->used + n > t->capacity) {
    t->capacity += n;
    t->records.resize(size_t(t->capacity) * t->record_length + 2, 0);
  }
  return t->capacity;
}

const char* tb_record(const Table* t, int n) {
  if (!t || n < 1 || n > t->used) return nullptr;
  return t->records.data() + size_t(n - 1) * t->record_length;
}

}  // namespace store
