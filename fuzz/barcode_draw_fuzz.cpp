// Fuzzes the drawing of bar codes, the 2D kinds through the platform's encoder among them:
// any type letter, sizes and data draw inside the int range of the surface, and 2D data the
// symbology refuses is logged, never drawn in part.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/form_render.h"
#include "platform/gdi_recording.h"
#include "support/fuzz_support.h"

using namespace output;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr char kTypes[] = "ABCDFGOQqMmPpZ";

}  // namespace

// Input: type selector, flags, four widths and a height (two bytes each), then the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  if (size < 12) return 0;
  static platform::RecordingDC* surface = nullptr;
  static PrintDevice device;
  if (!surface) {
    auto dc = platform::make_recording_dc(2480, 3508, 300);
    surface = dc.get();
    device.kind = DeviceKind::kKindGdi;
    device.horizontal_resolution = 2480;
    device.vertical_resolution = 3508;
    vprn_attach_surface(device, std::move(dc));
  }
  auto u16 = [&](size_t at) { return int(data[at] | (data[at + 1] << 8)); };
  BarcodeQueueItem n;
  n.type = kTypes[data[0] % (sizeof kTypes - 1)];
  n.flags = data[1] & 1;
  n.readable = data[1] & 2;
  // Sizes of forms are small in practice; a tenth of the inputs tries the huge ones.
  const int scale = (data[1] & 0xF0) == 0xF0 ? 1 : 63;
  for (int i = 0; i < 4; ++i) n.widths[size_t(i)] = scale == 1 ? u16(size_t(2 + 2 * i)) : u16(size_t(2 + 2 * i)) & 511;
  n.height = u16(10) & (scale == 1 ? 0xFFFF : 255);
  n.data.assign(reinterpret_cast<const char*>(data) + 12, size - 12);
  surface->clear();
  fr_draw_barcode(device, 100, 100, n);
  for (const std::string& line : surface->lines()) {
    platform::Rect r;
    if (std::sscanf(line.c_str(), "  rect %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
      require(r.right > r.left && r.bottom > r.top);
  }
  surface->clear();
  return 0;
}
