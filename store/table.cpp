// Tables: the registry in the context, the lifecycle and the record moves.
#include "store/table.h"


#include <cstring>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/msgbox.h"
#include "store/table_merge.h"

namespace {
// Keeps the open tables in a doubly linked list that owns them, and moves their records between a
// flat array and the one-record buffer. tb_create adds a table at the tail; once its fields are
// defined, tb_allocbuffers sizes the buffer from record_length. Record numbers start at 1, and
// current is 0 while none is chosen. Reading moves copy a record into the buffer; tb_store and
// tb_append copy the buffer back and note the change for the next save.
struct TableState : ContextState {
  Table* head = nullptr;
  Table* tail = nullptr;
  int counter = 1;
  int count = 0;
  ~TableState() override { close_all(); }
  // Only takes t out of the list; freeing it is left to the caller, and t must be in the list,
  // since count goes down regardless.
  void unlink(Table* t) {
    if (t->prev)
      t->prev->next = t->next;
    else
      head = t->next;
    if (t->next)
      t->next->prev = t->prev;
    else
      tail = t->prev;
    t->prev = t->next = nullptr;
    --count;
  }
  void close_all() {
    while (head) {
      Table* t = head;
      // An entry without the tag ends the walk and stays at the head, with all that follow it.
      if (t->tag != kTableTag) break;
      unlink(t);
      t->tag = 0;
      delete t;
    }
  }
};

TableState& state() { return app().state<TableState>(); }

// Loads record n into the record buffer.
void load(Table* t, int n) {
  if (t->record_length <= 0) return;
  std::memcpy(t->buffer.data(), t->records.data() + size_t(n - 1) * t->record_length, t->record_length);
}
}  // namespace

bool tb_valid(const Table* t) { return t && t->tag == kTableTag; }

// Closes the tables still open, so pointers to them end here, and numbers new ones from 1 again.
int tb_init() {
  TableState& s = state();
  s.close_all();
  s.counter = 1;
  return 0;
}

Table* tb_create() {
  TableState& s = state();
  Table* t = new (std::nothrow) Table;
  if (!t) {
    tb_error(kTbNoMemory);
    return nullptr;
  }
  t->sequence = s.counter++;
  t->prev = s.tail;
  if (s.tail)
    s.tail->next = t;
  else
    s.head = t;
  s.tail = t;
  ++s.count;
  return t;
}

RecordDescription* tb_adddesc(Table* t, std::string_view name, int field_capacity, int label_size) {
  if (!tb_valid(t)) return nullptr;
  auto d = std::make_unique<RecordDescription>();
  d->name = txt_copy(name, kTbDescNameMax);
  d->field_capacity = field_capacity < 0 ? 0 : field_capacity;
  d->label_size = label_size < 0 ? 0 : label_size;
  try {
    // Sized once, here: the labels of the fields are views into this store, which must not move
    // afterwards.
    d->label_store.assign(size_t(d->label_size), 0);
    d->fields.reserve(size_t(d->field_capacity));
  } catch (const std::bad_alloc&) {
    tb_error(kTbNoMemory);
    return nullptr;
  }
  d->table = t;
  t->descriptions.push_back(std::move(d));
  // The pointer stays good when more descriptions are added, because the vector moves only the
  // unique_ptrs.
  return t->descriptions.back().get();
}

// Returns 1 for success and 0 for failure, the reverse of the kTb codes.
int tb_allocbuffers(Table* t) {
  if (!tb_valid(t)) return 0;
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

Table* tb_find(std::string_view description_path) {
  for (Table* t = state().head; t && tb_valid(t); t = t->next)
    if (t->description_path == description_path) return t;
  return nullptr;
}

Table* tb_findname(std::string_view name) {
  for (Table* t = state().head; t && tb_valid(t); t = t->next)
    if (t->name == name) return t;
  return nullptr;
}

// Does not save: changes not yet written are lost with the table.
void tb_close(Table* t) {
  if (!tb_valid(t)) return;
  TableState& s = state();
  s.unlink(t);
  t->tag = 0;
  delete t;
}

void tb_closename(std::string_view description_file) {
  std::string path(description_file);
  // "cust" is looked up as "cust.t"; apart from that the path must equal the stored
  // description_path exactly.
  if (path_extension(path).empty()) path += ".t";
  if (Table* t = tb_find(path)) tb_close(t);
}

void tb_closeall() {
  if (app_exists()) state().close_all();
}

int tb_count() { return state().count; }
Table* tb_head() { return state().head; }

void tb_error(int code) {
  platform::BoxRequest r;
  r.caption = "tb";
  r.text = "Felkod " + std::to_string(code);
  r.buttons = platform::BoxButtons::Ok;
  r.icon = platform::BoxIcon::Exclamation;
  r.task_modal = true;
  platform::msgbox_show(r);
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

int tb_first(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->used <= 0) return kTbEmpty;
  t->current = 1;
  load(t, 1);
  return kTbOk;
}

int tb_last(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->used <= 0) return kTbEmpty;
  t->current = t->used;
  load(t, t->used);
  return kTbOk;
}

// From current 0 this goes to record 1. At the end it returns kTbNoRecord and leaves current and
// the buffer as they were.
int tb_next(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->used <= 0) return kTbEmpty;
  if (t->current + 1 > t->used) return kTbNoRecord;
  ++t->current;
  load(t, t->current);
  return kTbOk;
}

int tb_reload(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->used <= 0) return kTbEmpty;
  if (t->current <= 0 || t->current > t->used) return kTbNoRecord;
  load(t, t->current);
  return kTbOk;
}

// Does not load the record: the buffer keeps its contents until tb_reload, and a tb_store now
// would write them over record n.
int tb_setcurrent(Table* t, int n) {
  if (!tb_valid(t) || n < 1 || n > t->used) return 0;
  t->current = n;
  return n;
}

int tb_current(const Table* t) { return tb_valid(t) ? t->current : 0; }
int tb_used(const Table* t) { return tb_valid(t) ? t->used : 0; }
int tb_capacity(const Table* t) { return tb_valid(t) ? t->capacity : 0; }

int tb_store(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->current <= 0 || t->current > t->used) return kTbNoRecord;
  char* slot = t->records.data() + size_t(t->current - 1) * t->record_length;
  // Noted before the copy, while the slot still holds the old bytes that name the record in the
  // change.
  tb_note_change(t, TableChange::Kind::Replace, slot, t->buffer.data());
  if (t->record_length > 0) std::memcpy(slot, t->buffer.data(), t->record_length);
  return kTbOk;
}

int tb_append(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  // Does not raise the capacity; callers make room with tb_grow first.
  if (t->used >= t->capacity) return kTbFull;
  size_t need = size_t(t->capacity) * t->record_length + 2;
  // The array may lag behind the capacity, so it is brought to full size here: capacity 10 with
  // 20-byte records needs 202 bytes.
  if (t->records.size() < need) t->records.resize(need, 0);
  ++t->used;
  if (t->record_length > 0)
    std::memcpy(t->records.data() + size_t(t->used - 1) * t->record_length, t->buffer.data(), t->record_length);
  tb_note_change(t, TableChange::Kind::Append, nullptr, t->buffer.data());
  t->current = t->used;
  return kTbOk;
}

int tb_delete(Table* t) {
  if (!tb_valid(t)) return kTbNotTable;
  if (t->current <= 0 || t->used < t->current) return kTbNoRecord;
  size_t len = size_t(t->record_length);
  char* base = t->records.data();
  tb_note_change(t, TableChange::Kind::Delete, base + size_t(t->current - 1) * len, nullptr);
  // Closes the gap: with 5 records and current 2, records 3 to 5 move down by one. current then
  // names the former record 3, so a tb_next straight after would skip it. The buffer is not
  // reloaded.
  std::memmove(base + size_t(t->current - 1) * len, base + size_t(t->current) * len,
               size_t(t->used - t->current) * len);
  --t->used;
  std::memset(base + size_t(t->used) * len, 0, len);
  // After the last record is deleted, current falls back to the one before it, or to 0 when the
  // table is empty.
  if (t->current > t->used) t->current = t->used;
  return kTbOk;
}

// n is the number of free places wanted, but the capacity rises by all of n, not just by what is
// lacking: used 8, capacity 10 and n 5 give 15, while n 2 still fits and leaves 10.
int tb_grow(Table* t, int n) {
  if (!tb_valid(t)) return 0;
  if (n > 0 && t->used + n > t->capacity) {
    t->capacity += n;
    t->records.resize(size_t(t->capacity) * t->record_length + 2, 0);
  }
  return t->capacity;
}

// Points into the record array, without a terminating zero; tb_grow or tb_append can move the
// array, and tb_delete shifts the records under the pointer.
const char* tb_record(const Table* t, int n) {
  if (!tb_valid(t) || n < 1 || n > t->used) return nullptr;
  return t->records.data() + size_t(n - 1) * t->record_length;
}
