// The sink of a printer fed raw bytes: a raw job of the spooler, written in the pieces a
// printer's driver would take.
#include <algorithm>

#include "output/print_device_backends.h"
#include "output/print_device_internal.h"

namespace output {

namespace {

class SpoolSink : public DeviceSink {
 public:
  bool open(PrintDevice& d) override {
    std::string queue;
    if (!device_choose_queue(d, queue)) return false;
    job_ = backend_raw_start(queue, d.document_name);
    if (job_ <= 0) {
      job_ = 0;
      return false;
    }
    return true;
  }

  // The spooler takes the bytes in pieces of at most 65533.
  bool write(PrintDevice&, std::string_view bytes) override {
    for (size_t pos = 0; pos < bytes.size(); pos += kPassThroughChunk) {
      size_t n = std::min(kPassThroughChunk, bytes.size() - pos);
      if (job_) backend_raw_write(job_, bytes.data() + pos, n);
    }
    return true;
  }

  void close(PrintDevice&) override {
    if (!job_) return;
    backend_raw_end(job_);
    job_ = 0;
  }

  // A job not ended is cancelled.
  bool drop() override {
    if (job_) {
      backend_raw_cancel(job_);
      job_ = 0;
    }
    return true;
  }

 private:
  int job_ = 0;  // the spooler's job
};

}  // namespace

std::unique_ptr<DeviceSink> make_spool_sink() { return std::make_unique<SpoolSink>(); }

}  // namespace output
