// Where a print device's output goes: one sink per device kind (printer drawn on, raw spool,
// byte stream, serial port, XML file), each with its own open, write and close, and what
// the page flow asks of each kind.
#pragma once
#include <memory>
#include <string_view>

#include "platform/bytestream.h"
#include "platform/gdi.h"

namespace output {

struct PrintDevice;

// Device kinds.
enum class DeviceKind : int {
  kKindGdi = 0,
  kKindPassThrough = 1,
  kKindStream = 2,
  kKindStream2 = 3,
  kKindSerial = 4,
  kKindXml = 5
};

// What a kind does with the page flow besides its own open, write and close.
struct DeviceKindTraits {
  bool draws;            // text and shapes drawn in pixels on pages of its own
  bool feeds_pages;      // a new page is a form feed or line ends
  bool takes_codes;      // init and exit strings reach it
  bool takes_raw_bytes;  // copied files and control-string items reach it
  bool elements;         // texts become XML elements, sections their boundaries
  bool has_queue;        // its output waits in a print queue
  // A move to a column sends blanks (on the character kinds).
  constexpr bool blank_columns() const { return !draws && !elements; }
};

constexpr DeviceKindTraits kDeviceKindTraits[] = {
    // draws, feeds_pages, takes_codes, takes_raw_bytes, elements, has_queue
    {true, false, false, false, false, true},   // DeviceKind::kKindGdi
    {false, true, false, true, false, true},    // DeviceKind::kKindPassThrough
    {false, true, true, true, false, false},    // DeviceKind::kKindStream
    {false, true, true, true, false, false},    // DeviceKind::kKindStream2
    {false, false, true, true, false, false},   // DeviceKind::kKindSerial
    {false, false, false, false, true, false},  // DeviceKind::kKindXml
};

// The traits of a kind; an unknown kind has none of them.
constexpr DeviceKindTraits device_kind_traits(DeviceKind kind) {
  const int n = int(kind);
  return n >= 0 && n < int(std::size(kDeviceKindTraits)) ? kDeviceKindTraits[n] : DeviceKindTraits{};
}

class DeviceSink {
 public:
  virtual ~DeviceSink() = default;
  // The kind's open sequence on the device's settings; false when its target cannot be had
  // (what was had is let go again).
  virtual bool open(PrintDevice& d) = 0;
  // The bytes as they leave the device (a printer drawn on draws them as text); false when
  // some were lost.
  virtual bool write(PrintDevice& d, std::string_view bytes) = 0;
  // The kind's end of the document at close, before the sink is let go.
  virtual void close(PrintDevice& d) { (void)d; }
  // Lets go of everything without sending more; false when the target lost bytes as it closed.
  virtual bool drop() = 0;

  // A printer drawn on: the surface, the device font on it, and its pages (the other kinds
  // have none of these).
  virtual platform::DeviceContext* surface() const { return nullptr; }
  virtual platform::GdiObject font() const { return 0; }
  virtual void start_page() {}
  // The page goes out; the device font is selected again for the next one.
  virtual void end_page() {}
};

// The sink of a kind, not yet open.
std::unique_ptr<DeviceSink> make_device_sink(DeviceKind kind);

}  // namespace output
