// Print devices on real backends: a private scheduler, a pseudo-terminal, a TCP listener and a
// PDF file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "output/print_device.h"
#include "output/settings.h"
#include "tests/support/cupsd.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

// Sends jobs through print devices to real receivers and compares what arrives with what was sent:
// spooled jobs, the text of a PDF file, the far end of a pseudo-terminal and a TCP connection. The
// fixture registers a font, a paper and a printer row, since a device is created from their names.
// A job test then opens the handle, writes or draws, and closes it before it looks at the output,
// because closing ends the job. The serial tests add a terminal pair whose settings are read back
// while the device is open.
std::string tool_path(const std::string& name) {
  bmtest::RunResult r = bmtest::run("/bin/sh", {"-c", "command -v " + name});
  std::string path = r.out.substr(0, r.out.find('\n'));
  return path.empty() ? name : path;
}

std::string pdf_text(const std::string& pdf) {
  bmtest::RunResult r = bmtest::run(tool_path("pdftotext"), {"-layout", pdf, "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// ctx_ is a member, so it outlives TearDown: the devices are destroyed while the context and its
// directory still exist.
class Backends : public testing::Test {
 protected:
  // Qt picks its platform when the application object starts, so this has to be set before a test
  // draws; a machine without a display could not run them otherwise.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    vprn_addfont("STD", "", nullptr);
    vprn_addpaper("P", "F", "", "STD", 0x200);
    vprn_setpapersize("P", 80, 60, 0);
  }
  void TearDown() override { vprn_destroyall(); }
  // A printer row as the loader makes it.
  int device(int prtype, int passthru, const std::string& device, const std::string& driver, const std::string& port,
             int filemode = 0) {
    vprn_addprinter("PR", prtype, "", printer_flags_compose(prtype, passthru, 1, filemode, 0, 0), 0, device, driver,
                    port);
    return vprn_create(nullptr, "P", "PR", "", "", kDevNoSourcePrint, "", "Brindlemarch Dokument");
  }
  bmtest::ScopedContext ctx_;
};

TEST_F(Backends, PassThroughReachesTheQueueByteForByte) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("zebra").empty()) << cupsd.error_log();
  std::string data;
  // The values run from 0 to 250, so zero bytes and control codes are covered. A piece that starts
  // at 65533 begins with value 22, not 0, so a lost or repeated piece breaks the pattern.
  for (int i = 0; i < 70000; ++i) data.push_back(char(i % 251));
  int h = device(1, 1, "zebra", "", "");
  ASSERT_EQ(vprn_open(h), 0);
  ASSERT_EQ(vprn_write(h, 0, long(data.size()), data), 0);
  vprn_close(h);
  std::string got = cupsd.wait_for_output("zebra", data.size());
  EXPECT_EQ(got.size(), data.size()) << cupsd.error_log();
  // Compared as a bool so that a mismatch does not print 70000 binary bytes.
  EXPECT_TRUE(got == data);
}

TEST_F(Backends, PrinterJobArrivesAsADocument) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("pdftotext");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("laser").empty()) << cupsd.error_log();
  // passthru is 0 here, so the page is drawn and reaches the raw queue as a PDF rather than as the
  // bytes of the text.
  int h = device(1, 0, "laser", "", "");
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_moveto(d, 3, 5);
  vprn_puttext(d, "Delivery note 4711");
  vprn_close(h);
  std::string got = cupsd.wait_for_output("laser", 100);
  ASSERT_EQ(got.substr(0, 5), "%PDF-") << cupsd.error_log();
  bmtest::write_file(ctx_ / "got.pdf", got);
  EXPECT_NE(pdf_text(ctx_ / "got.pdf").find("Delivery note 4711"), std::string::npos);
}

TEST_F(Backends, PdfFilePrinter) {
  BM_REQUIRE_TOOL("pdftotext");
  int h = device(1, 0, "", "", "DAT:form.pdf");
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_puttext(d, "Hello from Brindlemarch");
  vprn_newpage(d);
  vprn_puttext(d, "Second page");
  vprn_close(h);
  ASSERT_TRUE(bmtest::file_exists(ctx_ / "form.pdf"));
  std::string text = pdf_text(ctx_ / "form.pdf");
  EXPECT_NE(text.find("Hello from Brindlemarch"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
  EXPECT_NE(text.find('\f'), std::string::npos);  // two pages
}

class Pty : public Backends {
 protected:
  void SetUp() override {
    Backends::SetUp();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The slave side cannot be opened until grantpt and unlockpt have succeeded.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    port_ = std::string("COM:") + ptsname(master_);
  }
  void TearDown() override {
    Backends::TearDown();
    // TearDown also runs after a failed SetUp, when master_ may still be -1.
    if (master_ >= 0) close(master_);
  }
  // Collects until n bytes are there, two seconds pass in silence, or the read ends or fails. The
  // last read may bring more than n, so surplus bytes show up in the caller's comparison.
  std::string read_master(size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[4096];
      ssize_t r = read(master_, buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, size_t(r));
    }
    return got;
  }
  // Works while the device holds the port open. From "19200,e,7,2/xon", e means PARODD is clear, 2
  // sets CSTOPB, and /xon sets IXON and IXOFF with CRTSCTS off.
  void expect_settings() {
    termios t{};
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_EQ(t.c_cflag & PARODD, 0u);  // even (a pseudo-terminal keeps no parity bit itself)
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_NE(t.c_iflag & IXON, 0u);
    EXPECT_NE(t.c_iflag & IXOFF, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  }
  int master_ = -1;
  std::string port_;
};

TEST_F(Pty, SerialJobWithItsSettings) {
  int h = device(7, 0, "", "19200,e,7,2/xon", port_);
  vprn_setprintercodes("PR", "", "");
  vprn_device(h)->printer.init = "^[@";
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(vprn_device(h)->kind, DeviceKind::kKindSerial);
  expect_settings();
  ASSERT_EQ(vprn_write(h, 0, -1, "N\nA50,50,0,3,1,1,N,\"Hi\"\nP1\n"), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_newline(d, d.printer.flags);
  vprn_newpage(d);  // nothing on a serial port
  vprn_close(h);
  std::string want = "\x1b@N\nA50,50,0,3,1,1,N,\"Hi\"\nP1\n\n";
  EXPECT_EQ(read_master(want.size()), want);
}

TEST_F(Pty, ByteStreamOnAConfiguredPort) {
  int h = device(4, 0, "", "19200,e,7,2/xon", port_, 1);
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(vprn_device(h)->kind, DeviceKind::kKindStream);
  expect_settings();
  vprn_write(h, 0, -1, "^XA^XZ");
  vprn_close(h);
  EXPECT_EQ(read_master(6), "^XA^XZ");
}

TEST_F(Backends, SerialPortNeedsAComName) {
  // /dev/null exists and can be opened, so this refusal comes from the missing COM: prefix.
  int h = device(7, 0, "", "9600", "/dev/null");
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  int missing = device(7, 0, "", "9600", "COM:/dev/nonexistent-tty");
  EXPECT_EQ(vprn_open(missing), kVprnNotOpen);
}

TEST_F(Backends, SocketJob) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  // The port was bound as 0, so the system chose a free one; it is read back here for the device's
  // address.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::string got;
  // Reads until the device closes its end. got belongs to this thread until join, so it needs no
  // lock.
  std::thread server([&] {
    int c = accept(listener, nullptr, nullptr);
    if (c < 0) return;
    char buf[4096];
    ssize_t r;
    while ((r = read(c, buf, sizeof buf)) > 0) got.append(buf, size_t(r));
    close(c);
  });
  std::string port = "socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  int h = device(4, 0, "", "", port);
  vprn_device(h)->printer.init = "~JA";
  vprn_device(h)->printer.exit = "\\^XZ";  // a caret of ZPL is quoted
  ASSERT_EQ(vprn_open(h), 0);
  std::string label = "^XA^FO20,20^FDBrindlemarch^FS^XZ";
  vprn_write(h, 0, -1, label);
  vprn_close(h);
  server.join();
  close(listener);
  EXPECT_EQ(got, "~JA" + label + "^XZ");
}

}  // namespace
