// The spooler, reached through the CUPS module.
#include "platform/spool.h"

#include "platform/cups_backend.h"

namespace platform {
namespace {
const CupsBackend* cups() { return cups_backend(); }
}  // namespace

void spool_set_server(const std::string& server) {
  if (auto* c = cups()) c->set_server(server);
}
int spool_raw_start(const std::string& queue, const std::string& document_name) {
  auto* c = cups();
  return c ? c->raw_start(queue, document_name) : 0;
}
bool spool_raw_write(int job, const void* data, size_t count) {
  auto* c = cups();
  return c && c->raw_write(job, data, count);
}
bool spool_raw_end(int job) {
  auto* c = cups();
  return c && c->raw_end(job);
}
void spool_raw_cancel(int job) {
  if (auto* c = cups()) c->raw_cancel(job);
}
bool spool_raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) {
  auto* c = cups();
  return c && c->raw_job(queue, document_name, bytes);
}
int spool_print_file(const std::string& queue, const std::string& path, const std::string& title,
                     const SpoolOptions& options) {
  auto* c = cups();
  return c ? c->print_file(queue, path, title, options) : 0;
}
std::string spool_default_printer() {
  auto* c = cups();
  return c ? c->default_printer() : std::string();
}
std::vector<PrinterInfo> spool_printers() {
  auto* c = cups();
  return c ? c->printers() : std::vector<PrinterInfo>();
}
bool spool_printer_exists(const std::string& queue) {
  auto* c = cups();
  return c && c->printer_exists(queue);
}
QueueStatus spool_queue_status(const std::string& queue) {
  auto* c = cups();
  return c ? c->queue_status(queue) : QueueStatus();
}
void spool_paper_size(const std::string& queue, int* width, int* length) {
  if (auto* c = cups()) c->paper_size(queue, width, length);
}
int spool_pending_jobs(const std::string& queue) {
  auto* c = cups();
  return c ? c->pending_jobs(queue) : 0;
}
std::string spool_last_error() {
  auto* c = cups();
  return c ? c->last_error() : std::string("the print spooler module cannot be loaded");
}

}  // namespace platform
