// The print spooler on libcups: raw jobs streamed on their own connection, files, queues.
#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/spool.h"
#include "platform/text_utf8.h"

namespace platform::cups {
namespace {

struct RawJob {
  http_t* http = nullptr;
  std::string queue;
  int job_id = 0;
};

std::mutex g_lock;
std::map<int, RawJob> g_jobs;
int g_next_job = 1;
std::string g_error;

void set_error(const std::string& what) {
  g_error = what;
  const char* detail = cupsLastErrorString();
  if (detail && *detail) g_error += std::string(": ") + detail;
}

// A raw job streams its document over a connection of its own, so that lookups made while
// it is open (printer lists, other jobs) cannot interleave with the document data.
http_t* connect_server() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// printer-state-reasons as the scheduler lists them ("media-empty-error,paused"), without "none".
std::vector<std::string> split_reasons(const char* text) {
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

void drop(RawJob& job) {
  if (job.http) httpClose(job.http);
  job.http = nullptr;
}

}  // namespace

void spool_set_server(const std::string& server) {
  cupsSetServer(server.empty() ? nullptr : server.c_str());
  // Libraries that talk to the spooler from another thread read the environment.
  if (server.empty())
    unsetenv("CUPS_SERVER");
  else
    setenv("CUPS_SERVER", server.c_str(), 1);
}

int spool_raw_start(const std::string& queue, const std::string& document_name) {
  // Names travel as UTF-8; ours are Windows-1252, and the server refuses other bytes.
  const std::string title = document_name.empty() ? "document" : cp1252_to_utf8(document_name);
  RawJob job;
  job.queue = queue;
  job.http = connect_server();
  if (!job.http) {
    set_error("cannot reach the print server " + std::string(cupsServer()));
    return 0;
  }
  job.job_id = cupsCreateJob(job.http, queue.c_str(), title.c_str(), 0, nullptr);
  if (job.job_id <= 0) {
    set_error("cannot create a job on " + queue);
    drop(job);
    return 0;
  }
  if (cupsStartDocument(job.http, queue.c_str(), job.job_id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    set_error("cannot start the document on " + queue);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job.job_id, 0);
    drop(job);
    return 0;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  int handle = g_next_job++;
  g_jobs[handle] = job;
  return handle;
}

bool spool_raw_write(int handle, const void* data, size_t count) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_jobs.find(handle);
  if (it == g_jobs.end()) return false;
  if (count == 0) return true;
  if (cupsWriteRequestData(it->second.http, static_cast<const char*>(data), count) != HTTP_STATUS_CONTINUE) {
    set_error("cannot send the document to " + it->second.queue);
    return false;
  }
  return true;
}

bool spool_raw_end(int handle) {
  RawJob job;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_jobs.find(handle);
    if (it == g_jobs.end()) return false;
    job = it->second;
    g_jobs.erase(it);
  }
  ipp_status_t status = cupsFinishDocument(job.http, job.queue.c_str());
  bool ok = status <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (!ok) set_error("the print server refused the job on " + job.queue);
  drop(job);
  return ok;
}

void spool_raw_cancel(int handle) {
  RawJob job;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_jobs.find(handle);
    if (it == g_jobs.end()) return;
    job = it->second;
    g_jobs.erase(it);
  }
  // Closing the connection in the middle of the document leaves the job incomplete; the
  // cancel makes sure the spooler does not print what arrived.
  drop(job);
  cupsCancelJob2(CUPS_HTTP_DEFAULT, job.queue.c_str(), job.job_id, 0);
}

bool spool_raw_job(const std::string& queue, const std::string& document_name, const std::string& bytes) {
  int job = spool_raw_start(queue, document_name);
  if (!job) return false;
  if (!spool_raw_write(job, bytes.data(), bytes.size())) {
    spool_raw_cancel(job);
    return false;
  }
  return spool_raw_end(job);
}

int spool_print_file(const std::string& queue, const std::string& path, const std::string& title,
                     const SpoolOptions& options) {
  cups_option_t* opts = nullptr;
  int n = 0;
  for (const auto& [name, value] : options) n = cupsAddOption(name.c_str(), value.c_str(), n, &opts);
  const std::string name = title.empty() ? "document" : cp1252_to_utf8(title);
  int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path.c_str(), name.c_str(), n, opts);
  cupsFreeOptions(n, opts);
  if (id <= 0) {
    set_error("cannot print " + path + " on " + queue);
    return 0;
  }
  return id;
}

QueueStatus spool_queue_status(const std::string& queue);

std::vector<PrinterInfo> spool_printers() {
  std::vector<PrinterInfo> list;
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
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
    info.state = state ? std::atoi(state) : kQueueUnknown;
    info.reasons = split_reasons(cupsGetOption("printer-state-reasons", d.num_options, d.options));
    const char* message = cupsGetOption("printer-state-message", d.num_options, d.options);
    info.message = message ? utf8_to_cp1252(message) : "";
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
    info.accepting = !accepting || std::strcmp(accepting, "false") != 0;
    info.is_default = d.is_default != 0;
    // The list leaves out why a queue was stopped; the queue itself says.
    if (info.state == kQueueStopped && info.message.empty()) info.message = spool_queue_status(info.name).message;
    if (info.is_default)
      list.insert(list.begin(), info);
    else
      list.push_back(info);
  }
  cupsFreeDests(n, dests);
  return list;
}

std::string spool_default_printer() {
  for (const auto& p : spool_printers())
    if (p.is_default) return p.name;
  return "";
}

bool spool_printer_exists(const std::string& queue) {
  if (queue.empty()) return false;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return true;
}

void spool_paper_size(const std::string& queue, int* width, int* length) {
  int w = 2100, l = 2970;
  cups_dest_t* dest = queue.empty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (dest) {
    const char* media = cupsGetOption("media", dest->num_options, dest->options);
    if (!media) media = cupsGetOption("PageSize", dest->num_options, dest->options);
    if (media) {
      pwg_media_t* pwg = pwgMediaForPWG(media);
      if (!pwg) pwg = pwgMediaForLegacy(media);
      if (!pwg) pwg = pwgMediaForPPD(media);
      if (pwg && pwg->width > 0 && pwg->length > 0) {
        w = pwg->width / 10;  // hundredths of a millimetre
        l = pwg->length / 10;
      }
    }
    cupsFreeDests(1, dest);
  }
  if (w > l) std::swap(w, l);
  *width = w;
  *length = l;
}

int spool_pending_jobs(const std::string& queue) {
  cups_job_t* jobs = nullptr;
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.empty() ? nullptr : queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  if (n < 0) return -1;
  cupsFreeJobs(n, jobs);
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
    return -1;
  return n;
}

QueueStatus spool_queue_status(const std::string& queue) {
  QueueStatus status;
  if (queue.empty()) return status;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-state-message",
                                       "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  ipp_status_t rc = cupsLastError();
  // A server that is not there answers nothing; one that is there but lacks the queue says so.
  status.answered = response != nullptr || rc == IPP_STATUS_ERROR_NOT_FOUND;
  if (!response) {
    if (rc != IPP_STATUS_ERROR_NOT_FOUND) set_error("cannot ask the print server about " + queue);
    return status;
  }
  if (rc <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    status.found = true;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      status.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
      for (int i = 0; i < ippGetCount(a); ++i) {
        const char* r = ippGetString(a, i, nullptr);
        if (r && *r && std::strcmp(r, "none") != 0) status.reasons.push_back(r);
      }
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_ZERO)) {
      const char* m = ippGetString(a, 0, nullptr);
      status.message = m ? utf8_to_cp1252(m) : "";
    }
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      status.accepting = ippGetBoolean(a, 0) != 0;
  }
  ippDelete(response);
  return status;
}

std::string spool_last_error() { return g_error; }

}  // namespace platform::cups
