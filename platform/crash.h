// Fatal signals turned into crash descriptions: code, name, faulting address, the call
// stack by frame pointers, the processor registers, and where each address lies.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct CodeLocation {
  uintptr_t address = 0;
  int section = 0;        // loadable segment of the module, counting from 1; 0 outside any
  uintptr_t offset = 0;   // offset within that segment
  std::string module;     // file name of the module; empty outside any
};

struct CrashFrame {
  uintptr_t address = 0;
  uintptr_t frame = 0;
  CodeLocation where;
};

struct CrashInfo {
  uint32_t code = 0;        // exception code of the fault kind (0xC0000005 for a bad access, ...)
  std::string name;         // "ACCESS_VIOLATION", ... or the system's text
  CodeLocation at;
  std::vector<CrashFrame> stack;
  // Register lines already laid out ("RAX:...", " CS:RIP:...", ...), in report order.
  std::vector<std::string> registers;
};

// The handler is called once on the crashing thread; the process ends afterwards with
// exit status 0. Installing again replaces the handler; removing restores the old actions.
using CrashHandler = void (*)(const CrashInfo&);
void crash_install(CrashHandler handler);
void crash_remove();

// Where an address of this process lies (module, segment, offset).
CodeLocation locate_code(uintptr_t address);
// The current registers and call stack, for reports of errors raised by the program itself.
CrashInfo capture_here(uint32_t code, const std::string& name);

// Shows "fatal" style notices when a display exists; headless writes to stderr.
void crash_notice(const std::string& text);

}  // namespace platform
