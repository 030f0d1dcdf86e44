// The CUPS module's object: the spooler and the PDF component on libcups, with the raw jobs
// that are open and the last error text.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cups/cups_handles.h"
#include "platform/cups_backend.h"

namespace platform::cups {

class CupsSpooler final : public Spooler {
 public:
  // spool_cups.cpp
  void set_server(const std::string& server) override;
  int raw_start(const std::string& queue, const std::string& document_name) override;
  bool raw_write(int job, const void* data, size_t count) override;
  bool raw_end(int job) override;
  void raw_cancel(int job) override;
  bool raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) override;
  int print_file(const std::string& queue, const std::string& path, const std::string& title,
                 const SpoolOptions& options) override;
  std::string default_printer() override;
  std::vector<PrinterInfo> printers() override;
  bool printer_exists(const std::string& queue) override;
  QueueStatus queue_status(const std::string& queue) override;
  void paper_size(const std::string& queue, int* width, int* length) override;
  int pending_jobs(const std::string& queue) override;
  std::string last_error() override;
  // pdfprint_cups.cpp
  bool pdf_component_start() override;
  int pdf_print(const std::string& file, const std::string& empty, const std::string& command) override;
  std::string pdf_default_printer() override;
  int pdf_last_job_id() override;

 private:
  // A raw job streams its document over a connection of its own, so that lookups made while
  // it is open (printer lists, other jobs) cannot interleave with the document data.
  struct RawJob {
    Connection http;
    std::string queue;
    int job_id = 0;
  };
  // The failed step, with what the server said last.
  void set_error(const std::string& what);
  // Takes the open job out of the list; false when the handle names none.
  bool take_job(int handle, RawJob* job);

  std::mutex jobs_lock_;
  std::map<int, RawJob> jobs_;
  int next_job_ = 1;
  // Errors are set by any call, inside the jobs' lock or outside it, so the text has a lock
  // of its own.
  // The object is the module's, for the process: these answer for the last call (its caller
  // reads them right after it), and the open jobs and their handles outlive a release of the
  // program's context.
  std::mutex error_lock_;
  std::string error_;
  int last_pdf_job_ = 0;
};

}  // namespace platform::cups
