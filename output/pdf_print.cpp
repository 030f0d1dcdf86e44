// PDF print jobs: the job registry, the component's command text and the print lock.
#include "output/pdf_print.h"

#include <map>

#include "app/context.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "output/printer_state.h"
#include "platform/msgbox.h"
#include "platform/pdfprint.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace output {

namespace {

struct PdfState : ContextState {
  std::map<int, std::unique_ptr<PdfPrintJob>> jobs;
  int next = 1;
  int library_state = 0;  // 0 not tried, 1 loaded, 2 failed; tried once per program run
};

PdfState& pdf_state() { return app().state<PdfState>(); }

int next_handle(PdfState& s) {
  for (int tries = 0; tries < kPdfHandleWrap; ++tries) {
    int h = s.next;
    s.next = s.next >= kPdfHandleWrap ? 1 : s.next + 1;
    if (!s.jobs.count(h)) return h;
  }
  return 0;
}

// A port naming a ".pdf" file, as a logical path ("DAT:printed.pdf") or a plain one, makes
// the printer a PDF file, as it does for the print device.
std::string file_port(const PrinterSetting& printer) { return path_resolve(printer.port); }
bool file_printer(const PrinterSetting& printer) { return platform::pdf_is_file_port(file_port(printer)); }

// Without the component a PDF viewer registered for the type prints through its shell verb
// (the job reader's fallback). Without one the document is handed to "lp".
bool viewer_registered() { return !platform::shell_registered_verb(".pdf", "open").command.empty(); }

// Printing without the component and without a viewer: "lp", and a log line either way, so
// that a PDF that cannot be printed is never passed over in silence.
int print_through_lp(const PdfPrintJob& job) {
  // The default printer is lp's own default.
  std::string device = (job.printer.flags & kPrDefaultPrinter) ? std::string() : job.printer.device;
  std::string where = job.printer.name + (device.empty() ? std::string() : " (queue " + device + ")");
  std::string message;
  const platform::PdfPrintResult rc = platform::pdf_print_lp(job.file_name, device, job.copies, true, &message);
  if (rc == platform::PdfPrintResult::kPdfPrinted)
    log_message("No PDF component: printed through lp on " + where + ": " + job.file_name);
  else if (rc == platform::PdfPrintResult::kPdfNoProgram)
    log_message("Can't print PDF on " + where + ": no print server answers and there is no lp: " + job.file_name);
  else
    log_message("Can't print PDF on " + where + " through lp: " + message);
  return int(rc);
}

// Takes the print lock: the lock file opened unshared. Waits pdfsleep milliseconds up to
// pdfretry times, then asks the user until the lock is had or the user cancels.
VfhFile take_print_lock(const std::string& name) {
  VfhFile lock(name, "hlw+b");
  if (lock) return lock;
  AppContext& ctx = app();
  if (ctx.pdf_retries <= 0) return {};
  for (int waits = 0; waits < ctx.pdf_retries; ++waits) {
    platform::wait_pumping(ctx.pdf_wait_ms);
    lock = VfhFile(name, "hlw+b");
    if (lock) return lock;
  }
  for (int boxes = 1;; ++boxes) {
    platform::BoxRequest r;
    r.caption = "Print error";
    r.text = "An queue error occured while printing. (Ref. file " + name + ").";
    if (boxes <= 3) r.text += " Please try again.";
    r.buttons = platform::BoxButtons::RetryCancel;
    r.icon = platform::BoxIcon::Exclamation;
    r.task_modal = true;
    if (platform::msgbox_show(r) != platform::BoxAnswer::kBoxRetry) return {};
    lock = VfhFile(name, "hlw+b");
    if (lock) return lock;
  }
}
}  // namespace

int vpdf_library_start() {
  int& state = pdf_state().library_state;
  if (state == 0) state = platform::pdf_component_start() ? 1 : 2;
  return state;
}
int vpdf_library_state() { return pdf_state().library_state; }
void vpdf_library_set_state(int state) { pdf_state().library_state = state; }

std::string vpdf_lock_name() { return txt_copy("_pidB" + platform::computer_name(), 255); }

void vpdf_set_next_handle(int handle) { pdf_state().next = handle < 1 || handle > kPdfHandleWrap ? 1 : handle; }

PdfPrintJob* vpdf_find(int handle) {
  PdfState& s = pdf_state();
  auto it = s.jobs.find(handle);
  if (it == s.jobs.end() || it->second->tag != PdfPrintJob::kMarker) return nullptr;
  return it->second.get();
}

int vpdf_create(long owner, std::string_view file_name, int copies, std::string_view printer_name,
                std::string_view paper_name) {
  bool failed = vpdf_library_start() != 1;
  PaperSetting* paper = vprn_findpaper(paper_name);
  PrinterSetting* printer = nullptr;
  if (paper) printer = vprn_findprinter(printer_name.empty() ? std::string_view(paper->printer) : printer_name);
  // A PDF-file printer is served without a print server, and without one a registered viewer
  // prints (the caller's fallback); otherwise the job goes to lp.
  if (failed && !(printer && file_printer(*printer)) && viewer_registered()) return -1;
  if (!paper || !printer) return 0;
  PdfState& s = pdf_state();
  int h = next_handle(s);
  if (h == 0) return 0;
  auto job = std::make_unique<PdfPrintJob>();
  job->owner = owner;
  job->handle = h;
  job->file_name = txt_copy(file_name, 255);
  job->copies = copies;
  job->paper = *paper;
  job->printer = *printer;
  s.jobs[h] = std::move(job);
  return h;
}

std::string vpdf_command_text(const PdfPrintJob& job) {
  std::string device = job.printer.device;
  if (job.printer.flags & kPrDefaultPrinter) device = platform::pdf_default_printer();
  std::string text = "\"PRINTER=" + device + "\"";
  if (job.copies > 1) text += ",\"COPIES=" + std::to_string(job.copies) + "\"";
  if (job.printer.flags & kPrDialogPrinter) text += ",\"DIALOG=1\"";
  text += ",\"STRETCH=1\"";
  if (file_printer(job.printer)) text += ",\"FILE=" + file_port(job.printer) + "\"";
  return txt_copy(text, kPdfCommandLen);
}

int vpdf_print(int handle) {
  PdfPrintJob* job = vpdf_find(handle);
  if (!job) return 1;
  bool component = vpdf_library_state() == 1;
  if (!component && !file_printer(job->printer) && viewer_registered()) return kPdfNoComponent;
  job->command = vpdf_command_text(*job);
  std::string lock_name = vpdf_lock_name();
  VfhFile lock = take_print_lock(lock_name);
  if (!lock) {
    job->result = kPdfNoLock;
    return kPdfNoLock;
  }
  if (!component && !file_printer(job->printer)) {
    job->result = print_through_lp(*job);
  } else {
    // A queue chosen in the dialog is known only once the dialog has run.
    if (!file_printer(job->printer) && !(job->printer.flags & kPrDialogPrinter)) {
      std::string device =
          (job->printer.flags & kPrDefaultPrinter) ? platform::pdf_default_printer() : job->printer.device;
      if (!device.empty()) vprn_check_queue(job->printer.name, device);
    }
    job->result = int(platform::pdf_print(job->file_name, "", job->command));
  }
  lock.close();
  vfh_delete(lock_name);
  return job->result;
}

void vpdf_destroy(int handle) {
  if (vpdf_find(handle)) pdf_state().jobs.erase(handle);
}

void vpdf_destroyall() {
  if (app_exists() && app().has_state<PdfState>()) pdf_state().jobs.clear();
}

}  // namespace output
