// Crash capture on POSIX signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT) with an
// alternate stack, so that a stack overflow can still be reported.
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/crash.h"
#include "platform/msgbox.h"

namespace platform {
namespace {
// The signal handler reads these, so they belong to the process; crash_install and
// crash_remove set them while the program's context lives.
CrashHandler g_handler = nullptr;
// g_old keeps the former action of each signal at the same index, so installing and removing must
// walk this one table.
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
struct sigaction g_old[sizeof kSignals / sizeof kSignals[0]];
bool g_installed = false;
// Static, so it is there when the normal stack is used up. on_signal and all it calls, the
// installed handler included, run within these 64 KiB, so large local buffers count against them.
char g_altstack[64 * 1024];

struct SegmentSearch {
  uintptr_t address;
  CodeLocation* out;
};

// Callback of dl_iterate_phdr, called once per loaded module; returning 1 ends the search, 0 goes
// on to the next module. Example: a module loaded at 0x7F0000000000 with a segment at p_vaddr
// 0x1000 puts address 0x7F0000001234 at offset 0x234.
int find_segment(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<SegmentSearch*>(data);
  int loadable = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // Only loadable segments count, so headers of other types do not shift the section number.
    ++loadable;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    // The size in memory exceeds the size in the file where zero-filled data follows; addresses
    // there belong to the segment too.
    uintptr_t size = ph.p_memsz > ph.p_filesz ? ph.p_memsz : ph.p_filesz;
    if (s->address >= start && s->address < start + size) {
      s->out->section = loadable;
      s->out->offset = s->address - start;
      const char* name = info->dlpi_name;
      s->out->module = (name && *name) ? name : "";
      return 1;
    }
  }
  return 0;
}

// The format must hold exactly one conversion for an unsigned long long, such as %016llX, since
// the value is passed at that width.
std::string hex(const char* fmt, unsigned long long v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::vector<std::string> registers_of(const ucontext_t* uc) {
  std::vector<std::string> r;
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  unsigned long long csgsfs = (unsigned long long)g[REG_CSGSFS];
  // The selectors share one 64-bit slot, 16 bits each, from the bottom CS, GS, FS. Example:
  // 0x002B000000000033 gives CS 0x33 and 0 for GS and FS.
  unsigned cs = csgsfs & 0xFFFF, gs = (csgsfs >> 16) & 0xFFFF, fs = (csgsfs >> 32) & 0xFFFF;
  // These three are read from the processor as this function runs, not from the saved context.
  unsigned short ss = 0, ds = 0, es = 0;
  asm volatile("mov %%ss, %0" : "=r"(ss));
  asm volatile("mov %%ds, %0" : "=r"(ds));
  asm volatile("mov %%es, %0" : "=r"(es));
  r.push_back(hex("RAX:%016llX", g[REG_RAX]));
  r.push_back(hex("RBX:%016llX", g[REG_RBX]));
  r.push_back(hex("RCX:%016llX", g[REG_RCX]));
  r.push_back(hex("RDX:%016llX", g[REG_RDX]));
  r.push_back(hex("RSI:%016llX", g[REG_RSI]));
  r.push_back(hex("RDI:%016llX", g[REG_RDI]));
  char buf[64];
  std::snprintf(buf, sizeof buf, " CS:RIP:%04X:%016llX", cs, (unsigned long long)g[REG_RIP]);
  r.push_back(buf);
  std::snprintf(buf, sizeof buf, " SS:RSP:%04X:%016llX", ss, (unsigned long long)g[REG_RSP]);
  r.push_back(buf);
  std::snprintf(buf, sizeof buf, " SS:RBP:%04X:%016llX", ss, (unsigned long long)g[REG_RBP]);
  r.push_back(buf);
  r.push_back(hex(" DS:%04llX", ds));
  r.push_back(hex(" ES:%04llX", es));
  r.push_back(hex(" FS:%04llX", fs));
  r.push_back(hex(" GS:%04llX", gs));
  r.push_back(hex("Flg:%08llX", (unsigned long long)g[REG_EFL] & 0xFFFFFFFFull));
#else
  (void)uc;
#endif
  return r;
}

uintptr_t pc_of(const ucontext_t* uc) {
#if defined(__x86_64__)
  return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#else
  (void)uc;
  // With a program counter and frame pointer of 0, walk still yields one frame, whose location is
  // empty.
  return 0;
#endif
}

uintptr_t fp_of(const ucontext_t* uc) {
#if defined(__x86_64__)
  return uintptr_t(uc->uc_mcontext.gregs[REG_RBP]);
#else
  (void)uc;
  return 0;
#endif
}

// Is [p, p + 2 words) mapped and writable? Checked without faulting: the kernel copies the
// words into a pipe and back into place, and reports memory it cannot read or write.
bool writable(uintptr_t p) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const ssize_t n = 2 * sizeof(uintptr_t);
  // Two words fit in an empty pipe, so the write does not block. A bad address makes either call
  // fail instead of raising a signal, and the memory ends up with the bytes it had.
  bool ok = write(fds[1], reinterpret_cast<void*>(p), n) == n && read(fds[0], reinterpret_cast<void*>(p), n) == n;
  close(fds[0]);
  close(fds[1]);
  return ok;
}

// Follows the chain of saved frame pointers, innermost frame first. The first frame is recorded
// before fp is checked, so the result is never empty; 64 frames are the limit.
std::vector<CrashFrame> walk(uintptr_t pc, uintptr_t fp) {
  std::vector<CrashFrame> frames;
  for (int depth = 0; depth < 64; ++depth) {
    CrashFrame f;
    f.address = pc;
    f.frame = fp;
    f.where = locate_code(pc);
    frames.push_back(f);
    if (fp == 0 || fp % sizeof(uintptr_t) != 0 || !writable(fp)) break;
    // With frame pointers, the word at fp is the caller's frame pointer and the one after it the
    // return address.
    auto* slot = reinterpret_cast<uintptr_t*>(fp);
    uintptr_t next_fp = slot[0];
    uintptr_t ret = slot[1];
    // The stack grows downwards, so a caller's frame must lie higher. Insisting on that keeps a
    // damaged chain from running in a circle.
    if (next_fp <= fp || next_fp % sizeof(uintptr_t) != 0 || !writable(next_fp)) break;
    pc = ret;
    fp = next_fp;
  }
  return frames;
}

// A stack_pointer of 0 means it is unknown; a bad access is then never taken for a stack overflow.
// The window reaches 64 KiB to either side of the pointer.
void name_signal(int sig, const siginfo_t* si, uintptr_t stack_pointer, CrashInfo& info) {
  switch (sig) {
    case SIGSEGV: {
      uintptr_t fault = uintptr_t(si->si_addr);
      // A fault just below the stack pointer is the stack running out.
      if (fault && stack_pointer && fault + 65536 > stack_pointer && fault < stack_pointer + 65536) {
        info.code = 0xC00000FD;
        info.name = "STACK_OVERFLOW";
      } else {
        info.code = 0xC0000005;
        info.name = "ACCESS_VIOLATION";
      }
      break;
    }
    case SIGBUS:
      info.code = 0x80000002;
      info.name = "DATATYPE_MISALIGNMENT";
      break;
    case SIGILL:
      if (si->si_code == ILL_PRVOPC || si->si_code == ILL_PRVREG) {
        info.code = 0xC0000096;
        info.name = "PRIV_INSTRUCTION";
      } else {
        info.code = 0xC000001D;
        info.name = "ILLEGAL_INSTRUCTION";
      }
      break;
    case SIGTRAP:
      info.code = 0x80000003;
      info.name = "BREAKPOINT";
      break;
    case SIGFPE:
      switch (si->si_code) {
        case FPE_INTDIV:
          info.code = 0xC0000094;
          info.name = "INT_DIVIDE_BY_ZERO";
          break;
        case FPE_INTOVF:
          info.code = 0xC0000095;
          info.name = "INT_OVERFLOW";
          break;
        case FPE_FLTDIV:
          info.code = 0xC000008E;
          info.name = "FLT_DIVIDE_BY_ZERO";
          break;
        case FPE_FLTOVF:
          info.code = 0xC0000091;
          info.name = "FLT_OVERFLOW";
          break;
        case FPE_FLTUND:
          info.code = 0xC0000093;
          info.name = "FLT_UNDERFLOW";
          break;
        case FPE_FLTRES:
          info.code = 0xC000008F;
          info.name = "FLT_INEXACT_RESULT";
          break;
        case FPE_FLTINV:
          info.code = 0xC0000090;
          info.name = "FLT_INVALID_OPERATION";
          break;
        case FPE_FLTSUB:
          info.code = 0xC000008C;
          info.name = "ARRAY_BOUNDS_EXCEEDED";
          break;
        // Also reached when the signal was sent by a process, as si_code then names no arithmetic
        // fault.
        default:
          info.code = 0xC0000090;
          info.name = "FLT_INVALID_OPERATION";
          break;
      }
      break;
    // Of the signals in kSignals, only SIGABRT comes here.
    default: {
      info.code = 0x40000015;  // fatal end requested by the program
      const char* text = strsignal(sig);
      info.name = text ? std::string(text).substr(0, 256) : "signal";
    }
  }
}

void on_signal(int sig, siginfo_t* si, void* ctx) {
  static volatile sig_atomic_t entered = 0;
  if (entered) {
    // A fault while the report is made: say so and end as every crash does.
    static const char kAgain[] = "fatal in fatal:exiting\n";
    (void)!write(STDERR_FILENO, kAgain, sizeof kAgain - 1);
    _exit(0);
  }
  // Set before any work that could itself fault, so that a second fault takes the short way out
  // above.
  entered = 1;
  auto* uc = static_cast<ucontext_t*>(ctx);
  CrashInfo info;
#if defined(__x86_64__)
  uintptr_t sp = uintptr_t(uc->uc_mcontext.gregs[REG_RSP]);
#else
  uintptr_t sp = 0;
#endif
  name_signal(sig, si, sp, info);
  info.at = locate_code(pc_of(uc));
  info.stack = walk(pc_of(uc), fp_of(uc));
  info.registers = registers_of(uc);
  if (g_handler) g_handler(info);
  // _exit skips exit handlers and static destructors, which would run on the state that just
  // crashed.
  _exit(0);
}
}  // namespace

CodeLocation locate_code(uintptr_t address) {
  CodeLocation loc;
  loc.address = address;
  SegmentSearch s{address, &loc};
  dl_iterate_phdr(find_segment, &s);
  // A section of 0 means no segment held the address, and the module name must then stay empty.
  if (loc.section && loc.module.empty()) {
    // The main program reports an empty name: use its file.
    char buf[256] = {0};
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not terminate the text, so its length comes from n.
    if (n > 0) loc.module.assign(buf, size_t(n));
  }
  return loc;
}

CrashInfo capture_here(uint32_t code, const std::string& name) {
  // getcontext leaves out the accumulator and the flags: they read as 0 and the flags of now.
  ucontext_t uc{};
  getcontext(&uc);
#if defined(__x86_64__)
  unsigned long long flags = 0;
  asm volatile("pushfq; popq %0" : "=r"(flags));
  uc.uc_mcontext.gregs[REG_EFL] = greg_t(flags);
#endif
  CrashInfo info;
  info.code = code;
  info.name = name;
  info.at = locate_code(pc_of(&uc));
  // The frame address comes from the compiler, since the saved RBP need not be a frame pointer
  // here. The innermost frame is capture_here itself.
  info.stack = walk(pc_of(&uc), uintptr_t(__builtin_frame_address(0)));
  info.registers = registers_of(&uc);
  return info;
}

void crash_install(CrashHandler handler) {
  g_handler = handler;
  // A second installation must stop here: it would save on_signal as the old action, and
  // crash_remove could no longer restore the real ones.
  if (g_installed) return;
  stack_t ss{};
  ss.ss_sp = g_altstack;
  ss.ss_size = sizeof g_altstack;
  // An alternate stack belongs to the calling thread, so install on the thread whose stack
  // overflow is to be reported.
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_signal;
  // Not deferred: a fault inside the handler must reach it again instead of killing the
  // process with the signal.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &sa, &g_old[i]);
  g_installed = true;
}

void crash_remove() {
  if (!g_installed) return;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &g_old[i], nullptr);
  g_installed = false;
  // Cleared last, so a signal arriving before the old actions are back still finds its handler.
  g_handler = nullptr;
}

void crash_notice(const std::string& text) {
  BoxRequest r;
  r.caption = "";
  r.text = text;
  msgbox_show(r);
}

}  // namespace platform
