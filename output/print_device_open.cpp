// Opening and closing a print device: the sink of its kind, the queue it prints on, and the
// init and exit strings around its output.
#include "app/text.h"
#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/print_device_internal.h"
#include "output/printer_select.h"
#include "output/printer_state.h"

using namespace core;

namespace output {

std::unique_ptr<DeviceSink> make_device_sink(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::kKindGdi:
      return make_gdi_sink();
    case DeviceKind::kKindPassThrough:
      return make_spool_sink();
    case DeviceKind::kKindStream:
    case DeviceKind::kKindStream2:
      return make_stream_sink();
    case DeviceKind::kKindSerial:
      return make_serial_sink();
    case DeviceKind::kKindXml:
      return make_xml_sink();
    default:
      return nullptr;
  }
}

bool device_choose_queue(PrintDevice& d, std::string& queue) {
  PrinterSetting& p = d.printer;
  // Tested first, so the default printer wins and no dialog appears when both flags are set.
  if (p.flags & kPrDefaultPrinter) {
    queue = backend_default_printer();
    p.device = txt_copy(queue, kPrinterTripleLen);
    return true;
  }
  if (p.flags & kPrDialogPrinter) {
    // The dialog takes its preset from p.device, so a drawn printer without a name starts on the
    // default printer.
    if (d.traits().draws && p.device.empty()) p.device = txt_copy(backend_default_printer(), kPrinterTripleLen);
    if (!printer_dialog_at_open(d)) return false;
    // Read only after the dialog, which overwrites p.device. It also clears both flags, so the
    // next open skips to the plain assignment below.
    queue = p.device;
    return true;
  }
  queue = p.device;
  return true;
}

void device_drop_backends(PrintDevice& d) {
  if (d.sink) {
    // drop has to run before the reset, and its failure is kept in write_failed, which
    // device_close reads afterwards.
    if (!d.sink->drop()) d.write_failed = true;
    d.sink.reset();
  }
  d.chosen_in_dialog = false;
}

void vprn_attach_surface(PrintDevice& d, std::unique_ptr<platform::DeviceContext> dc) {
  // d.open stays as it was, so on a device never opened device_close returns early and vprn_detach
  // is what lets the sink go.
  d.sink = dc ? make_gdi_sink(std::move(dc)) : nullptr;
}

void vprn_attach_stream(PrintDevice& d, std::unique_ptr<platform::ByteStream> stream) {
  d.sink = stream ? make_stream_sink(std::move(stream)) : nullptr;
}

void vprn_detach(PrintDevice& d) { device_drop_backends(d); }

OutputResult device_open(PrintDevice& d) {
  if (d.open) return OutputResult::kOk;

  const bool no_form = (d.device_flags & (kDevNoSourcePrint | kDevNoForm1 | kDevBinaryCopy)) != 0;
  if (!no_form && !d.form) {
    const auto& hooks = vprn_form_hooks();
    // A zero result is not enough: the hook must also have left a form in d.form.
    if (!hooks.load_form || hooks.load_form(d) != 0 || !d.form) return OutputResult::kNoForm;
  }

  d.kind = printer_device_kind(d.printer.flags);
  d.page_number = 1;
  d.page_started = 0;
  d.row = d.column = 0;
  d.sink = make_device_sink(d.kind);
  if (!d.sink || !d.sink->open(d)) {
    device_drop_backends(d);
    return OutputResult::kNotOpen;
  }
  // Set before anything is sent, because device_close returns at once on a device not marked open,
  // and the failed copy below relies on it to clean up.
  d.open = 1;
  vprn_check_device_queue(d);
  vprn_sendcodes(d, d.printer.init);

  if (d.form) {
    if (auto make = vprn_form_hooks().make_gdi_objects) make(d);
  } else if (!(d.device_flags & kDevNoSourcePrint)) {
    // Without a form, only kDevNoForm1 or kDevBinaryCopy leads here. With kDevBinaryCopy the file
    // is read as "rb" and sent unconverted; otherwise it is read as text and converted for the
    // printer.
    bool binary = (d.device_flags & kDevBinaryCopy) != 0;
    OutputResult rc = vprn_copyfile(d, d.source_name, binary, !binary);
    if (rc != OutputResult::kOk) {
      (void)device_close(d);  // the missing source file is the answer
      return rc;
    }
  }
  return OutputResult::kOk;
}

OutputResult device_close(PrintDevice& d) {
  if (!d.open) return OutputResult::kOk;
  // A page whose head has run gets its foot before the device goes.
  if (d.page_begun && !d.page_ending)
    if (auto end_label = vprn_form_hooks().end_label) end_label(d, 0);
  // The exit string follows the page foot and needs the sink still in place, so it goes out before
  // the close and the drop.
  vprn_sendcodes(d, d.printer.exit);
  if (d.sink) d.sink->close(d);
  device_drop_backends(d);
  d.page_started = 0;
  d.open = 0;
  // What was still buffered may have been lost at the close.
  return d.write_failed ? OutputResult::kWriteFailed : OutputResult::kOk;
}

int vprn_open(int handle) {
  PrintDevice* d = vprn_device(handle);
  return d ? result_code(device_open(*d)) : kVprnNoDevice;
}

int vprn_close(int handle) {
  PrintDevice* d = vprn_device(handle);
  return d ? result_code(device_close(*d)) : kVprnNoDevice;
}

}  // namespace output
