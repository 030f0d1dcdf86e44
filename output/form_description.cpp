// The registry of form descriptions (a tree cached by name), their release, the tables they
// read from, and the lookups of sections and entries.
#include "output/form_description.h"

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "output/print_device.h"
#include "store/table.h"

using namespace core;
using namespace store;

namespace output {

namespace {

// The descriptions are owned by the registry; the tree links them by handle.
struct FormState : ContextState {
  HandleRegistry<FormDescription> forms{FormDescription::kMarker};
  std::vector<FormHandle> top;  // the top level of the tree, in the order linked
};

FormState& state() { return app().state<FormState>(); }

// The list a description is linked into: its parent's children, or the top level.
std::vector<FormHandle>* siblings_of(FormState& s, FormHandle parent) {
  if (!parent) return &s.top;
  FormDescription* p = s.forms.find(parent);
  return p ? &p->children : nullptr;
}

FormHandle find_in(const FormState& s, const std::vector<FormHandle>& list, std::string_view cache_name) {
  for (FormHandle h : list) {
    const FormDescription* f = s.forms.find(h);
    if (!f) continue;
    if (f->cache_name == cache_name) return h;
    if (FormHandle c = find_in(s, f->children, cache_name)) return c;
  }
  return {};
}

// Removes the description and everything below it from the registry (it is unlinked already).
void remove_tree(FormState& s, FormHandle h) {
  FormDescription* f = s.forms.find(h);
  if (!f) return;
  for (FormHandle c : f->children) remove_tree(s, c);
  s.forms.remove(h.number);
}

}  // namespace

int form_id_code(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return 0;
}

FormDescription* form_get(FormHandle form) {
  if (!form || !app_exists()) return nullptr;
  return state().forms.find(form);
}

FormHandle form_find(std::string_view cache_name) {
  if (!app_exists()) return {};
  FormState& s = state();
  return find_in(s, s.top, cache_name);
}

FormHandle form_adopt(std::unique_ptr<FormDescription> form, FormHandle parent) {
  FormState& s = state();
  std::vector<FormHandle>* siblings = siblings_of(s, parent);
  if (!siblings) return {};
  form->parent = parent;
  form->children.clear();
  FormHandle h = s.forms.add_typed(std::move(form));
  if (h) siblings->push_back(h);
  return h;
}

FormHandle form_load(FormHandle parent, std::string_view cache_name, std::optional<std::string_view> form_text) {
  std::string key = txt_copy(cache_name, kFormCacheNameMax);
  if (FormHandle f = form_find(key)) return f;
  if (!form_text) return {};
  FormHandle f = form_adopt(std::make_unique<FormDescription>(), parent);
  if (!f) return {};
  if (form_read(*form_get(f), key, *form_text) != 0) {
    form_release(f);
    return {};
  }
  return f;
}

std::vector<FormHandle> form_children(FormHandle parent) {
  if (!app_exists()) return {};
  std::vector<FormHandle>* siblings = siblings_of(state(), parent);
  return siblings ? *siblings : std::vector<FormHandle>();
}

void form_release(FormHandle form) {
  // Only a description of the registry is freed.
  FormDescription* f = form_get(form);
  if (!f) return;
  FormState& s = state();
  if (std::vector<FormHandle>* siblings = siblings_of(s, f->parent)) std::erase(*siblings, form);
  remove_tree(s, form);
}

void form_releaseall() {
  if (!app_exists()) return;
  FormState& s = state();
  while (!s.top.empty()) form_release(s.top.front());
}

size_t form_count() { return app_exists() ? state().forms.count() : 0; }

OutputResult form_device_load(PrintDevice& d) {
  FormHandle h;
  if (d.device_flags & kDevFormText)
    h = form_load({}, d.source_name, std::string_view(d.form_text));
  else
    h = form_find(d.source_name);
  FormDescription* f = form_get(h);
  if (!f) return OutputResult::kNoForm;
  form_open_tables(*f);
  if (d.form != h) {
    if (d.form) form_device_release(d);
    ++f->users;
    d.form = h;
  }
  return OutputResult::kOk;
}

void form_device_release(PrintDevice& d) {
  FormHandle h = d.form;
  d.form = nullptr;
  FormDescription* f = form_get(h);
  if (!f) return;
  if (--f->users <= 0) form_release(h);
}

void form_open_tables(FormDescription& form) {
  for (FormFile& file : form.files) {
    // A job may close its data table by name between two forms: the handle then finds nothing.
    if (tb_valid(file.table)) continue;
    file.table = nullptr;
    if (file.table_name.empty()) continue;
    std::string path = file.table_name + ".t";
    // A table that is open already (a job's data table above all) is used as it stands:
    // opening it again would replace the records the job brought with those of a file.
    TableHandle t = tb_find(path);
    if (!t) t = tb_open(path);
    file.table = t;
  }
}

TableHandle form_table(const FormDescription& form, std::string_view name) {
  std::string wanted = path_base_name(name);
  for (const FormFile& file : form.files)
    if (path_base_name(file.table_name) == wanted) return tb_valid(file.table) ? file.table : nullptr;
  return nullptr;
}

FormSection* form_section(const FormDescription& form, std::string_view name) {
  if (name.empty()) return form.sections.empty() ? nullptr : form.sections.front().get();
  for (const auto& s : form.sections)
    if (s->name == name) return s.get();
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

}  // namespace output
