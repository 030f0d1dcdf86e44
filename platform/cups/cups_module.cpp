// The table of the CUPS module.
#include "platform/cups_backend.h"

namespace platform::cups {
void spool_set_server(const std::string& server);
int spool_raw_start(const std::string& queue, const std::string& document_name);
bool spool_raw_write(int job, const void* data, size_t count);
bool spool_raw_end(int job);
void spool_raw_cancel(int job);
bool spool_raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes);
int spool_print_file(const std::string& queue, const std::string& path, const std::string& title,
                     const SpoolOptions& options);
std::string spool_default_printer();
std::vector<PrinterInfo> spool_printers();
bool spool_printer_exists(const std::string& queue);
void spool_paper_size(const std::string& queue, int* width, int* length);
int spool_pending_jobs(const std::string& queue);
std::string spool_last_error();
bool pdf_component_start();
int pdf_print(const std::string& file, const std::string& empty, const std::string& command);
std::string pdf_default_printer();
int pdf_last_job_id();
QueueStatus spool_queue_status(const std::string& queue);
}  // namespace platform::cups

extern "C" const void* bm_backend_cups() {
  using namespace platform::cups;
  static const platform::CupsBackend table{sizeof(platform::CupsBackend),
                                           spool_set_server,
                                           spool_raw_start,
                                           spool_raw_write,
                                           spool_raw_end,
                                           spool_raw_cancel,
                                           spool_raw_job,
                                           spool_print_file,
                                           spool_default_printer,
                                           spool_printers,
                                           spool_printer_exists,
                                           spool_paper_size,
                                           spool_pending_jobs,
                                           spool_last_error,
                                           pdf_component_start,
                                           pdf_print,
                                           pdf_default_printer,
                                           pdf_last_job_id,
                                           spool_queue_status};
  return &table;
}
