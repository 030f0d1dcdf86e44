// The processes of the machine by program name, and a handle on one of them that tells
// when it has ended.
#pragma once
#include <string>
#include <vector>

namespace office {

// The ids of the running processes whose program name equals name (without case), in the
// order of the process table. A process whose name cannot be read never matches.
std::vector<int> office_list_processes(const std::string& name);

// The program name of a process: the kernel's command name, which is the file name of the
// program (or of the script) it runs; "<unknown>" when it cannot be read.
std::string office_process_name(int pid);

// True when pid is ancestor itself or one of its descendants (children, their children...).
bool office_process_descends(int pid, int ancestor);

// An open process: it keeps naming the same process even when its id is reused later.
class OfficeProcess {
 public:
  OfficeProcess() = default;
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // False when the process does not exist (any more) or cannot be opened.
  bool open(int pid);
  bool is_open() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // True while the process has not ended (the still-active exit code).
  bool still_active() const;
  void close();

 private:
  int pid_ = 0;
  int fd_ = -1;  // process file descriptor; -1 where the kernel has none
};

}  // namespace office
