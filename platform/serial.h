// Serial ports: "COMn" names and device paths, line settings, queues, writes and purges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OnePointFive, Two };
enum class LineControl { Disable, Enable, Handshake };

// The settings of a line, as the serial settings text of a printer describes them.
struct SerialSettings {
  uint32_t baud = 9600;
  int data_bits = 8;
  Parity parity = Parity::None;
  StopBits stop_bits = StopBits::One;
  bool binary = true;
  bool cts_flow = false;  // output waits for CTS
  bool dsr_flow = false;  // output waits for DSR (kept, but the kernel offers no such wait)
  LineControl dtr = LineControl::Enable;
  LineControl rts = LineControl::Enable;
  bool xon_out = false;  // XON/XOFF on output
  bool xon_in = false;   // XON/XOFF on input
  char xon_char = 0x11;
  char xoff_char = 0x13;
  int xon_limit = 0;
  int xoff_limit = 0;
  char event_char = 0;
};

// "COM1" is /dev/ttyS0, "COMn" /dev/ttyS(n-1) (a trailing ":" is allowed); "COM:" followed
// by a path names any terminal device. Empty when the name is no serial port.
std::string serial_device_path(const std::string& port);

// A serial port present on this computer: its name as a printer setting holds it ("COM1"
// for /dev/ttyS0, "COM:/dev/ttyUSB0" for others) and its device file.
struct SerialPortInfo {
  std::string name;
  std::string path;
};
// The ports present: terminals the kernel lists with a device behind them (a built-in port
// only when its UART was found). sys_class_tty and dev are where the kernel lists them and
// where their device files live (tests point them at a folder of their own).
std::vector<SerialPortInfo> serial_ports(const std::string& sys_class_tty = "/sys/class/tty",
                                         const std::string& dev = "/dev");

// Opens the port for reading and writing, for this process alone (another job holding it is
// waited for at most wait_ms). -1 when it cannot be opened (or is no terminal).
int serial_open(const std::string& port, int wait_ms = 0);
// The line's current settings; false when they cannot be read.
bool serial_get_settings(int handle, SerialSettings* settings);
// Applies the settings; false when the line refuses them (an unsupported rate, ...).
bool serial_set_settings(int handle, const SerialSettings& settings);
// Queue sizes: the kernel keeps its own, so this only checks the handle.
bool serial_setup_queues(int handle, size_t in_bytes, size_t out_bytes);
// Purge bits: abort writes 1, abort reads 2, clear output 4, clear input 8.
enum : unsigned { kPurgeTxAbort = 1, kPurgeRxAbort = 2, kPurgeTxClear = 4, kPurgeRxClear = 8 };
bool serial_purge(int handle, unsigned what);
// Writes everything (waiting while flow control holds it, at most timeout_ms); answers the
// bytes written, -1 on error.
long serial_write(int handle, const void* data, size_t count, int timeout_ms = 30000);
void serial_close(int handle);

}  // namespace platform
