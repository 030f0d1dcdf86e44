// The serial settings text of a printer ("19200,e,7,2/xon") and what it asks of the port.
#pragma once
#include <cstdint>
#include <string_view>

struct SerialConfig {
  enum Parity { kNone = 0, kOdd = 1, kEven = 2, kMark = 3 };
  enum StopBits { kOne = 0, kOneAndHalf = 1, kTwo = 2 };
  enum LineControl { kLineOn = 1, kLineHandshake = 2 };
  int baud = 9600;
  int data_bits = 8;
  int parity = kNone;
  int stop_bits = kOne;
  bool binary = true;
  int dtr = kLineOn;
  int rts = kLineOn;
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
