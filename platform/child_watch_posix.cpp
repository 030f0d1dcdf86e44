// Reaping started children with waitpid, without blocking.
#include <sys/wait.h>

#include <cerrno>

#include "platform/child_watch.h"

namespace platform {

// Polls one child with waitpid, which also reaps it once it has ended; asking again about a reaped
// pid finds no child and gives -1.
bool child_ended(int pid, int* exit_code) {
  *exit_code = -1;
  // waitpid takes zero and negative pids as process groups or any child, and would reap a
  // stranger.
  if (pid <= 0) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_t(pid), &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (r == pid_t(pid)) {
    if (WIFEXITED(status))
      *exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      *exit_code = 128 + WTERMSIG(status);
  }
  return true;
}

}  // namespace platform
