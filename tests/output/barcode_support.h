// Helpers of the bar-code tests: a device with only what the renderer reads, bar-code nodes,
// and the rectangles a drawing filled on the recording surface.
#pragma once
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "output/form_render.h"
#include "platform/gdi_recording.h"

namespace bartest {

// A device drawn on with only what the bar-code renderer reads: the surface and its sizes.
struct Canvas {
  output::PrintDevice d;
  explicit Canvas(std::unique_ptr<platform::DeviceContext> dc) {
    d.kind = output::DeviceKind::kKindGdi;
    d.horizontal_resolution = dc->device_caps(platform::DeviceCap::HorzRes);
    d.vertical_resolution = dc->device_caps(platform::DeviceCap::VertRes);
    output::vprn_attach_surface(d, std::move(dc));
  }
};

inline output::BarcodeQueueItem node(char type, std::string data, std::array<int, 4> widths = {}, int height = 0,
                                     int mode = 0) {
  output::BarcodeQueueItem n;
  n.type = type;
  n.data = std::move(data);
  n.widths = widths;
  n.height = height;
  n.mode = mode;
  return n;
}

// The rectangles of the recorded fills, in drawing order.
inline std::vector<platform::Rect> rects_of(const platform::RecordingDC& dc) {
  std::vector<platform::Rect> out;
  for (const std::string& l : dc.lines()) {
    platform::Rect r;
    if (std::sscanf(l.c_str(), "  rect %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) out.push_back(r);
  }
  return out;
}

}  // namespace bartest
