// Device kinds and their sinks: what the page flow asks of each kind, and a device given a
// stream or surface of its own.
#include <gtest/gtest.h>

#include "output/print_device.h"
#include "platform/gdi_recording.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

TEST(DeviceKinds, TraitsOfEachKind) {
  struct Case {
    DeviceKind kind;
    bool draws, feeds_pages, takes_codes, takes_raw_bytes, elements, has_queue, blank_columns;
  } cases[] = {
      {DeviceKind::kKindGdi, true, false, false, false, false, true, false},
      {DeviceKind::kKindPassThrough, false, true, false, true, false, true, true},
      {DeviceKind::kKindStream, false, true, true, true, false, false, true},
      {DeviceKind::kKindStream2, false, true, true, true, false, false, true},
      {DeviceKind::kKindSerial, false, false, true, true, false, false, true},
      {DeviceKind::kKindXml, false, false, false, false, true, false, false},
      {DeviceKind(6), false, false, false, false, false, false, true},  // no such kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    DeviceKindTraits t = device_kind_traits(c.kind);
    EXPECT_EQ(t.draws, c.draws);
    EXPECT_EQ(t.feeds_pages, c.feeds_pages);
    EXPECT_EQ(t.takes_codes, c.takes_codes);
    EXPECT_EQ(t.takes_raw_bytes, c.takes_raw_bytes);
    EXPECT_EQ(t.elements, c.elements);
    EXPECT_EQ(t.has_queue, c.has_queue);
    EXPECT_EQ(t.blank_columns(), c.blank_columns);
    EXPECT_EQ(make_device_sink(c.kind) != nullptr, c.kind <= DeviceKind::kKindXml);
  }
}

TEST(DeviceSinks, AttachedStreamAndSurface) {
  bmtest::ScopedContext ctx;
  PrintDevice d;
  d.kind = DeviceKind::kKindStream;
  vprn_attach_stream(d, platform::bytestream_open(ctx / "out.txt", platform::StreamMode::Overwrite));
  ASSERT_TRUE(d.sink);
  EXPECT_EQ(d.dc(), nullptr);
  vprn_rawwrite(d, "AB");
  vprn_newline(d, 0);
  vprn_detach(d);
  EXPECT_FALSE(d.sink);
  vprn_rawwrite(d, "lost");  // nothing is open any more
  EXPECT_EQ(bmtest::read_file(ctx / "out.txt"), "AB\n");
  EXPECT_FALSE(d.write_failed);

  vprn_attach_stream(d, nullptr);
  EXPECT_FALSE(d.sink);

  d.kind = DeviceKind::kKindGdi;
  auto surface = std::make_unique<platform::RecordingDC>(100, 100, 100);
  platform::RecordingDC* recording = surface.get();
  vprn_attach_surface(d, std::move(surface));
  EXPECT_EQ(d.dc(), recording);
  EXPECT_EQ(d.device_font(), 0u);
  vprn_rawwrite(d, "x");
  EXPECT_NE(recording->joined().find("x"), std::string::npos);
  vprn_detach(d);
  EXPECT_EQ(d.dc(), nullptr);
}

}  // namespace
