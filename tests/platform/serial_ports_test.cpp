// The serial ports present, from a kernel list of terminals made by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/serial.h"
#include "tests/support/test_support.h"

namespace {

// A terminal of the kernel's list: a device behind it or not, and the UART type of a built-in port.
void terminal(const bmtest::TempDir& d, const std::string& name, bool device, const char* type, bool dev_file) {
  std::string entry = d / ("sys/" + name);
  bmtest::make_dirs(entry);
  if (device) std::filesystem::create_directory_symlink(d.path(), entry + "/device");
  if (type) bmtest::write_file(entry + "/type", std::string(type) + "\n");
  bmtest::make_dirs(d / "dev");
  if (dev_file) bmtest::write_file(d / ("dev/" + name), "");
}

TEST(SerialPorts, ListsTheTerminalsWithADeviceInOrder) {
  bmtest::TempDir d;
  terminal(d, "ttyS1", true, "0", true);         // a name the kernel only keeps: no UART
  terminal(d, "ttyS0", true, "4", true);         // a 16550A
  terminal(d, "ttyUSB10", true, nullptr, true);  // after ttyUSB2, not before
  terminal(d, "ttyUSB2", true, nullptr, true);
  terminal(d, "tty3", false, nullptr, true);     // a virtual console
  terminal(d, "ttyACM0", true, nullptr, false);  // gone from /dev
  terminal(d, "console", true, nullptr, true);   // not a tty name
  std::vector<platform::SerialPortInfo> ports = platform::serial_ports(d / "sys", d / "dev");
  std::vector<std::string> paths;
  for (const auto& p : ports) paths.push_back(p.path);
  EXPECT_EQ(paths, (std::vector<std::string>{d / "dev/ttyS0", d / "dev/ttyUSB2", d / "dev/ttyUSB10"}));
  // Outside /dev a port is named by its path; its name leads back to it.
  for (const auto& p : ports) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(p.name, "COM:" + p.path);
    EXPECT_EQ(platform::serial_device_path(p.name), p.path);
  }
  EXPECT_TRUE(platform::serial_ports(d / "nothing", d / "dev").empty());
}

TEST(SerialPorts, ThisComputersPortsAreNamedAsPrintersStoreThem) {
  // Built-in ports are COM1, COM2, ...; every name leads back to its device.
  for (const auto& p : platform::serial_ports()) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(platform::serial_device_path(p.name), p.path);
    if (p.path.rfind("/dev/ttyS", 0) == 0) {
      EXPECT_EQ(p.name.rfind("COM", 0), 0u);
    }
  }
}

}  // namespace
