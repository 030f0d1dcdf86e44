// Reading and writing a printer's target in the fields of printer.t.
#include "setup/output_target.h"

#include "platform/bytestream.h"
#include "platform/gdi.h"
#include "platform/serial.h"

namespace setup {

namespace {
bool one_of(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

bool pdf_file(const std::string& port) { return !port.empty() && platform::is_pdf_target(port); }

// The tests go from the special to the general. A name under /dev/ that serial_device_path also
// resolves counts as Serial, because that test comes before the plain prefix one, and a name
// nothing recognises is a File.
TargetKind stream_kind(const std::string& unit) {
  if (platform::bytestream_is_socket(unit)) return TargetKind::Network;
  if (!platform::serial_device_path(unit).empty()) return TargetKind::Serial;
  if (unit.rfind("/dev/", 0) == 0) return TargetKind::Device;
  return TargetKind::File;
}
}  // namespace

bool target_editable(int prtype) { return prtype != 0 && prtype != 2; }

TargetChoice target_read(const TargetFields& f) {
  TargetChoice c;
  // Type 7 is Serial without a look at UNIT, so a name that resolves to no port still shows as
  // one, and it is target_check that refuses it.
  if (f.prtype == 7) {
    c.kind = TargetKind::Serial;
    c.value = f.unit;
    c.settings = f.driver;
  } else if (one_of(f.prtype, {4, 5, 8})) {
    c.kind = stream_kind(f.unit);
    c.value = f.unit;
    if (c.kind == TargetKind::Serial) c.settings = f.driver;
  } else if (pdf_file(f.port)) {
    c.kind = TargetKind::File;
    c.value = f.port;
  } else {
    c.kind = TargetKind::Queue;
    c.value = f.device;
  }
  return c;
}

int target_prtype(const TargetChoice& c, const TargetFields& f) {
  switch (c.kind) {
    case TargetKind::Queue:
      return one_of(f.prtype, {1, 3, 6}) ? f.prtype : 1;
    case TargetKind::File:
      // Drawn on, a type 4 turns into 1; in its own language a type 1 turns into 4, while 8 stays
      // 8.
      if (!f.passthru) return one_of(f.prtype, {1, 3, 6}) ? f.prtype : 1;
      return one_of(f.prtype, {4, 5, 8}) ? f.prtype : 4;
    case TargetKind::Network:
    case TargetKind::Device:
      return one_of(f.prtype, {4, 5}) ? f.prtype : 4;
    case TargetKind::Serial:
      // A byte stream that already goes to a serial port stays one.
      if (one_of(f.prtype, {4, 5}) && !platform::serial_device_path(f.unit).empty()) return f.prtype;
      return 7;
  }
  return f.prtype;
}

void target_write(const TargetChoice& c, TargetFields& f) {
  // Worked out before anything is written: target_prtype reads the old PRTYPE, and for Serial the
  // old UNIT as well.
  int prtype = target_prtype(c, f);
  bool stream = one_of(prtype, {4, 5, 7, 8});
  f.prtype = prtype;
  if (c.kind == TargetKind::Queue) {
    f.device = c.value;
    // target_read looks at PORT before it settles for a queue, so a PDF name left here would read
    // back as a File.
    if (pdf_file(f.port)) f.port.clear();
  } else if (!stream) {
    f.port = c.value;  // a PDF file drawn on
  } else {
    f.unit = c.value;
    if (c.kind == TargetKind::Serial) f.driver = c.settings;
  }
}

TargetProblem target_check(const TargetChoice& c, bool passthru) {
  if (c.value.empty()) return TargetProblem::Empty;
  switch (c.kind) {
    case TargetKind::Queue:
      return TargetProblem::Ok;
    case TargetKind::File:
      // A printer drawn on writes PDF: the print device knows a PDF file by its name.
      return passthru || pdf_file(c.value) ? TargetProblem::Ok : TargetProblem::NotPdf;
    case TargetKind::Network: {
      std::string host;
      int port = 0;
      return platform::bytestream_parse_socket(c.value, &host, &port) ? TargetProblem::Ok : TargetProblem::NotSocket;
    }
    case TargetKind::Device:
      // The prefix is five characters long, so the size test asks for at least one more: "/dev/"
      // alone is refused, "/dev/lp0" passes.
      return c.value.rfind("/dev/", 0) == 0 && c.value.size() > 5 ? TargetProblem::Ok : TargetProblem::NotDevice;
    case TargetKind::Serial:
      return platform::serial_device_path(c.value).empty() ? TargetProblem::NotSerial : TargetProblem::Ok;
  }
  return TargetProblem::Ok;
}

}  // namespace setup
