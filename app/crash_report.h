// Crash reports in "dump.txt", application errors (fatal and warnings), and their guards.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace core {

// Code of an application error: ((category & 0xFFF) - 0x2000) << 16 | (number & 0xFFFF).
uint32_t app_error_code(int category, int number);

// Extra lines for the crash file (for example a dump of the value stack).
using DumpWriter = std::function<void(std::FILE*)>;

// Fatal: a crash report and the texts go to "dump.txt" in the current directory, the user
// is told, and the process ends with exit status 0. Warning: one "log.txt" line, and the
// program goes on.
[[noreturn]] void app_fatal_error(int category, int number, const DumpWriter& writer,
                                  const std::vector<std::string>& texts);
void app_warning(int category, int number, const std::vector<std::string>& texts);

// Installed while the context lives (fatal signals write a crash report).
void crash_report_install();
void crash_report_remove();

}  // namespace core
