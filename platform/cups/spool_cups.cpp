// The print spooler on libcups: raw jobs streamed on their own connection, files, queues.
#include <cups/cups.h>

#include <cstdlib>
#include <cstring>

#include "platform/cups/cups_spooler.h"
#include "platform/spool.h"
#include "platform/text_utf8.h"

namespace platform::cups {
namespace {

// Blocking connection with a limit of 30000 ms on the attempt. The result is empty on failure, so
// a caller has to test it before use.
Connection connect_server() {
  return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

// printer-state-reasons as the scheduler lists them ("media-empty-error,paused"), without "none".
std::vector<std::string> split_reasons(const char* text) {
  // "media-empty-error,paused" has its comma at 17, so the first piece is 0 to 16 and the second
  // starts at 18. The end of the text, 24, then stands in for a comma, and at becomes 25, which
  // ends the loop. A null text gives one empty piece, which is dropped.
  std::vector<std::string> out;
  std::string all = text ? text : "";
  for (size_t at = 0; at <= all.size();) {
    size_t comma = all.find(',', at);
    if (comma == std::string::npos) comma = all.size();
    std::string one = all.substr(at, comma - at);
    if (!one.empty() && one != "none") out.push_back(one);
    at = comma + 1;
  }
  return out;
}

}  // namespace

// Call this straight after the step that failed: the detail is libcups' last error, and another
// request in between would replace it.
void CupsSpooler::set_error(const std::string& what) {
  std::string text = what;
  const char* detail = cupsLastErrorString();
  if (detail && *detail) text += std::string(": ") + detail;
  std::lock_guard<std::mutex> guard(error_lock_);
  error_ = std::move(text);
}

// Moving the job out under the lock makes the caller its only owner, so the slow talk with the
// server can follow without the lock. A second end or cancel of the same handle finds nothing.
bool CupsSpooler::take_job(int handle, RawJob* job) {
  std::lock_guard<std::mutex> guard(jobs_lock_);
  auto it = jobs_.find(handle);
  if (it == jobs_.end()) return false;
  *job = std::move(it->second);
  jobs_.erase(it);
  return true;
}

void CupsSpooler::set_server(const std::string& server) {
  cupsSetServer(server.empty() ? nullptr : server.c_str());
  // Libraries that talk to the spooler from another thread read the environment.
  if (server.empty())
    unsetenv("CUPS_SERVER");
  else
    setenv("CUPS_SERVER", server.c_str(), 1);
}

int CupsSpooler::raw_start(const std::string& queue, const std::string& document_name) {
  // Names travel as UTF-8; ours are Windows-1252, and the server refuses other bytes.
  const std::string title = document_name.empty() ? "document" : cp1252_to_utf8(document_name);
  // Until the job is stored at the end, this local owns the connection, so each early return
  // closes it.
  RawJob job;
  job.queue = queue;
  job.http = connect_server();
  if (!job.http) {
    set_error("cannot reach the print server " + std::string(cupsServer()));
    return 0;
  }
  job.job_id = cupsCreateJob(job.http.get(), queue.c_str(), title.c_str(), 0, nullptr);
  if (job.job_id <= 0) {
    set_error("cannot create a job on " + queue);
    return 0;
  }
  // The raw format asks the server to pass the bytes on unfiltered, and the final 1 marks this as
  // the job's last document. CONTINUE means that the server now waits for data.
  if (cupsStartDocument(job.http.get(), queue.c_str(), job.job_id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    set_error("cannot start the document on " + queue);
    // The job already exists on the server and would stay there without a document. The cancel
    // comes after set_error because it is a request too and would overwrite the error being
    // reported.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job.job_id, 0);
    return 0;
  }
  std::lock_guard<std::mutex> guard(jobs_lock_);
  // Handles count up from 1, which leaves 0 free to mean failure. They are separate from the
  // server's job ids.
  int handle = next_job_++;
  jobs_[handle] = std::move(job);
  return handle;
}

bool CupsSpooler::raw_write(int handle, const void* data, size_t count) {
  // Held during the send, so that no other thread can take the job and close its connection
  // halfway. Writes to different jobs therefore wait for each other.
  std::lock_guard<std::mutex> guard(jobs_lock_);
  auto it = jobs_.find(handle);
  if (it == jobs_.end()) return false;
  if (count == 0) return true;
  if (cupsWriteRequestData(it->second.http.get(), static_cast<const char*>(data), count) != HTTP_STATUS_CONTINUE) {
    set_error("cannot send the document to " + it->second.queue);
    // The job stays in the list after a failed send; the caller still has to end or cancel it, as
    // raw_job does.
    return false;
  }
  return true;
}

// The handle is used up whatever the result, so a cancel after a failed end does nothing. The
// connection closes when job goes out of scope.
bool CupsSpooler::raw_end(int handle) {
  RawJob job;
  if (!take_job(handle, &job)) return false;
  ipp_status_t status = cupsFinishDocument(job.http.get(), job.queue.c_str());
  bool ok = status <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (!ok) set_error("the print server refused the job on " + job.queue);
  return ok;
}

void CupsSpooler::raw_cancel(int handle) {
  RawJob job;
  if (!take_job(handle, &job)) return;
  // Closing the connection in the middle of the document leaves the job incomplete; the
  // cancel makes sure the spooler does not print what arrived.
  job.http.reset();
  cupsCancelJob2(CUPS_HTTP_DEFAULT, job.queue.c_str(), job.job_id, 0);
}

bool CupsSpooler::raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) {
  int job = raw_start(queue, document_name);
  if (!job) return false;
  if (!raw_write(job, bytes.data(), bytes.size())) {
    // raw_cancel records no error of its own, so last_error still tells why the write failed.
    raw_cancel(job);
    return false;
  }
  return raw_end(job);
}

int CupsSpooler::print_file(const std::string& queue, const std::string& path, const std::string& title,
                            const SpoolOptions& options) {
  Options opts;
  for (const auto& [name, value] : options) opts.add(name.c_str(), value.c_str());
  const std::string name = title.empty() ? "document" : cp1252_to_utf8(title);
  // Returns the server's own job id, unlike raw_start, whose handle has a meaning only within this
  // object.
  int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path.c_str(), name.c_str(), opts.count(), opts.get());
  if (id <= 0) {
    set_error("cannot print " + path + " on " + queue);
    return 0;
  }
  return id;
}

std::vector<PrinterInfo> CupsSpooler::printers() {
  std::vector<PrinterInfo> list;
  cups_dest_t* found = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &found);
  // Takes ownership with the count, which cupsFreeDests needs to free the whole array.
  Dests dests(found, DestsFree{n});
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests.get()[i];
    if (d.instance) continue;  // instances share their queue
    PrinterInfo info;
    info.name = d.name;
    const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options);
    info.driver = model && *model ? model : "raw";
    const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
    info.port = uri ? uri : "";
    const char* text = cupsGetOption("printer-info", d.num_options, d.options);
    info.description = text ? utf8_to_cp1252(text) : "";  // the server's texts are UTF-8
    const char* state = cupsGetOption("printer-state", d.num_options, d.options);
    info.state = state ? QueueState(std::atoi(state)) : QueueState::kQueueUnknown;  // the IPP number
    info.reasons = split_reasons(cupsGetOption("printer-state-reasons", d.num_options, d.options));
    const char* message = cupsGetOption("printer-state-message", d.num_options, d.options);
    info.message = message ? utf8_to_cp1252(message) : "";
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
    // Only an explicit "false" counts as refusing; a queue without the option is taken as
    // accepting.
    info.accepting = !accepting || std::strcmp(accepting, "false") != 0;
    info.is_default = d.is_default != 0;
    // The list leaves out why a queue was stopped; the queue itself says.
    if (info.state == QueueState::kQueueStopped && info.message.empty()) info.message = queue_status(info.name).message;
    // The default queue goes to the front and the others keep the server's order.
    if (info.is_default)
      list.insert(list.begin(), info);
    else
      list.push_back(info);
  }
  return list;
}

std::string CupsSpooler::default_printer() {
  for (const auto& p : printers())
    if (p.is_default) return p.name;
  return "";
}

bool CupsSpooler::printer_exists(const std::string& queue) {
  if (queue.empty()) return false;
  return Dests(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr)) != nullptr;
}

// Sizes are in tenths of a millimetre. A4, 2100 by 2970, is the answer when the queue, its media
// option or the paper's name is not known.
void CupsSpooler::paper_size(const std::string& queue, int* width, int* length) {
  int w = 2100, l = 2970;
  Dests dest(queue.empty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr));
  if (dest) {
    const char* media = cupsGetOption("media", dest->num_options, dest->options);
    if (!media) media = cupsGetOption("PageSize", dest->num_options, dest->options);
    if (media) {
      // The same paper can be named in three ways, such as iso_a4_210x297mm, iso-a4 or A4, so each
      // table is tried in turn.
      pwg_media_t* pwg = pwgMediaForPWG(media);
      if (!pwg) pwg = pwgMediaForLegacy(media);
      if (!pwg) pwg = pwgMediaForPPD(media);
      if (pwg && pwg->width > 0 && pwg->length > 0) {
        w = pwg->width / 10;  // hundredths of a millimetre
        l = pwg->length / 10;
      }
    }
  }
  // The shorter side is reported as the width, so a paper listed as 2970 by 2100 comes out as 2100
  // by 2970.
  if (w > l) std::swap(w, l);
  *width = w;
  *length = l;
}

int CupsSpooler::pending_jobs(const std::string& queue) {
  cups_job_t* found = nullptr;
  // The 0 asks for the jobs of all users, and an empty queue name for those of all queues.
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &found, queue.empty() ? nullptr : queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  if (n < 0) return -1;
  Jobs listed(found, JobsFree{n});  // only their number is wanted
  // A count of zero can also hide a failed request, so the last status decides. An unknown queue
  // counts as having no jobs.
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
    return -1;
  return n;
}

QueueStatus CupsSpooler::queue_status(const std::string& queue) {
  QueueStatus status;
  if (queue.empty()) return status;
  char uri[HTTP_MAX_URI];
  // The coding flag escapes characters in the queue name that a URI cannot hold; a space becomes
  // %20.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-state-message",
                                       "printer-is-accepting-jobs"};
  // The 4 must match the number of names in wanted.
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  // cupsDoRequest frees the request; the response is ours.
  IppMessage response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  ipp_status_t rc = cupsLastError();
  // A server that is not there answers nothing; one that is there but lacks the queue says so.
  status.answered = response != nullptr || rc == IPP_STATUS_ERROR_NOT_FOUND;
  if (!response) {
    if (rc != IPP_STATUS_ERROR_NOT_FOUND) set_error("cannot ask the print server about " + queue);
    return status;
  }
  // A response can also carry an error status; then answered is true while found stays false.
  if (rc <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    status.found = true;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
      status.state = QueueState(ippGetInteger(a, 0));
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD))
      for (int i = 0; i < ippGetCount(a); ++i) {
        const char* r = ippGetString(a, i, nullptr);
        if (r && *r && std::strcmp(r, "none") != 0) status.reasons.push_back(r);
      }
    // IPP_TAG_ZERO accepts any value type, since a text may come with or without a language.
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_ZERO)) {
      const char* m = ippGetString(a, 0, nullptr);
      status.message = m ? utf8_to_cp1252(m) : "";
    }
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      status.accepting = ippGetBoolean(a, 0) != 0;
  }
  return status;
}

// Returns a copy made under the lock. A later success does not clear the text, so it means
// something only right after a call that failed.
std::string CupsSpooler::last_error() {
  std::lock_guard<std::mutex> guard(error_lock_);
  return error_;
}

}  // namespace platform::cups
