// The real backends of the print device, and the seams through which tests replace them.
#include "output/print_device_backends.h"

#include "platform/spool.h"

namespace {
DcFactory g_dc_factory;
RawSpool g_spool;
std::function<std::string()> g_default_printer;
std::function<void(const std::string&, int*, int*)> g_paper_size;
}  // namespace

void vprn_set_dc_factory(DcFactory factory) { g_dc_factory = std::move(factory); }
void vprn_set_rawspool(RawSpool spool) { g_spool = std::move(spool); }
void vprn_set_paper_size(std::function<void(const std::string&, int*, int*)> lookup) {
  g_paper_size = std::move(lookup);
}
void vprn_set_default_printer(std::function<std::string()> lookup) { g_default_printer = std::move(lookup); }

std::unique_ptr<platform::DeviceContext> backend_make_dc(const platform::PrinterTarget& target) {
  if (g_dc_factory) return g_dc_factory(target);
  return platform::make_printer_dc(target);
}

int backend_raw_start(const std::string& queue, const std::string& document_name) {
  if (g_spool.start) return g_spool.start(queue, document_name);
  return platform::spool_raw_start(queue, document_name);
}

bool backend_raw_write(int job, const void* data, size_t count) {
  if (g_spool.write) return g_spool.write(job, data, count);
  return platform::spool_raw_write(job, data, count);
}

bool backend_raw_end(int job) {
  if (g_spool.end) return g_spool.end(job);
  return platform::spool_raw_end(job);
}

void backend_raw_cancel(int job) {
  if (g_spool.cancel) return g_spool.cancel(job);
  if (!g_spool.start) platform::spool_raw_cancel(job);
}

std::string backend_default_printer() {
  if (g_default_printer) return g_default_printer();
  return platform::spool_default_printer();
}

void backend_paper_size(const std::string& queue, int* width, int* length) {
  if (g_paper_size) return g_paper_size(queue, width, length);
  platform::spool_paper_size(queue, width, length);
}
