// Clock, process and machine facts, and waits that keep the windows alive.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
// Milliseconds since an arbitrary start (monotonic), wrapping like a 32-bit counter.
uint32_t tick_count();
int process_id();
// 32 bits from the system's random source.
uint32_t random_bits();
// A part of a file name that no other process, nor an earlier call, gives: the tick count in
// lower-case hexadecimal and the process id in decimal, then a counter and random bits.
std::string unique_name_part();
std::string computer_name();
// Waits the given time while handling pending events every few milliseconds.
void wait_pumping(int milliseconds);
void sleep_ms(int milliseconds);
// Seconds since 1970.
int64_t time_now();
// Local time broken down.
struct LocalTime { int year, month, day, hour, minute, second, weekday; };
LocalTime local_time();
// "%.19s" of the C library's text form of the local time, e.g. "Fri Dec 18 14:24:20".
std::string ctime19();
// Display metrics of the primary screen; zeros without a display.
struct ScreenMetrics { int width = 0, height = 0, depth = 0; };
ScreenMetrics screen_metrics();
}  // namespace platform
