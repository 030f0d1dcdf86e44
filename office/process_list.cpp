// Processes from /proc: command names for the lists, process file descriptors for the watch.
#include "office/process_list.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/text_ascii.h"

namespace office {

namespace {
// The state letter of /proc/<pid>/stat; 0 when the process is gone.
char process_state(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name stands in parentheses and may itself hold blanks and parentheses.
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  return line[close + 2];
}
// The parent id from /proc/<pid>/stat; 0 when the process is gone.
int parent_of(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 4 >= line.size()) return 0;
  return std::atoi(line.c_str() + close + 4);
}
}  // namespace

bool office_process_descends(int pid, int ancestor) {
  // A bounded walk: the chain ends at the first process, whose parent is 0.
  for (int depth = 0; pid > 0 && depth < 256; ++depth) {
    if (pid == ancestor) return true;
    pid = parent_of(pid);
  }
  return false;
}

std::string office_process_name(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(in, name) || name.empty()) return "<unknown>";
  return name;
}

std::vector<int> office_list_processes(const std::string& name) {
  std::vector<int> ids;
  DIR* dir = opendir("/proc");
  if (!dir) return ids;
  // Every process is looked at: a busy machine has more than any fixed room would hold.
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::string n = office_process_name(int(pid));
    if (n == "<unknown>" || !platform::ascii_equal_nocase(n, name)) continue;
    char state = process_state(int(pid));
    if (state == 0 || state == 'Z' || state == 'X') continue;  // ended, not yet reaped
    ids.push_back(int(pid));
  }
  closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

OfficeProcess::~OfficeProcess() { close(); }

bool OfficeProcess::open(int pid) {
  close();
  if (pid <= 0) return false;
#ifdef SYS_pidfd_open
  int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    fd_ = fd;
    pid_ = pid;
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  // Kernels without process descriptors: the id alone, checked through /proc.
  char state = process_state(pid);
  if (state == 0 || state == 'Z' || state == 'X') return false;
  pid_ = pid;
  return true;
}

bool OfficeProcess::still_active() const {
  if (pid_ <= 0) return false;
  if (fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r == 0) return true;
    // Our own ended child is reaped here, so that it does not linger in the table.
    int status = 0;
    waitpid(pid_, &status, WNOHANG);
    return false;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) return false;
  char state = process_state(pid_);
  return state != 0 && state != 'Z' && state != 'X';
}

void OfficeProcess::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pid_ = 0;
}

}  // namespace office
