// The office application of this run and its successors, found among our descendants.
#include "office/office_processes.h"

#include <unistd.h>

#include <algorithm>

namespace office {

OfficeRunProcesses::OfficeRunProcesses(std::string application, std::vector<std::string> launchers,
                                       std::vector<int> before)
    : application_(std::move(application)), launchers_(std::move(launchers)), before_(std::move(before)) {}

void OfficeRunProcesses::follow(int pid) {
  if (current_.open(pid)) seen_ = true;
}

OfficeLife OfficeRunProcesses::life() {
  if (current_.is_open() && current_.still_active()) return OfficeLife::Application;
  current_.close();
  // Only a process this run started counts: an office that someone else starts at the same
  // moment is not ours to watch. The last new one in list order is the one kept.
  int found = 0;
  for (int id : office_list_processes(application_))
    if (std::find(before_.begin(), before_.end(), id) == before_.end() && office_process_descends(id, getpid()))
      found = id;
  if (found && current_.open(found)) {
    seen_ = true;
    return OfficeLife::Application;
  }
  for (const std::string& name : launchers_)
    for (int id : office_list_processes(name))
      if (office_process_descends(id, getpid())) return OfficeLife::Launcher;
  return OfficeLife::None;
}

bool OfficeRunProcesses::any_application_running() const { return !office_list_processes(application_).empty(); }

}  // namespace office
