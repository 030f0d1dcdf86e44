// The form side of the print device: the form reader, the renderer and the section
// interpreter behind the device's hooks.
#include "output/form_render.h"
#include "output/section_interpreter.h"

namespace output {

namespace {

// The hook answers the design's number: the job's tests attach loaders of their own.
int load_form(PrintDevice& d) { return result_code(form_device_load(d)); }

void make_objects(PrintDevice& d) {
  FormDescription* form = form_get(d.form);
  if (form && d.traits().draws && d.dc()) fr_make_objects(*form, *d.dc());
}

void release_form(PrintDevice& d) {
  if (!d.form) return;
  if (FormDescription* form = form_get(d.form)) fr_delete_objects(*form, d.dc());
  d.current_item = nullptr;
  // The description goes when the last device that holds it lets go.
  form_device_release(d);
}

OutputResult run_section(PrintDevice& d, int slot) { return sect_run(d, slot); }

void end_label(PrintDevice& d, int flags) { sect_endlabel(d, flags); }

void draw_barcodes(PrintDevice& d) { fr_flush_barcodes(d); }

bool draw_item_text(PrintDevice& d, std::string_view text, bool in_cell) {
  if (!d.current_item) return false;
  fr_draw_text(d, text, in_cell);
  return true;
}

bool barcode_text(PrintDevice& d, std::string_view text, bool in_cell) {
  const FormBar* bar = fr_item_bar(d);
  if (!bar) return false;
  if (in_cell && d.traits().draws)
    fr_draw_barcode_now(d, bar->flags, bar->type, bar->mode, bar->args, bar->height, text, bar->readable);
  else
    fr_queue_barcode(d, bar->flags, d.row, d.column, bar->type, bar->mode, bar->args, bar->height, text, bar->readable);
  return true;
}

}  // namespace

void fr_install_hooks() {
  PrintDeviceFormHooks h;
  h.load_form = &load_form;
  h.make_gdi_objects = &make_objects;
  h.release_form = &release_form;
  h.run_section = &run_section;
  h.end_label = &end_label;
  h.draw_barcodes = &draw_barcodes;
  h.draw_item_text = &draw_item_text;
  h.barcode_text = &barcode_text;
  vprn_set_form_hooks(h);
}

}  // namespace output
