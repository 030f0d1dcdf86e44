// The registry of form descriptions (a tree cached by name), their release, the tables they
// read from, and the lookups of sections and entries.
#include "output/form_description.h"

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "output/print_device.h"
#include "store/table.h"

namespace {

struct FormState : ContextState {
  FormDescription* first = nullptr;  // the top level of the tree
  FormDescription* last = nullptr;
  ~FormState() override {
    while (first) {
      FormDescription* f = first;
      first = f->next;
      delete f;  // frees its children too
    }
  }
};

FormState& state() { return app().state<FormState>(); }

FormDescription* find_in(FormDescription* f, std::string_view cache_name) {
  for (; f; f = f->next) {
    if (f->tag == FormDescription::kMarker && f->cache_name == cache_name) return f;
    if (FormDescription* c = find_in(f->first_child, cache_name)) return c;
  }
  return nullptr;
}

void unlink(FormDescription* f) {
  FormDescription*& first = f->parent ? f->parent->first_child : state().first;
  FormDescription*& last = f->parent ? f->parent->last_child : state().last;
  if (f->previous) f->previous->next = f->next;
  if (f->next) f->next->previous = f->previous;
  if (first == f) first = f->next;
  if (last == f) last = f->previous;
  f->parent = f->previous = f->next = nullptr;
}

void link(FormDescription* parent, FormDescription* f) {
  FormDescription*& first = parent ? parent->first_child : state().first;
  FormDescription*& last = parent ? parent->last_child : state().last;
  f->parent = parent;
  f->previous = last;
  f->next = nullptr;
  if (last)
    last->next = f;
  else
    first = f;
  last = f;
}

bool is_registered(const FormDescription* list, const FormDescription* f) {
  for (; list; list = list->next)
    if (list == f || is_registered(list->first_child, f)) return true;
  return false;
}

size_t count_in(const FormDescription* f) {
  size_t n = 0;
  for (; f; f = f->next) n += 1 + count_in(f->first_child);
  return n;
}

// A table pointer is kept only while that table is still open: a job may close its data
// table by name between two forms.
bool table_alive(const Table* t) {
  if (!t) return false;
  for (Table* x = tb_head(); x && tb_valid(x); x = x->next)
    if (x == t) return true;
  return false;
}

}  // namespace

FormDescription::~FormDescription() {
  while (first_child) {
    FormDescription* c = first_child;
    first_child = c->next;
    delete c;
  }
  for (FormSection* s : sections) delete s;
  tag = 0;
}

int form_id_code(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return 0;
}

FormDescription* form_find(std::string_view cache_name) {
  if (!app_exists()) return nullptr;
  return find_in(state().first, cache_name);
}

FormDescription* form_load(FormDescription* parent, std::string_view cache_name,
                           std::optional<std::string_view> form_text) {
  std::string key = txt_copy(cache_name, kFormCacheNameMax);
  if (FormDescription* f = form_find(key)) return f;
  if (!form_text) return nullptr;
  if (parent && parent->tag != FormDescription::kMarker) return nullptr;
  auto* f = new FormDescription;
  link(parent, f);
  if (form_read(*f, key, *form_text) != 0) {
    form_release(f);
    return nullptr;
  }
  return f;
}

void form_release(FormDescription* form) {
  // Only a description of the registry is freed (never one a caller holds itself).
  if (!form || !app_exists() || !is_registered(state().first, form)) return;
  unlink(form);
  delete form;
}

void form_releaseall() {
  if (!app_exists()) return;
  FormState& s = state();
  while (s.first) form_release(s.first);
}

size_t form_count() { return app_exists() ? count_in(state().first) : 0; }

int form_device_load(PrintDevice& d) {
  FormDescription* f = nullptr;
  if (d.device_flags & kDevFormText)
    f = form_load(nullptr, d.source_name, std::string_view(d.form_text));
  else
    f = form_find(d.source_name);
  if (!f) return kVprnNoForm;
  form_open_tables(*f);
  if (d.form != f) {
    if (d.form) form_device_release(d);
    ++f->users;
    d.form = f;
  }
  return 0;
}

void form_device_release(PrintDevice& d) {
  FormDescription* f = d.form;
  d.form = nullptr;
  if (!f || !app_exists() || !is_registered(state().first, f)) return;
  if (--f->users <= 0) form_release(f);
}

void form_open_tables(FormDescription& form) {
  for (FormFile& file : form.files) {
    if (table_alive(file.table)) continue;
    file.table = nullptr;
    if (file.table_name.empty()) continue;
    std::string path = file.table_name + ".t";
    // A table that is open already (a job's data table above all) is used as it stands:
    // opening it again would replace the records the job brought with those of a file.
    Table* t = tb_find(path);
    if (!t) t = tb_open(path);
    file.table = t;
  }
}

Table* form_table(const FormDescription& form, std::string_view name) {
  std::string wanted = path_base_name(name);
  for (const FormFile& file : form.files)
    if (path_base_name(file.table_name) == wanted) return table_alive(file.table) ? file.table : nullptr;
  return nullptr;
}

FormSection* form_section(const FormDescription& form, std::string_view name) {
  if (name.empty()) return form.sections.empty() ? nullptr : form.sections.front();
  for (FormSection* s : form.sections)
    if (s->name == name) return s;
  return nullptr;
}

const FormColour* form_colour(const FormDescription& form, int id) {
  for (const FormColour& c : form.colours)
    if (c.id == id) return &c;
  return nullptr;
}

FormBrushLookup form_brush(const FormDescription& form, int brush_id, int colour_id) {
  FormBrushLookup out;
  for (const FormBrush& b : form.brushes)
    if (b.id == brush_id) {
      out.brush = &b;
      break;
    }
  out.colour = form_colour(form, colour_id);
  return out;
}

const FormPen* form_pen(const FormDescription& form, int id) {
  for (const FormPen& p : form.pens)
    if (p.id == id) return &p;
  return nullptr;
}

FormFont* form_font(FormDescription& form, int id) {
  for (FormFont& f : form.fonts)
    if (f.id == id) return &f;
  return nullptr;
}

const FormBar* form_bar(const FormDescription& form, int id) {
  for (const FormBar& b : form.bars)
    if (b.id == id) return &b;
  return nullptr;
}
