// Opening and closing a print device: the open sequence of each kind, init and exit strings.
#include <algorithm>
#include <cstdlib>

#include "app/install_settings.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "output/paper_size.h"
#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/print_device_internal.h"
#include "output/printer_select.h"
#include "output/printer_state.h"
#include "output/settings_serial.h"
#include "platform/bytestream.h"
#include "platform/serial.h"
#include "platform/spool.h"
#include "store/vfh.h"

namespace {

bool begins_com(const std::string& port) {
  return port.size() >= 3 && (port[0] == 'C' || port[0] == 'c') && (port[1] == 'O' || port[1] == 'o') &&
         (port[2] == 'M' || port[2] == 'm');
}

// MulDiv: a * b / c rounded, -1 for a zero divisor.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = (long long)a * b;
  long long q = p >= 0 ? (p + std::llabs(c) / 2) / c : (p - std::llabs(c) / 2) / c;
  return int(q);
}

platform::SerialSettings to_platform(const SerialConfig& c) {
  platform::SerialSettings s;
  s.baud = uint32_t(c.baud);
  s.data_bits = c.data_bits;
  s.parity = c.parity == SerialConfig::kEven   ? platform::Parity::Even
             : c.parity == SerialConfig::kOdd  ? platform::Parity::Odd
             : c.parity == SerialConfig::kMark ? platform::Parity::Mark
                                               : platform::Parity::None;
  s.stop_bits = c.stop_bits == SerialConfig::kTwo          ? platform::StopBits::Two
                : c.stop_bits == SerialConfig::kOneAndHalf ? platform::StopBits::OnePointFive
                                                           : platform::StopBits::One;
  s.binary = c.binary;
  s.cts_flow = c.out_cts;
  s.dsr_flow = c.out_dsr;
  s.dtr = c.dtr == SerialConfig::kLineHandshake ? platform::LineControl::Handshake : platform::LineControl::Enable;
  s.rts = c.rts == SerialConfig::kLineHandshake ? platform::LineControl::Handshake : platform::LineControl::Enable;
  s.xon_out = c.out_xonxoff;
  s.xon_in = c.in_xonxoff;
  s.xon_char = char(c.xon_char);
  s.xoff_char = char(c.xoff_char);
  s.xon_limit = c.xon_limit;
  s.xoff_limit = c.xoff_limit;
  s.event_char = char(c.event_char);
  return s;
}

// How long a job waits for a port another job holds (installation setting, seconds).
int device_wait_ms() { return int(install_setting_number("DeviceWaitSeconds", 60, 0)) * 1000; }

// Opens a serial port with the settings text of the printer: the handle, or -1.
int open_configured_port(const PrinterSetting& p) {
  int h = platform::serial_open(p.port, device_wait_ms());
  if (h < 0) return -1;
  platform::SerialSettings current;
  SerialConfig wanted = serial_settings_parse(p.driver);
  if (!platform::serial_get_settings(h, &current) || !platform::serial_set_settings(h, to_platform(wanted))) {
    platform::serial_close(h);
    return -1;
  }
  return h;
}

// The queue a printer drawn on or fed raw bytes goes to, after the default printer and the
// print dialog have had their say. False when there is none (the dialog was cancelled).
bool choose_queue(PrintDevice& d, std::string& queue) {
  PrinterSetting& p = d.printer;
  if (p.flags & kPrDefaultPrinter) {
    queue = backend_default_printer();
    p.device = txt_copy(queue, kPrinterTripleLen);
    return true;
  }
  if (p.flags & kPrDialogPrinter) {
    if (d.kind == kKindGdi && p.device.empty()) p.device = txt_copy(backend_default_printer(), kPrinterTripleLen);
    if (!printer_dialog_at_open(d)) return false;
    queue = p.device;
    return true;
  }
  queue = p.device;
  return true;
}

bool open_gdi(PrintDevice& d) {
  std::string queue;
  if (!choose_queue(d, queue)) return false;
  platform::PrinterTarget target;
  // A port that is a PDF file path makes the printer a PDF file.
  if (platform::is_pdf_target(d.printer.port))
    target.printer = path_resolve(d.printer.port);
  else
    target.printer = queue;
  target.landscape = d.paper.orient != 0;
  target.copies = d.copies;
  int w = 0, l = 0;
  if (platform::is_pdf_target(target.printer)) {
    // A PDF file has no paper of its own: it takes the paper's size, as a queue has its own.
    paper_sheet_size(d.paper, &w, &l);
    // The surface takes every sheet portrait: a label wider than long is a turned one.
    if (w > l) {
      std::swap(w, l);
      target.landscape = !target.landscape;
    }
    target.append = pdf_target_append(target.printer, (d.printer.flags & kPrOverwrite) == 0);
  } else if (!target.printer.empty()) {
    backend_paper_size(target.printer, &w, &l);
  }
  target.paper_width = w;
  target.paper_length = l;
  d.paper_width = target.paper_width > 0 ? target.paper_width : 2100;
  d.paper_length = target.paper_length > 0 ? target.paper_length : 2970;
  if (target.landscape) std::swap(d.paper_width, d.paper_length);
  d.dc = backend_make_dc(target);
  if (!d.dc) return false;
  platform::DeviceContext& dc = *d.dc;

  // Device font: the point size at the device's pixels per inch.
  platform::LogicalFont lf = d.font.font;
  lf.height = -mul_div(d.font.point_size, dc.device_caps(platform::DeviceCap::LogPixelsY), 72);
  d.font_handle = dc.create_font(lf);
  d.previous_font = d.font_handle ? dc.select_object(d.font_handle) : 0;

  platform::TextMetrics tm = dc.text_metrics();
  d.line_height = tm.height + tm.external_leading;
  d.char_width = tm.ave_char_width;
  d.horizontal_resolution = dc.device_caps(platform::DeviceCap::HorzRes);
  d.vertical_resolution = dc.device_caps(platform::DeviceCap::VertRes);
  d.divisor = 1;

  PaperSetting& paper = d.paper;
  if ((paper.flags & kPaModeMask) == kPaModeMillimetre) {
    // A column or a row is one millimetre.
    d.label_shift = 0;
    d.divisor = 1000;
    int wmm = dc.device_caps(platform::DeviceCap::HorzSize);
    int hmm = dc.device_caps(platform::DeviceCap::VertSize);
    if (wmm > 0) d.char_width = mul_div(d.horizontal_resolution, 1000, wmm);
    if (hmm > 0) d.line_height = mul_div(d.vertical_resolution, 1000, hmm);
  } else {
    d.label_shift =
        dc.device_caps(paper.orient != 0 ? platform::DeviceCap::PhysicalOffsetY : platform::DeviceCap::PhysicalOffsetX);
    // A font without an average width or a fixed width of no columns leaves the other value
    // as it stands instead of dividing by zero.
    if (paper.flags & kPaColsFromFont) {
      if (d.char_width > 0) paper.cols = d.horizontal_resolution / d.char_width;
    } else if (paper.cols > 0) {
      d.char_width = d.horizontal_resolution / paper.cols;
    }
    if (paper.flags & kPaFixHeight) {
      d.line_height = paper.rows > 0 ? d.vertical_resolution / paper.rows : 1;
    } else if (d.line_height > 0) {
      paper.rows = d.vertical_resolution / d.line_height;
    }
  }

  if (!dc.start_doc(d.document_name)) {
    device_drop_backends(d);
    return false;
  }
  return true;
}

bool open_passthrough(PrintDevice& d) {
  std::string queue;
  if (!choose_queue(d, queue)) return false;
  d.raw_job = backend_raw_start(queue, d.document_name);
  if (d.raw_job <= 0) {
    d.raw_job = 0;
    return false;
  }
  return true;
}

bool open_stream(PrintDevice& d, platform::StreamMode mode) {
  vfh_release();
  std::string error;
  std::string target = device_stream_target(d.printer.port);
  d.stream = platform::bytestream_open(target, mode, &error, 5000, device_wait_ms());
  if (!d.stream) {
    log_message("Can't open port: " + error);
    vfh_reserve();
    return false;
  }
  return true;
}

bool open_byte_stream(PrintDevice& d) {
  if (begins_com(d.printer.port) && !d.printer.driver.empty()) {
    int h = open_configured_port(d.printer);
    if (h < 0) return false;
    platform::serial_close(h);
  }
  return open_stream(d,
                     (d.printer.flags & kPrOverwrite) ? platform::StreamMode::Overwrite : platform::StreamMode::Append);
}

bool open_serial(PrintDevice& d) {
  if (!begins_com(d.printer.port)) return false;
  int h = open_configured_port(d.printer);
  if (h < 0) return false;
  platform::serial_setup_queues(h, 1024, 4096);
  platform::serial_purge(
      h, platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear);
  d.serial_handle = h;
  return true;
}

bool open_xml(PrintDevice& d) {
  if (!open_stream(d, platform::StreamMode::Overwrite)) return false;
  d.xml_root = path_base_name(path_file_part(d.source_name));
  std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<" + d.xml_root + ">\n";
  d.stream->write(head.data(), head.size());
  return true;
}

}  // namespace

std::string device_stream_target(const std::string& port) {
  if (platform::bytestream_is_socket(port)) return port;
  std::string serial = platform::serial_device_path(port);
  if (!serial.empty()) return serial;
  return path_resolve(port);
}

void device_drop_backends(PrintDevice& d) {
  if (d.dc) {
    if (d.previous_font) d.dc->select_object(d.previous_font);
    if (d.font_handle) d.dc->delete_object(d.font_handle);
    d.dc.reset();
  }
  d.font_handle = d.previous_font = 0;
  d.chosen_in_dialog = false;
  if (d.raw_job) {
    backend_raw_cancel(d.raw_job);
    d.raw_job = 0;
  }
  if (d.stream) {
    if (!d.stream->close()) d.write_failed = true;
    d.stream.reset();
    vfh_reserve();
  }
  if (d.serial_handle >= 0) {
    platform::serial_close(d.serial_handle);
    d.serial_handle = -1;
  }
}

int vprn_open(int handle) {
  PrintDevice* dp = vprn_device(handle);
  if (!dp) return kVprnNoDevice;
  PrintDevice& d = *dp;
  if (d.open) return 0;

  const bool no_form = (d.device_flags & (kDevNoSourcePrint | kDevNoForm1 | kDevBinaryCopy)) != 0;
  if (!no_form && !d.form) {
    const auto& hooks = vprn_form_hooks();
    if (!hooks.load_form || hooks.load_form(d) != 0 || !d.form) return kVprnNoForm;
  }

  d.kind = printer_device_kind(d.printer.flags);
  d.page_number = 1;
  d.page_started = 0;
  d.row = d.column = 0;
  bool ok = false;
  switch (d.kind) {
    case kKindGdi:
      ok = open_gdi(d);
      break;
    case kKindPassThrough:
      ok = open_passthrough(d);
      break;
    case kKindStream:
    case kKindStream2:
      ok = open_byte_stream(d);
      break;
    case kKindSerial:
      ok = open_serial(d);
      break;
    case kKindXml:
      ok = open_xml(d);
      break;
  }
  if (!ok) {
    device_drop_backends(d);
    return kVprnNotOpen;
  }
  d.open = 1;
  vprn_check_device_queue(d);
  vprn_sendcodes(d, d.printer.init);

  if (d.form) {
    if (vprn_form_hooks().make_gdi_objects) vprn_form_hooks().make_gdi_objects(d);
  } else if (!(d.device_flags & kDevNoSourcePrint)) {
    bool binary = (d.device_flags & kDevBinaryCopy) != 0;
    int rc = vprn_copyfile(d, d.source_name, binary, !binary);
    if (rc != 0) {
      vprn_close(handle);
      return rc;
    }
  }
  return 0;
}

int vprn_close(int handle) {
  PrintDevice* dp = vprn_device(handle);
  if (!dp) return kVprnNoDevice;
  PrintDevice& d = *dp;
  if (!d.open) return 0;
  // A page whose head has run gets its foot before the device goes.
  if (d.page_begun && !d.page_ending && vprn_form_hooks().end_label) vprn_form_hooks().end_label(d, 0);
  vprn_sendcodes(d, d.printer.exit);

  switch (d.kind) {
    case kKindGdi:
      if (d.dc) {
        if (d.page_started) {
          if (vprn_form_hooks().draw_barcodes) vprn_form_hooks().draw_barcodes(d);
          d.dc->end_page();
        }
        d.dc->end_doc();
      }
      break;
    case kKindPassThrough:
      if (d.raw_job) {
        backend_raw_end(d.raw_job);
        d.raw_job = 0;
      }
      break;
    case kKindXml:
      if (d.stream) {
        std::string tail = "\n</" + d.xml_root + ">";
        d.stream->write(tail.data(), tail.size());
      }
      break;
    default:
      break;
  }
  device_drop_backends(d);
  d.page_started = 0;
  d.open = 0;
  // What was still buffered may have been lost at the close.
  return d.write_failed ? kVprnWriteFailed : 0;
}
