// The sink of a serial port: the port opened with the printer's settings text, its queues
// and purge, and writes that must all be taken.
#include "app/install_settings.h"
#include "output/print_device_internal.h"
#include "output/settings_serial.h"
#include "platform/serial.h"

using namespace core;

namespace output {

namespace {

// Whatever is not named here falls to a default: parity to None, stop bits to One, and DTR or RTS
// without handshake to Enable.
platform::SerialSettings to_platform(const SerialConfig& c) {
  platform::SerialSettings s;
  s.baud = uint32_t(c.baud);
  s.data_bits = c.data_bits;
  s.parity = c.parity == SerialConfig::Parity::kEven   ? platform::Parity::Even
             : c.parity == SerialConfig::Parity::kOdd  ? platform::Parity::Odd
             : c.parity == SerialConfig::Parity::kMark ? platform::Parity::Mark
                                                       : platform::Parity::None;
  s.stop_bits = c.stop_bits == SerialConfig::StopBits::kTwo          ? platform::StopBits::Two
                : c.stop_bits == SerialConfig::StopBits::kOneAndHalf ? platform::StopBits::OnePointFive
                                                                     : platform::StopBits::One;
  s.binary = c.binary;
  s.cts_flow = c.out_cts;
  s.dsr_flow = c.out_dsr;
  s.dtr =
      c.dtr == SerialConfig::LineControl::kHandshake ? platform::LineControl::Handshake : platform::LineControl::Enable;
  s.rts =
      c.rts == SerialConfig::LineControl::kHandshake ? platform::LineControl::Handshake : platform::LineControl::Enable;
  s.xon_out = c.out_xonxoff;
  s.xon_in = c.in_xonxoff;
  s.xon_char = char(c.xon_char);
  s.xoff_char = char(c.xoff_char);
  s.xon_limit = c.xon_limit;
  s.xoff_limit = c.xoff_limit;
  s.event_char = char(c.event_char);
  return s;
}

// A handle_ of -1 means no port is held. close is not overridden, so only drop gives the port
// back, and a second drop does nothing.
class SerialSink : public DeviceSink {
 public:
  bool open(PrintDevice& d) override {
    if (!device_port_is_com(d.printer.port)) return false;
    int h = device_open_configured_port(d.printer);
    if (h < 0) return false;
    platform::serial_setup_queues(h, 1024, 4096);
    // Bytes still pending in either direction are discarded, so the document starts on empty
    // queues.
    platform::serial_purge(
        h, platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear);
    // Set last, so a failed open leaves the sink without a port.
    handle_ = h;
    return true;
  }

  bool write(PrintDevice&, std::string_view bytes) override {
    // Without a port the bytes are passed over and count as written. The size is cast to long to
    // keep the comparison signed: a result of -1 for 10 bytes is then less than 10 and reports a
    // loss.
    return handle_ < 0 || platform::serial_write(handle_, bytes.data(), bytes.size()) >= long(bytes.size());
  }

  bool drop() override {
    if (handle_ >= 0) {
      platform::serial_close(handle_);
      handle_ = -1;
    }
    return true;
  }

 private:
  int handle_ = -1;
};

}  // namespace

// The setting is in seconds: 60 gives 60000. The stream sink waits by the same value.
int device_wait_ms() { return int(install_setting_number("DeviceWaitSeconds", 60, 0)) * 1000; }

// Only the first three letters count, in either case: "com1" and "COM12" pass, while "CO" fails on
// its length before any letter is read.
bool device_port_is_com(const std::string& port) {
  return port.size() >= 3 && (port[0] == 'C' || port[0] == 'c') && (port[1] == 'O' || port[1] == 'o') &&
         (port[2] == 'M' || port[2] == 'm');
}

// On success the caller owns the handle and must close it; on failure the result is -1 and nothing
// stays open. The stream sink closes it at once, as it wants only the settings applied.
int device_open_configured_port(const PrinterSetting& p) {
  int h = platform::serial_open(p.port, device_wait_ms());
  if (h < 0) return -1;
  platform::SerialSettings current;
  SerialConfig wanted = serial_settings_parse(p.driver);
  // A port whose current settings cannot be read is given up before new ones are set.
  if (!platform::serial_get_settings(h, &current) || !platform::serial_set_settings(h, to_platform(wanted))) {
    platform::serial_close(h);
    return -1;
  }
  return h;
}

std::unique_ptr<DeviceSink> make_serial_sink() { return std::make_unique<SerialSink>(); }

}  // namespace output
