// Clock, process and machine facts on POSIX.
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/system.h"

namespace platform {

uint32_t tick_count() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

int process_id() { return int(getpid()); }

uint32_t random_bits() {
  uint32_t r = 0;
  if (getrandom(&r, sizeof r, GRND_NONBLOCK) != ssize_t(sizeof r))
    r = uint32_t(time(nullptr)) ^ (uint32_t(getpid()) << 16) ^ tick_count();
  return r;
}

std::string unique_name_part() {
  // Counts for the process, so that no two names of one process are the same.
  static unsigned counter = 0;
  char b[64];
  std::snprintf(b, sizeof b, "%x%i_%u_%08x", tick_count(), process_id(), ++counter, random_bits());
  return b;
}

std::string computer_name() {
  char buf[256] = {0};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

void sleep_ms(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void wait_pumping(int milliseconds) {
  uint32_t start = tick_count();
  while (int(tick_count() - start) < milliseconds) {
    ev_pump_one();
    int left = milliseconds - int(tick_count() - start);
    sleep_ms(left < 10 ? (left > 0 ? left : 0) : 10);
  }
}

int64_t time_now() { return int64_t(std::time(nullptr)); }

LocalTime local_time() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

std::string ctime19() {
  std::time_t t = std::time(nullptr);
  char buf[32] = {0};
  ctime_r(&t, buf);
  return std::string(buf).substr(0, 19);
}

// Without a display there is no screen to measure, and nothing is loaded to learn that.
ScreenMetrics screen_metrics() {
  if (!ev_ready() || ev_headless()) return {};
  Gui* gui = ev_start_gui();
  return gui ? gui->screen() : ScreenMetrics{};
}

}  // namespace platform
