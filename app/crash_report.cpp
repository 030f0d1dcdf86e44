// Crash report layout and the application error handlers.
#include "app/crash_report.h"

#include <cstdlib>
#include <unistd.h>

#include "app/context.h"
#include "platform/crash.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/system.h"

namespace core {

namespace {
// Guards against an error inside the handling of one. The fatal paths end the process, and
// the crash handler runs in a signal handler (possibly while the context goes), so these two
// belong to the process.
bool g_in_fatal = false;
// Separate from g_in_fatal, so a crash while app_fatal_error writes its dump is still reported by
// on_crash.
bool g_in_error = false;

// A warning is the run's: the guard lives in the context, so a released context leaves none
// behind.
struct WarningGuard : ContextState {
  bool inside = false;
};

void line(std::FILE* f, const char* text) { std::fprintf(f, "%s\r\n", text); }

void write_location(std::FILE* f, const platform::CodeLocation& loc) {
  std::fprintf(f, "%18s: %08lX %04X:%08lX\r\n", "at address", (unsigned long)loc.address, unsigned(loc.section),
               (unsigned long)loc.offset);
  std::fprintf(f, "%18s: %s\r\n", "in module", loc.module.c_str());
}

void write_report(std::FILE* f, const platform::CrashInfo& info) {
  // Taken once, so the first and last lines of a report carry the same time.
  std::string when = platform::ctime19();
  line(f, "+-------------------start of dump----------------------------+");
  line(f, when.c_str());
  std::fprintf(f, "%18s: %08X %s\r\n", "Exception code", info.code, info.name.c_str());
  write_location(f, info.at);
  line(f, "");
  line(f, "Call stack:");
  line(f, "Address   Frame     Logical addr  Module");
  for (const auto& fr : info.stack)
    std::fprintf(f, "%08lX  %08lX  %04X:%08lX %s\r\n", (unsigned long)fr.address, (unsigned long)fr.frame,
                 unsigned(fr.where.section), (unsigned long)fr.where.offset, fr.where.module.c_str());
  line(f, "");
  line(f, "Registers:");
  for (const auto& r : info.registers) line(f, r.c_str());
  line(f, "");
  line(f, when.c_str());
  line(f, "+---------------------end of dump----------------------------+");
}

// Appends, so earlier reports stay in the file. On a null result the callers skip the report but
// still tell the user.
std::FILE* open_dump() {
  std::FILE* f = std::fopen("dump.txt", "ab");
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);  // written through
  return f;
}

void on_crash(const platform::CrashInfo& info) {
  if (g_in_fatal) {
    std::fprintf(stderr, "fatal in fatal:exiting\n");
    // _exit runs no exit handlers or destructors, which could fail again on the broken state.
    _exit(0);
  }
  g_in_fatal = true;
  if (std::FILE* f = open_dump()) {
    write_report(f, info);
    std::fclose(f);
  }
  // The notice needs a running window system; without one, or in a headless run, the word goes to
  // stderr.
  if (platform::ev_ready() && !platform::ev_headless()) platform::crash_notice("fatal");
  else std::fprintf(stderr, "fatal\n");
}
}  // namespace

// The difference is negative and wraps to 32 bits, and the shift keeps its low half: category 1,
// number 5 gives 0xFFFFE001, then 0xE0010000, then 0xE0010005.
uint32_t app_error_code(int category, int number) {
  uint32_t high = uint32_t((category & 0xFFF) - 0x2000) << 16;
  return high | uint32_t(number & 0xFFFF);
}

void app_fatal_error(int category, int number, const DumpWriter& writer, const std::vector<std::string>& texts) {
  // A fatal error raised by the writer or by the box below comes back here and ends the process
  // without a second dump.
  if (g_in_error) {
    platform::BoxRequest again;
    again.text = "error in error:exiting";
    platform::msgbox_show(again);
    std::fflush(nullptr);
    _exit(0);
  }
  g_in_error = true;
  uint32_t code = app_error_code(category, number);
  platform::CrashInfo info = platform::capture_here(code, "Internal exception");
  if (std::FILE* f = open_dump()) {
    write_report(f, info);
    int n = 2;
    for (const auto& t : texts) std::fprintf(f, "%d) %s\r\n", n++, t.c_str());
    // Calling an empty std::function throws, so a caller without extra lines may pass none.
    if (writer) writer(f);
    std::fclose(f);
  }
  platform::BoxRequest r;
  r.text = "An error occured in Brindlemarch (see dump.txt)";
  platform::msgbox_show(r);
  // _exit does not flush stdio, so streams still open elsewhere would lose their buffered text.
  std::fflush(nullptr);
  _exit(0);
}

void app_warning(int category, int number, const std::vector<std::string>& texts) {
  // A warning while there is no context (one being released) has no run to guard, and makes
  // no context for it.
  WarningGuard none;
  WarningGuard& guard = app_exists() ? app().state<WarningGuard>() : none;
  if (guard.inside) {
    platform::BoxRequest r;
    r.text = "warning in warning:returning";
    platform::msgbox_show(r);
    return;
  }
  guard.inside = true;
  if (std::FILE* f = std::fopen("log.txt", "ab")) {
    std::fprintf(f, "%s / %08X /", platform::ctime19().c_str(), app_error_code(category, number));
    for (const auto& t : texts) std::fprintf(f, "%s/", t.c_str());
    std::fprintf(f, "\r\n");
    std::fclose(f);
  }
  guard.inside = false;
}

void crash_report_install() { platform::crash_install(on_crash); }
void crash_report_remove() { platform::crash_remove(); }

}  // namespace core
