// Line rates outside the classic table (14400, 56000, 128000, 256000) through termios2.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace platform {

// Kept apart from the termios code: the kernel's own termios header cannot share a file
// with the C library's.
bool serial_set_custom_baud(int fd, uint32_t baud) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~CBAUD;
  t.c_cflag |= BOTHER;
  t.c_cflag &= ~(CBAUD << IBSHIFT);
  t.c_cflag |= BOTHER << IBSHIFT;
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &t) == 0;
}

uint32_t serial_get_baud(int fd) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return 0;
  return t.c_ospeed;
}

}  // namespace platform
