// The print spooler: raw jobs in pieces, PDF and other files, the printer list, the default.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where the spooler is reached: "host:port" or a socket path; empty goes back to the
// environment's choice (CUPS_SERVER, client.conf). Tests point it at a private server.
void spool_set_server(const std::string& server);

// A raw job goes to the queue unchanged (label code, printer languages). Start answers a
// job handle (> 0) or 0; the bytes may then come in any number of writes; end submits
// the job and answers true when the spooler took it. Cancel drops an unfinished job.
int spool_raw_start(const std::string& queue, const std::string& document_name);
bool spool_raw_write(int job, const void* data, size_t count);
bool spool_raw_end(int job);
void spool_raw_cancel(int job);
// The whole in one call.
bool spool_raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes);

// Prints a file (PDF, text, pictures) with spooler options such as {"copies","2"},
// {"fit-to-page","true"}, {"landscape","true"}. Answers the job id (> 0) or 0.
using SpoolOptions = std::vector<std::pair<std::string, std::string>>;
int spool_print_file(const std::string& queue, const std::string& path, const std::string& title,
                     const SpoolOptions& options = {});

// The default queue's name, empty when there is none.
std::string spool_default_printer();
// IPP printer-state of a queue.
enum class QueueState : int { kQueueUnknown = 0, kQueueIdle = 3, kQueueProcessing = 4, kQueueStopped = 5 };

// Every queue the spooler offers, default first.
struct PrinterInfo {
  std::string name;         // the queue ("device" of the settings)
  std::string driver;       // make and model, "raw" for raw queues
  std::string port;         // the device URI when known
  std::string description;  // printer-info, what the administrator called the queue
  QueueState state = QueueState::kQueueUnknown;
  std::vector<std::string> reasons;  // printer-state-reasons, without "none"
  std::string message;               // printer-state-message ("Paper out", why it was stopped)
  bool accepting = true;             // printer-is-accepting-jobs
  bool is_default = false;
};
std::vector<PrinterInfo> spool_printers();
bool spool_printer_exists(const std::string& queue);

// What the spooler says about one queue right now (printer-state, printer-state-reasons,
// printer-state-message, printer-is-accepting-jobs). A stopped queue still takes jobs and
// holds them; so does one whose reasons say the paper is out or a door is open.
struct QueueStatus {
  bool answered = false;  // the spooler answered at all
  bool found = false;     // ... and knows the queue
  QueueState state = QueueState::kQueueUnknown;
  std::vector<std::string> reasons;  // without "none"
  std::string message;
  bool accepting = true;
};
QueueStatus spool_queue_status(const std::string& queue);

// Paper of a queue in tenths of a millimetre, portrait (width <= length); A4 when the
// queue says nothing.
void spool_paper_size(const std::string& queue, int* width, int* length);

// Jobs of the queue that are not finished yet (pending, held or printing); -1 when the
// spooler was asked and did not answer. Without the print module there is no spooler, so no
// job can wait in it: 0.
int spool_pending_jobs(const std::string& queue);

// The spooler's last error text, for the program log.
std::string spool_last_error();

}  // namespace platform
