// The spooler, reached through the CUPS module.
#include "platform/spool.h"

#include "platform/cups_backend.h"

namespace platform {

// The address is not kept here: while backend<Spooler>() gives null, the call has no effect and
// reports nothing.
void spool_set_server(const std::string& server) {
  if (Spooler* s = backend<Spooler>()) s->set_server(server);
}
int spool_raw_start(const std::string& queue, const std::string& document_name) {
  Spooler* s = backend<Spooler>();
  // A missing module gives the same 0 as a failed start, so callers test one value; handles are
  // above 0.
  return s ? s->raw_start(queue, document_name) : 0;
}
bool spool_raw_write(int job, const void* data, size_t count) {
  Spooler* s = backend<Spooler>();
  return s && s->raw_write(job, data, count);
}
bool spool_raw_end(int job) {
  Spooler* s = backend<Spooler>();
  // False covers both a missing module and a job the spooler did not take.
  return s && s->raw_end(job);
}
void spool_raw_cancel(int job) {
  if (Spooler* s = backend<Spooler>()) s->raw_cancel(job);
}
bool spool_raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) {
  Spooler* s = backend<Spooler>();
  return s && s->raw_job(queue, document_name, bytes);
}
int spool_print_file(const std::string& queue, const std::string& path, const std::string& title,
                     const SpoolOptions& options) {
  Spooler* s = backend<Spooler>();
  return s ? s->print_file(queue, path, title, options) : 0;
}
std::string spool_default_printer() {
  Spooler* s = backend<Spooler>();
  // Empty also when the module is missing, so it does not prove that no default queue is set.
  return s ? s->default_printer() : std::string();
}
std::vector<PrinterInfo> spool_printers() {
  Spooler* s = backend<Spooler>();
  return s ? s->printers() : std::vector<PrinterInfo>();
}
bool spool_printer_exists(const std::string& queue) {
  Spooler* s = backend<Spooler>();
  // False without the module too, whatever the queue's name.
  return s && s->printer_exists(queue);
}
QueueStatus spool_queue_status(const std::string& queue) {
  Spooler* s = backend<Spooler>();
  // The default status has answered and found false but accepting true, so test answered before
  // trusting accepting.
  return s ? s->queue_status(queue) : QueueStatus();
}
void spool_paper_size(const std::string& queue, int* width, int* length) {
  if (Spooler* s = backend<Spooler>()) s->paper_size(queue, width, length);
}
int spool_pending_jobs(const std::string& queue) {
  // No module, no spooler: nothing can be pending (see the header).
  Spooler* s = backend<Spooler>();
  return s ? s->pending_jobs(queue) : 0;
}
std::string spool_last_error() {
  Spooler* s = backend<Spooler>();
  // With no Spooler object to ask, the text is fixed here; it tells a missing module apart from
  // the plain 0, false or empty results above.
  return s ? s->last_error() : std::string("the print spooler module cannot be loaded");
}

}  // namespace platform
