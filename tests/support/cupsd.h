// A private CUPS scheduler for tests: loopback only, its own folders, raw queues to files.
#pragma once
#include <string>

#include "test_support.h"

namespace bmtest {

// Starts cupsd in the foreground as the current user on 127.0.0.1 with a free port, with
// configuration, spool, cache, state and log in a temporary folder, and points libcups
// in this process at it (spool_set_server). Stopped (and the folder removed) when the
// object goes. Check ok() first: when the tools are missing or the server does not answer,
// error() says why (tests then use BM_REQUIRE_TOOL("cupsd") / ("lpadmin") beforehand).
class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool ok() const { return pid_ > 0 && error_.empty(); }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // "127.0.0.1:PORT", the value of CUPS_SERVER for child programs.
  std::string server() const;
  // The environment for run(): CUPS_SERVER set, plus whatever base holds.
  RunOptions options(RunOptions base = {}) const;

  // Adds an enabled queue that passes every job through unchanged (raw data, PDF, text)
  // to a file in the temporary folder, and answers that file's path (empty on failure).
  // The queue has a one-line filter that copies the job: the scheduler writes nothing to a
  // file: device for a queue without any filter. make_default makes it the default queue.
  std::string add_raw_queue(const std::string& name, bool make_default = false);
  // Waits until the file has size bytes or more and no job is pending or printing.
  // Answers the file's content (as far as it got within timeout_ms).
  std::string wait_for_output(const std::string& name, size_t min_bytes = 1, int timeout_ms = 15000) const;
  // The scheduler's error log, for failure messages.
  std::string error_log() const;
  const std::string& dir() const { return dir_.path(); }

 private:
  bool start();
  TempDir dir_;
  int pid_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace bmtest
