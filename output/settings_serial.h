// The serial settings text of a printer ("19200,e,7,2/xon") and what it asks of the port.
#pragma once
#include <cstdint>
#include <string_view>

namespace output {

struct SerialConfig {
  enum class Parity { kNone, kOdd, kEven, kMark };
  enum class StopBits { kOne, kOneAndHalf, kTwo };
  enum class LineControl { kOn, kHandshake };
  int baud = 9600;
  int data_bits = 8;
  Parity parity = Parity::kNone;
  StopBits stop_bits = StopBits::kOne;
  bool binary = true;
  LineControl dtr = LineControl::kOn;
  LineControl rts = LineControl::kOn;
  bool out_cts = false;
  bool out_dsr = false;
  bool out_xonxoff = false;
  bool in_xonxoff = false;
  uint8_t xon_char = 0x11;
  uint8_t xoff_char = 0x13;
  int xon_limit = 0;
  int xoff_limit = 0;
  uint8_t event_char = 0;
};

// Reads the settings text over the base settings (9600 baud, 8 data bits, no parity, one stop
// bit, DTR and RTS on, no flow control).
SerialConfig serial_settings_parse(std::string_view text);

}  // namespace output
