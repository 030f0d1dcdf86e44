// The real backends of the print device, and the seams through which tests replace them.
#include "output/print_device_backends.h"

#include "app/context.h"
#include "platform/spool.h"

using namespace core;

namespace output {

namespace {

// What replaces the real backends; empty members leave them in place.
struct BackendState : ContextState {
  // Tested before use; while it is empty, backend_make_dc goes to the platform's real printer.
  DcFactory dc_factory;
  RawSpool spool;
  std::function<std::string()> default_printer;
  std::function<void(const std::string&, int*, int*)> paper_size;
};

// The replacements live in the state of the current app context, so every setter and backend call
// here has to reach the same context to see them.
BackendState& backends() { return app().state<BackendState>(); }

}  // namespace

void vprn_set_dc_factory(DcFactory factory) { backends().dc_factory = std::move(factory); }
// Replaces the whole set at once: a member left empty in the new spool also removes an earlier
// replacement of that member.
void vprn_set_rawspool(RawSpool spool) { backends().spool = std::move(spool); }
void vprn_set_paper_size(std::function<void(const std::string&, int*, int*)> lookup) {
  backends().paper_size = std::move(lookup);
}
void vprn_set_default_printer(std::function<std::string()> lookup) { backends().default_printer = std::move(lookup); }

std::unique_ptr<platform::DeviceContext> backend_make_dc(const platform::PrinterTarget& target) {
  // Only an empty factory falls through to the platform. A null surface returned by a set factory
  // goes to the caller as it is, with no second try on a real printer.
  if (const DcFactory& f = backends().dc_factory) return f(target);
  return platform::make_printer_dc(target);
}

int backend_raw_start(const std::string& queue, const std::string& document_name) {
  const RawSpool& spool = backends().spool;
  if (spool.start) return spool.start(queue, document_name);
  return platform::spool_raw_start(queue, document_name);
}

bool backend_raw_write(int job, const void* data, size_t count) {
  const RawSpool& spool = backends().spool;
  if (spool.write) return spool.write(job, data, count);
  return platform::spool_raw_write(job, data, count);
}

bool backend_raw_end(int job) {
  const RawSpool& spool = backends().spool;
  if (spool.end) return spool.end(job);
  return platform::spool_raw_end(job);
}

void backend_raw_cancel(int job) {
  const RawSpool& spool = backends().spool;
  if (spool.cancel) return spool.cancel(job);
  // With a replaced start the job number did not come from the platform spooler, where it could
  // name some other job. So when start is replaced but cancel is not, the cancel does nothing.
  if (!spool.start) platform::spool_raw_cancel(job);
}

std::string backend_default_printer() {
  if (const auto& lookup = backends().default_printer) return lookup();
  return platform::spool_default_printer();
}

void backend_paper_size(const std::string& queue, int* width, int* length) {
  if (const auto& lookup = backends().paper_size) return lookup(queue, width, length);
  platform::spool_paper_size(queue, width, length);
}

}  // namespace output
