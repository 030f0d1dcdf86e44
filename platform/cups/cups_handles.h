// Owners of what libcups hands out: each frees its object, with the count that goes with it,
// when it goes out of scope.
#pragma once
#include <cups/cups.h>

#include <memory>

namespace platform::cups {

struct ConnectionClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, ConnectionClose>;

struct IppDelete {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// A list of destinations (one from cupsGetNamedDest); the free needs its length.
struct DestsFree {
  int count = 1;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
using Dests = std::unique_ptr<cups_dest_t, DestsFree>;

struct JobsFree {
  int count = 0;
  void operator()(cups_job_t* jobs) const { cupsFreeJobs(count, jobs); }
};
using Jobs = std::unique_ptr<cups_job_t, JobsFree>;

// The options of one job, added one by one.
class Options {
 public:
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  ~Options() { cupsFreeOptions(count_, options_); }
  void add(const char* name, const char* value) { count_ = cupsAddOption(name, value, count_, &options_); }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

}  // namespace platform::cups
