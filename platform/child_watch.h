// Programs started without waiting for them (platform/process): whether one has ended, and
// how, so that a window that stays open reaps what it started instead of leaving it behind
// as a zombie.
#pragma once

namespace platform {

// True when the child pid has ended (it is reaped then); exit_code receives its exit status,
// or 128 + the signal that ended it. False while it runs. A pid that is no child of ours
// counts as ended, with exit code -1.
bool child_ended(int pid, int* exit_code);

}  // namespace platform
