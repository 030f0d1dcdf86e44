// The office processes that this run started, followed across the restart with which the
// office sets up a fresh profile: its launcher starts a new application process then.
#pragma once
#include <string>
#include <vector>

#include "office/process_list.h"

namespace office {

enum class OfficeLife { None, Launcher, Application };

class OfficeRunProcesses {
 public:
  // application: the name of the application process; launchers: the names of the programs
  // that start it and live while it runs; before: the application processes that ran
  // before this run started the office (the pre-list).
  OfficeRunProcesses(std::string application, std::vector<std::string> launchers, std::vector<int> before);
  // Follows a process that was found some other way (a test's stand-in) as the application.
  void follow(int pid);
  // Application while an application process of this run lives (the one followed, or
  // else a new one that descends from this program, which is then followed); Launcher
  // while only a launcher of this run lives; None otherwise.
  OfficeLife life();
  // The application process followed now; 0 when none was found yet.
  int application_pid() const { return current_.pid(); }
  bool application_seen() const { return seen_; }
  // True while an application process of that name runs on the machine (of any user).
  bool any_application_running() const;

 private:
  std::string application_;
  std::vector<std::string> launchers_;
  std::vector<int> before_;
  OfficeProcess current_;
  bool seen_ = false;
};

}  // namespace office
