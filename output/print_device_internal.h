// What the print device's own files share: the steps of the open shared by several kinds,
// the sinks of each kind, and the drop of a device's sink.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "output/print_device.h"

namespace output {

// Lets go of a device's sink without sending anything more.
void device_drop_backends(PrintDevice& d);
// Text on a printer drawn on: the current item's (in its cell, or at the row and column),
// else at the current cell in the device font.
void device_draw_text(PrintDevice& d, std::string_view text, bool in_cell);

// The queue a printer drawn on or fed raw bytes goes to, after the default printer and the
// print dialog have had their say. False when there is none (the dialog was cancelled).
bool device_choose_queue(PrintDevice& d, std::string& queue);
// How long a job waits for a port another job holds (installation setting, in milliseconds).
int device_wait_ms();
// Whether a port names a serial port ("COMn", "COM:..." in any case).
bool device_port_is_com(const std::string& port);
// Opens a serial port with the settings text of the printer: the handle, or -1.
int device_open_configured_port(const PrinterSetting& p);
// The port of a byte stream or XML file as the platform opens it: socket targets as they
// are, serial port names as their device, everything else as a logical path.
std::string device_stream_target(const std::string& port);

// The sinks of the kinds. A printer drawn on or a byte stream may be given the surface or the
// stream they write to (the attach of a device not opened through vprn_open).
std::unique_ptr<DeviceSink> make_gdi_sink(std::unique_ptr<platform::DeviceContext> dc = nullptr);
std::unique_ptr<DeviceSink> make_spool_sink();
std::unique_ptr<DeviceSink> make_stream_sink(std::unique_ptr<platform::ByteStream> stream = nullptr);
std::unique_ptr<DeviceSink> make_xml_sink();
std::unique_ptr<DeviceSink> make_serial_sink();

}  // namespace output
