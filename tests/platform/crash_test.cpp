// Crash capture: where an address lies, the register lines in report order, and the call
// stack by frame pointers.
#include "platform/crash.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <regex>

namespace {
std::string own_program() {
  char buf[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

__attribute__((noinline)) platform::CrashInfo capture_two_deep() {
  platform::CrashInfo info = platform::capture_here(0xE01007D1, "Internal exception");
  asm volatile("" ::: "memory");  // keeps this frame a frame of its own
  return info;
}
// A crash handler that itself meets a fault while it runs.
__attribute__((no_sanitize("undefined"))) void faulting_handler(const platform::CrashInfo&) {
  volatile int* volatile p = nullptr;
  *p = 1;
}

void print_frames(const platform::CrashInfo& info) { std::fprintf(stderr, "frames: %zu\n", info.stack.size()); }
}  // namespace

#if defined(__x86_64__)
TEST(CrashDeathTest, WalkStopsBeforeAFrameThatCannotBeWritten) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        // A chain of one frame whose saved frame pointer leads into a read-only page above it.
        long page = sysconf(_SC_PAGESIZE);
        auto* mem =
            static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (mem == MAP_FAILED || mprotect(mem + page, page, PROT_READ) != 0) _exit(3);
        auto* frame = reinterpret_cast<uintptr_t*>(mem + page) - 2;
        frame[0] = uintptr_t(mem + page);
        frame[1] = 0x1234;
        platform::crash_install(print_frames);
        asm volatile("mov %0, %%rbp\n\tud2" ::"r"(frame));
      },
      ::testing::ExitedWithCode(0), "frames: 1\n");
}
#endif

TEST(CrashDeathTest, FaultInsideTheHandlerEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        platform::crash_install(faulting_handler);
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(0), "fatal in fatal:exiting");
}

TEST(Crash, LocatesCodeInItsModule) {
  platform::CodeLocation here = platform::locate_code(uintptr_t(&own_program));
  EXPECT_GE(here.section, 1);
  EXPECT_EQ(here.module, own_program());
  EXPECT_EQ(here.address, uintptr_t(&own_program));

  platform::CodeLocation libc = platform::locate_code(uintptr_t(&::getpid));
  EXPECT_GE(libc.section, 1);
  EXPECT_NE(libc.module.find("libc"), std::string::npos) << libc.module;

  platform::CodeLocation nowhere = platform::locate_code(16);
  EXPECT_EQ(nowhere.section, 0);
  EXPECT_EQ(nowhere.offset, 0u);
  EXPECT_EQ(nowhere.module, "");
}

TEST(Crash, CaptureHasRegistersAndStack) {
  platform::CrashInfo info = capture_two_deep();
  EXPECT_EQ(info.code, 0xE01007D1u);
  EXPECT_EQ(info.name, "Internal exception");
#if defined(__x86_64__)
  const char* const want[] = {
      R"(RAX:[0-9A-F]{16})",
      R"(RBX:[0-9A-F]{16})",
      R"(RCX:[0-9A-F]{16})",
      R"(RDX:[0-9A-F]{16})",
      R"(RSI:[0-9A-F]{16})",
      R"(RDI:[0-9A-F]{16})",
      R"( CS:RIP:[0-9A-F]{4}:[0-9A-F]{16})",
      R"( SS:RSP:[0-9A-F]{4}:[0-9A-F]{16})",
      R"( SS:RBP:[0-9A-F]{4}:[0-9A-F]{16})",
      R"( DS:[0-9A-F]{4})",
      R"( ES:[0-9A-F]{4})",
      R"( FS:[0-9A-F]{4})",
      R"( GS:[0-9A-F]{4})",
      R"(Flg:[0-9A-F]{8})",
  };
  ASSERT_EQ(info.registers.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::regex_match(info.registers[i], std::regex(want[i]))) << info.registers[i];
  }
  // The walk climbs from the capture through this test into the test framework.
  ASSERT_GE(info.stack.size(), 3u);
  EXPECT_EQ(info.stack[0].where.module, own_program());
  for (size_t i = 1; i < info.stack.size(); ++i) {
    SCOPED_TRACE(i);
    if (info.stack[i].frame == 0) break;
    EXPECT_GT(info.stack[i].frame, info.stack[i - 1].frame);  // frames lie ever higher
  }
#endif
}
