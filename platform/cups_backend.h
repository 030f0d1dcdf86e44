// What the CUPS module (brindlemarch-cups.so) does: raw and file print jobs, the printer
// list, the PDF printing component.
#pragma once
#include "platform/backend.h"
#include "platform/pdfprint.h"
#include "platform/spool.h"

namespace platform {

struct CupsBackend {
  unsigned size = sizeof(CupsBackend);
  decltype(&spool_set_server) set_server;
  decltype(&spool_raw_start) raw_start;
  decltype(&spool_raw_write) raw_write;
  decltype(&spool_raw_end) raw_end;
  decltype(&spool_raw_cancel) raw_cancel;
  decltype(&spool_raw_job) raw_job;
  decltype(&spool_print_file) print_file;
  decltype(&spool_default_printer) default_printer;
  decltype(&spool_printers) printers;
  decltype(&spool_printer_exists) printer_exists;
  decltype(&spool_paper_size) paper_size;
  decltype(&spool_pending_jobs) pending_jobs;
  decltype(&spool_last_error) last_error;
  decltype(&pdf_component_start) pdf_start;
  decltype(&pdf_print) print_pdf;
  decltype(&pdf_default_printer) pdf_default;
  decltype(&pdf_last_job_id) pdf_last_job;
  decltype(&spool_queue_status) queue_status;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const CupsBackend* cups_backend() {
  static const CupsBackend* table = backend<CupsBackend>("cups");
  return table;
}

}  // namespace platform
