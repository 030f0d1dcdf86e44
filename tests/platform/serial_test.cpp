// Serial ports on a pseudo-terminal: names, settings seen from the other side, writes.
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

using platform::LineControl;
using platform::Parity;
using platform::SerialSettings;
using platform::StopBits;

// A numbered port counts from one and the device from zero, so COM10 becomes /dev/ttyS9 and COM0
// has no device. Text after "COM:" is taken as the path itself, and a name that fits neither form
// gives an empty path.
TEST(SerialName, PortNamesMapToDevices) {
  struct Case {
    const char* port;
    const char* path;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com2", "/dev/ttyS1"},
      {"COM10", "/dev/ttyS9"},
      {"COM3:", "/dev/ttyS2"},
      {"COM:/dev/pts/7", "/dev/pts/7"},
      {"com:/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"COM0", ""},
      {"COM", ""},
      {"COM:", ""},
      {"COMX", ""},
      {"LPT1", ""},
      {"COM1a", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(platform::serial_device_path(c.port), c.path);
  }
}

// One pseudo-terminal: the program opens the terminal side as "COM:<path>", the test reads
// and checks settings on the controlling side.
class PtyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process. grantpt and unlockpt must both succeed before the other side can be opened.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    port_ = std::string("COM:") + ptsname(master_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a failed check, so the descriptor may still be -1.
    if (master_ >= 0) close(master_);
  }
  // Collects output until n bytes are there, the line is silent for two seconds, or the read ends
  // or fails. The result can be shorter than n, or longer if the last chunk brings more, so
  // callers compare the whole text.
  std::string read_master(size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[4096];
      ssize_t r = read(master_, buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }
  int master_ = -1;
  std::string port_;
};

TEST_F(PtyFixture, SettingsReachTheLine) {
  struct Case {
    const char* what;
    uint32_t baud;
    speed_t speed;  // 0: a rate outside the classic table
    int data_bits;
    Parity parity;
    StopBits stop;
    bool xon;
    bool cts;
  };
  const Case cases[] = {

      {"19200 even 7 two xon", 19200, B19200, 7, Parity::Even, StopBits::Two, true, false},
      {"9600 none 8 one", 9600, B9600, 8, Parity::None, StopBits::One, false, false},
      {"115200 odd cts", 115200, B115200, 8, Parity::Odd, StopBits::One, false, true},
      {"110 mark", 110, B110, 8, Parity::Mark, StopBits::One, false, false},
      {"one and a half stop bits take two", 2400, B2400, 8, Parity::None, StopBits::OnePointFive, false, false},
      {"14400 is outside the table", 14400, 0, 8, Parity::None, StopBits::One, false, false},
  };
  // One descriptor serves all rows, so each row also shows that settings of the row before are
  // cleared: XON/XOFF set by the first must be gone in the second.
  int fd = platform::serial_open(port_);
  ASSERT_GE(fd, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SerialSettings s;
    s.baud = c.baud;
    s.data_bits = c.data_bits;
    s.parity = c.parity;
    s.stop_bits = c.stop;
    s.xon_out = s.xon_in = c.xon;
    s.cts_flow = c.cts;
    if (c.cts) {
      // CRTSCTS is a single flag for both directions, so CTS flow control is requested together
      // with the RTS handshake.
      s.rts = LineControl::Handshake;
    }
    ASSERT_TRUE(platform::serial_set_settings(fd, s));

    termios t{};
    // On Linux, asking the controlling side returns the settings of the terminal side, so this
    // reads what the port code really set.
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    // For 14400 there is no constant to compare, and only the rate read back below checks it.
    if (c.speed) {
      EXPECT_EQ(cfgetospeed(&t), c.speed);
    }
    // A pseudo-terminal forces 8 bits without parity (CSIZE, PARENB); the other parity
    // bits stay as set and show the mapping.
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parity == Parity::Odd || c.parity == Parity::Mark);
    // Mark parity is CMSPAR together with PARODD, while odd parity is PARODD alone.
    EXPECT_EQ((t.c_cflag & CMSPAR) != 0, c.parity == Parity::Mark);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop != StopBits::One);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xon);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xon);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.cts);
    // Without output processing and line mode, newlines are not converted and input is not held
    // until a line is complete.
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & ICANON, 0u);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);

    SerialSettings back;
    ASSERT_TRUE(platform::serial_get_settings(fd, &back));
    EXPECT_EQ(back.baud, c.baud);
    // termios knows only one or two stop bits, so a setting of one and a half reads back as two.
    EXPECT_EQ(back.stop_bits, c.stop == StopBits::One ? StopBits::One : StopBits::Two);
    EXPECT_EQ(back.cts_flow, c.cts);
    EXPECT_EQ(back.xon_out, c.xon);
  }
  platform::serial_close(fd);
}

TEST_F(PtyFixture, BytesArriveUnchangedAndPortIsHeldOnce) {
  int fd = platform::serial_open(port_);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(platform::serial_open(port_), -1) << "a second opener must be refused";
  SerialSettings s;
  ASSERT_TRUE(platform::serial_set_settings(fd, s));
  EXPECT_TRUE(platform::serial_setup_queues(fd, 1024, 4096));
  EXPECT_TRUE(platform::serial_purge(fd, 15));
  // The text holds CR, LF, ESC and bytes above 0x7F, which a terminal that is not raw could alter.
  std::string data = "^XA\r\n^FO10,10^FDabc\n\x1b@\xe5\xe4\xf6^XZ";
  // The explicit length is needed because the first byte is NUL, which would otherwise end the
  // string.
  data += std::string("\0\x11\x13", 3);  // raw: flow characters pass when XON/XOFF is off
  EXPECT_EQ(platform::serial_write(fd, data.data(), data.size()), static_cast<long>(data.size()));
  EXPECT_EQ(read_master(data.size()), data);
  platform::serial_close(fd);
  int again = platform::serial_open(port_);
  EXPECT_GE(again, 0) << "closing gives the port back";
  platform::serial_close(again);
}

TEST_F(PtyFixture, XoffHoldsTheOutputAndXonLetsItGo) {
  int fd = platform::serial_open(port_);
  ASSERT_GE(fd, 0);
  SerialSettings s;
  s.xon_out = s.xon_in = true;
  ASSERT_TRUE(platform::serial_set_settings(fd, s));
  // A byte written to the controlling side arrives as input on the port, where IXON makes the line
  // discipline act on it.
  ASSERT_EQ(write(master_, "\x13", 1), 1);  // the printer says XOFF
  // The kernel hands the byte to the line discipline later, and nothing tells when it has
  // stopped the output: a moment must pass.
  usleep(20000);
  const std::string data = "^XA^FDheld^FS^XZ";
  long sent = -2;
  // The write waits while the line is stopped, so it runs on its own thread and leaves this one
  // free to send XON. The variable sent is read only after the join.
  std::thread writer([&] { sent = platform::serial_write(fd, data.data(), data.size(), 5000); });
  pollfd p{master_, POLLIN, 0};
  // poll returns 0 when its 200 ms pass without data.
  EXPECT_EQ(poll(&p, 1, 200), 0) << "nothing leaves the line while it is stopped";
  ASSERT_EQ(write(master_, "\x11", 1), 1);  // XON
  EXPECT_EQ(read_master(data.size()), data);
  writer.join();
  EXPECT_EQ(sent, static_cast<long>(data.size()));
  platform::serial_close(fd);
}

TEST(SerialOpen, RefusesWhatIsNoTerminal) {
  // /dev/null can be opened, so the refusal must come from its not being a terminal.
  EXPECT_EQ(platform::serial_open("COM:/dev/null"), -1);
  EXPECT_EQ(platform::serial_open("COM:/nonexistent/tty"), -1);
  EXPECT_EQ(platform::serial_open("LPT1"), -1);
  EXPECT_FALSE(platform::serial_set_settings(-1, SerialSettings{}));
  SerialSettings bad;
  // termios offers 5 to 8 data bits. A real terminal is opened for this check, so that the refusal
  // is due to the value and not to a bad descriptor.
  bad.data_bits = 9;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  int fd = platform::serial_open(std::string("COM:") + ptsname(master));
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(platform::serial_set_settings(fd, bad));
  platform::serial_close(fd);
  close(master);
}

}  // namespace
