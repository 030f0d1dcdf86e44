// The device list: creation, the settings a caller changes before the open, writes, destroy.
#include "output/print_device.h"

#include "app/context.h"
#include "app/handle_registry.h"
#include "app/text.h"
#include "output/print_device_internal.h"
#include "output/settings_convert.h"

using namespace core;

namespace output {

namespace {

// At program end every device is freed without closing (vprn_destroyall runs first at the
// release of the context, while the form side still has its state).
struct DeviceState : ContextState {
  HandleRegistry<PrintDevice> devices{PrintDevice::kMarker};
  PrintDeviceFormHooks hooks;  // the form side, as it attached itself
};

DeviceState& devices() { return app().state<DeviceState>(); }

}  // namespace

void vprn_set_form_hooks(const PrintDeviceFormHooks& hooks) { devices().hooks = hooks; }
const PrintDeviceFormHooks& vprn_form_hooks() { return devices().hooks; }

PrintDevice* vprn_device(int handle) { return handle > 0 ? devices().devices.find(handle) : nullptr; }
size_t vprn_devicecount() { return devices().devices.count(); }

int vprn_create(void* owner_window, std::string_view paper_name, std::string_view printer_name,
                std::string_view font_name, std::string_view port, uint32_t device_flags, std::string_view source_name,
                std::string_view document_name) {
  // Nothing is registered until every setting has been found, so a failure leaves no record.
  PaperSetting* paper = vprn_findpaper(paper_name);
  if (!paper) return 0;
  std::string printer_key(printer_name.empty() ? std::string_view(paper->printer) : printer_name);
  PrinterSetting* printer = vprn_findprinter(printer_key);
  if (!printer) return 0;
  std::string font_key(font_name);
  if (font_key.empty()) font_key = paper->font;
  if (font_key.empty()) font_key = printer->font;
  FontSetting* font = vprn_findfont(font_key);
  if (!font) return 0;

  app_on_release(&vprn_destroyall);
  auto d = std::make_unique<PrintDevice>();
  d->paper = *paper;
  d->printer = *printer;
  d->font = *font;
  d->source_name = txt_copy(source_name, kSourceNameLen);
  if (!port.empty()) d->printer.port = txt_copy(port, kPrinterTripleLen);
  d->device_flags = device_flags;
  d->owner_window = owner_window;
  d->document_name = txt_copy(document_name, kDocNameLen);
  PrintDevice* raw = d.get();
  int handle = devices().devices.add(std::move(d));
  if (handle == 0) return 0;
  raw->handle = handle;
  return handle;
}

int vprn_setformtext(int handle, std::string_view text) {
  PrintDevice* d = vprn_device(handle);
  if (!d) return kVprnNoDevice;
  if (!text.empty()) {
    d->device_flags |= kDevFormText;
    d->form_text = std::string(text);
  }
  return 0;
}

int vprn_setmargins(int handle, int top, int left, int right, int bottom) {
  PrintDevice* d = vprn_device(handle);
  if (!d) return kVprnNoDevice;
  d->paper.tmarg = top;
  d->paper.lmarg = left;
  d->paper.rmarg = right;
  d->paper.bmarg = bottom;
  return 0;
}

int vprn_setsection(int handle, int slot, std::string_view section_name, std::string_view form_file) {
  PrintDevice* d = vprn_device(handle);
  if (!d) return kVprnNoDevice;
  if (slot < 0 || slot >= kSectionSlots) return kVprnBadSlot;
  d->paper.section_names[slot] = txt_copy(section_name, kSectionNameLen);
  d->paper.section_forms[slot] = txt_copy(form_file, kSectionFormLen);
  return 0;
}

OutputResult device_write(PrintDevice& d, int convert, long length, std::string_view data) {
  if (!d.open) return OutputResult::kNotOpen;
  if (length >= 0 && size_t(length) < data.size()) data = data.substr(0, size_t(length));
  if (d.traits().elements) return OutputResult::kOk;
  if (d.traits().draws) {
    // Code output on a printer drawn on has no form item to place it: it is printed as lines
    // from the current cell with the device font, a form feed making a new page.
    std::string text(data);
    if (convert) printer_convert(d.printer, text.data(), text.data(), text.size());
    vprn_drawlines(d, text);
    return OutputResult::kOk;
  }
  if (d.write_failed) return OutputResult::kWriteFailed;
  if (convert) {
    std::string out(data);
    printer_convert(d.printer, out.data(), out.data(), out.size());
    vprn_rawwrite(d, out);
  } else {
    vprn_rawwrite(d, data);
  }
  return d.write_failed ? OutputResult::kWriteFailed : OutputResult::kOk;
}

OutputResult device_run_section(PrintDevice& d, int slot) {
  if (!d.open) return OutputResult::kNotOpen;
  const PrintDeviceFormHooks& hooks = vprn_form_hooks();
  if (!hooks.run_section) return OutputResult::kNoSection;
  return hooks.run_section(d, slot);
}

int vprn_write(int handle, int convert, long length, std::string_view data) {
  PrintDevice* d = vprn_device(handle);
  return d ? result_code(device_write(*d, convert, length, data)) : kVprnNoDevice;
}

int vprn_runsection(int handle, int slot) {
  PrintDevice* d = vprn_device(handle);
  return d ? result_code(device_run_section(*d, slot)) : kVprnNoDevice;
}

int vprn_endlabel(int handle) {
  PrintDevice* d = vprn_device(handle);
  if (!d) return kVprnNoDevice;
  if (d->open)
    if (auto end_label = vprn_form_hooks().end_label) end_label(*d, 0);
  return 0;
}

int vprn_destroy(int handle) {
  PrintDevice* d = vprn_device(handle);
  if (!d) return kVprnNoDevice;
  if (d->form)
    if (auto release = vprn_form_hooks().release_form) release(*d);
  d->barcode_queue.clear();
  // An open device is let go without its exit string; the backends drop their handles.
  device_drop_backends(*d);
  devices().devices.remove(handle);
  return 0;
}

void vprn_destroyall() {
  if (!app_exists()) return;
  auto& reg = devices().devices;
  while (reg.count() > 0) vprn_destroy(reg.objects().begin()->first);
}

}  // namespace output
