// Serial ports on termios: port names, line settings, modem lines, queues and writes.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/serial.h"
#include "platform/text_ascii.h"

namespace platform {

bool serial_set_custom_baud(int fd, uint32_t baud);
uint32_t serial_get_baud(int fd);

namespace {

struct Rate {
  uint32_t baud;
  speed_t code;
};
const Rate kRates[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},
                       {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
                       {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

bool rate_code(uint32_t baud, speed_t* code) {
  for (const Rate& r : kRates)
    if (r.baud == baud) {
      *code = r.code;
      return true;
    }
  return false;
}

void set_modem_line(int fd, int line, bool on) {
  // Pseudo-terminals have no modem lines; the request fails there and that is fine.
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

std::string serial_device_path(const std::string& port) {
  if (port.size() < 4 || !ascii_begins_nocase(port, "COM")) return "";
  if (port[3] == ':') return port.size() > 4 ? port.substr(4) : "";
  size_t end = port.size();
  if (port[end - 1] == ':') --end;
  std::string digits = port.substr(3, end - 3);
  if (digits.empty() || digits.size() > 3) return "";
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return "";
  int n = std::stoi(digits);
  if (n < 1) return "";
  return "/dev/ttyS" + std::to_string(n - 1);
}

int serial_open(const std::string& port, int wait_ms) {
  std::string path = serial_device_path(port);
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isatty(fd)) {
    close(fd);
    return -1;
  }
  // One opener at a time, as the port is meant to be held: another job's labels go out whole
  // before ours begin.
  for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += 5) {
    if (waited >= wait_ms) {
      close(fd);
      return -1;
    }
    usleep(5000);
  }
  return fd;
}

bool serial_get_settings(int fd, SerialSettings* s) {
  termios t{};
  if (fd < 0 || tcgetattr(fd, &t) != 0) return false;
  SerialSettings out;
  speed_t code = cfgetospeed(&t);
  out.baud = 0;
  for (const Rate& r : kRates)
    if (r.code == code) out.baud = r.baud;
  if (out.baud == 0) out.baud = serial_get_baud(fd);
  switch (t.c_cflag & CSIZE) {
    case CS5:
      out.data_bits = 5;
      break;
    case CS6:
      out.data_bits = 6;
      break;
    case CS7:
      out.data_bits = 7;
      break;
    default:
      out.data_bits = 8;
      break;
  }
  if (!(t.c_cflag & PARENB))
    out.parity = Parity::None;
  else if (t.c_cflag & CMSPAR)
    out.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  else
    out.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  out.stop_bits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
  out.binary = !(t.c_lflag & ICANON) && !(t.c_oflag & OPOST);
  out.cts_flow = (t.c_cflag & CRTSCTS) != 0;
  out.rts = out.cts_flow ? LineControl::Handshake : LineControl::Enable;
  out.dsr_flow = false;
  out.xon_out = (t.c_iflag & IXON) != 0;
  out.xon_in = (t.c_iflag & IXOFF) != 0;
  out.xon_char = static_cast<char>(t.c_cc[VSTART]);
  out.xoff_char = static_cast<char>(t.c_cc[VSTOP]);
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) == 0) {
    out.dtr = (lines & TIOCM_DTR) ? LineControl::Enable : LineControl::Disable;
    if (!out.cts_flow) out.rts = (lines & TIOCM_RTS) ? LineControl::Enable : LineControl::Disable;
  }
  *s = out;
  return true;
}

bool serial_set_settings(int fd, const SerialSettings& s) {
  termios t{};
  if (fd < 0 || tcgetattr(fd, &t) != 0) return false;
  if (s.data_bits < 5 || s.data_bits > 8 || s.baud == 0) return false;
  // Raw bytes both ways: printers get exactly what the job sends.
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[s.data_bits - 5];
  switch (s.parity) {
    case Parity::None:
      break;
    case Parity::Odd:
      t.c_cflag |= PARENB | PARODD;
      break;
    case Parity::Even:
      t.c_cflag |= PARENB;
      break;
    case Parity::Mark:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::Space:
      t.c_cflag |= PARENB | CMSPAR;
      break;
  }
  // A line has no one-and-a-half stop bits here: the longer setting is the safe one.
  if (s.stop_bits != StopBits::One) t.c_cflag |= CSTOPB;
  // The kernel knows one hardware handshake, RTS/CTS. DSR/DTR flow control has none: it is
  // left off rather than mapped onto CTS, which would stall a line that does not wire it.
  if (s.cts_flow || s.rts == LineControl::Handshake) t.c_cflag |= CRTSCTS;
  if (s.xon_out) t.c_iflag |= IXON;
  if (s.xon_in) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(s.xon_char);
  t.c_cc[VSTOP] = static_cast<cc_t>(s.xoff_char);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t code;
  bool standard = rate_code(s.baud, &code);
  if (standard && (cfsetispeed(&t, code) != 0 || cfsetospeed(&t, code) != 0)) return false;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  if (!standard && !serial_set_custom_baud(fd, s.baud)) return false;
  // tcsetattr succeeds when any part was taken: a rate the line does not run is a refusal.
  // (Data bits and parity are not compared: pseudo-terminals always report 8 bits, no parity.)
  termios now{};
  if (tcgetattr(fd, &now) != 0) return false;
  if (standard ? cfgetospeed(&now) != code : serial_get_baud(fd) != s.baud) return false;
  set_modem_line(fd, TIOCM_DTR, s.dtr != LineControl::Disable);
  if (s.rts != LineControl::Handshake) set_modem_line(fd, TIOCM_RTS, s.rts == LineControl::Enable);
  return true;
}

bool serial_setup_queues(int fd, size_t, size_t) {
  termios t{};
  return fd >= 0 && tcgetattr(fd, &t) == 0;
}

bool serial_purge(int fd, unsigned what) {
  if (fd < 0) return false;
  bool out = what & (kPurgeTxAbort | kPurgeTxClear);
  bool in = what & (kPurgeRxAbort | kPurgeRxClear);
  if (out && in) return tcflush(fd, TCIOFLUSH) == 0;
  if (out) return tcflush(fd, TCOFLUSH) == 0;
  if (in) return tcflush(fd, TCIFLUSH) == 0;
  return true;
}

long serial_write(int fd, const void* data, size_t count, int timeout_ms) {
  if (fd < 0) return -1;
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (done < count) {
    ssize_t w = ::write(fd, p + done, count - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return done ? static_cast<long>(done) : -1;
    // The line holds the bytes back (flow control or a full queue): wait for room.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pf{fd, POLLOUT, 0};
    poll(&pf, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
  }
  return static_cast<long>(done);
}

void serial_close(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace platform
