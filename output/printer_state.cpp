// Reading and logging the state of a print queue before output goes to it.
#include "output/printer_state.h"

#include "app/context.h"
#include "app/log.h"
#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "platform/gdi.h"

using namespace core;

namespace output {

namespace {

// What answers for the spooler in tests (empty: the spooler).
struct QueueLookupState : ContextState {
  std::function<platform::QueueStatus(const std::string&)> lookup;
};

QueueLookupState& queue_lookup() { return app().state<QueueLookupState>(); }

// Reasons the scheduler keeps for itself ("cups-waiting-for-job-completed", ...) say nothing
// about the printer.
bool worth_telling(const std::string& reason) { return reason.rfind("cups-", 0) != 0; }
}  // namespace

void vprn_set_queue_status_lookup(std::function<platform::QueueStatus(const std::string&)> lookup) {
  queue_lookup().lookup = std::move(lookup);
}

std::string queue_state_line(std::string_view printer_name, const std::string& queue,
                             const platform::QueueStatus& status) {
  if (!status.found) return {};
  std::string reasons;
  for (const std::string& r : status.reasons)
    if (worth_telling(r)) reasons += (reasons.empty() ? "" : ",") + r;
  bool stopped = status.state == platform::QueueState::kQueueStopped;
  if (!stopped && reasons.empty() && status.accepting) return {};
  std::string line = "Printer " + std::string(printer_name) + " (queue " + queue + ")";
  line += stopped ? " is stopped" : " reports a problem";
  if (!reasons.empty()) line += ": " + reasons;
  if (!status.message.empty()) line += " \"" + status.message + "\"";
  line += status.accepting ? "; the job waits in the queue" : "; the queue accepts no jobs";
  return line;
}

platform::QueueStatus vprn_check_queue(std::string_view printer_name, const std::string& queue) {
  const auto& lookup = queue_lookup().lookup;
  platform::QueueStatus status = lookup ? lookup(queue) : platform::spool_queue_status(queue);
  std::string line = queue_state_line(printer_name, queue, status);
  if (!line.empty()) log_message(line);
  return status;
}

void vprn_check_device_queue(const PrintDevice& d) {
  if (!d.traits().has_queue) return;
  if (d.traits().draws && platform::is_pdf_target(d.printer.port)) return;
  // A printer drawn on that names no queue prints on the default one.
  std::string queue = d.printer.device;
  if (queue.empty() && d.traits().draws) queue = backend_default_printer();
  if (!queue.empty()) vprn_check_queue(d.printer.name, queue);
}

}  // namespace output
