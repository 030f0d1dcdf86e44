// What the CUPS module (brindlemarch-cups.so) does: raw and file print jobs, the printer
// list, the PDF printing component. The calls are those of platform/spool.h and
// platform/pdfprint.h, which say what each does.
#pragma once
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/spool.h"

namespace platform {

struct Spooler {
  static constexpr const char* kModule = "cups";
  static constexpr const char* kEntry = "bm_spooler";

  virtual void set_server(const std::string& server) = 0;
  virtual int raw_start(const std::string& queue, const std::string& document_name) = 0;
  virtual bool raw_write(int job, const void* data, size_t count) = 0;
  virtual bool raw_end(int job) = 0;
  virtual void raw_cancel(int job) = 0;
  virtual bool raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) = 0;
  virtual int print_file(const std::string& queue, const std::string& path, const std::string& title,
                         const SpoolOptions& options) = 0;
  virtual std::string default_printer() = 0;
  virtual std::vector<PrinterInfo> printers() = 0;
  virtual bool printer_exists(const std::string& queue) = 0;
  virtual QueueStatus queue_status(const std::string& queue) = 0;
  virtual void paper_size(const std::string& queue, int* width, int* length) = 0;
  virtual int pending_jobs(const std::string& queue) = 0;
  virtual std::string last_error() = 0;
  // The PDF component.
  virtual bool pdf_component_start() = 0;
  virtual int pdf_print(const std::string& file, const std::string& empty, const std::string& command) = 0;
  virtual std::string pdf_default_printer() = 0;
  virtual int pdf_last_job_id() = 0;

 protected:
  ~Spooler() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
