// The PDF component on CUPS: the document goes to the queue as a PDF job with copies and
// fit-to-page; a PDF-file printer receives a copy of the document.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cups/cups_spooler.h"
#include "platform/pdfprint.h"
#include "platform/printdialog.h"

namespace platform::cups {
namespace {

struct CommandPairs {
  std::string printer;
  int copies = 1;
  bool dialog = false;
  bool stretch = false;
  std::string file;
};

// Pairs are "KEY=value" in double quotes separated by commas. A value runs to the quote
// that is followed by a comma and the next pair's quote, or by the end of the text, so
// that a quote inside a path does not end it.
CommandPairs parse_command(const std::string& text) {
  CommandPairs pairs;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('"', i);
    if (open == std::string::npos) break;
    size_t close = std::string::npos;
    for (size_t k = open + 1; k < text.size(); ++k) {
      if (text[k] != '"') continue;
      if (k + 1 == text.size() || (text.compare(k + 1, 2, ",\"") == 0)) {
        close = k;
        break;
      }
    }
    if (close == std::string::npos) close = text.size();
    std::string pair = text.substr(open + 1, close - open - 1);
    i = close + 1;
    size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (key == "PRINTER")
      pairs.printer = value;
    else if (key == "COPIES")
      pairs.copies = std::atoi(value.c_str());
    else if (key == "DIALOG")
      pairs.dialog = value == "1";
    else if (key == "STRETCH")
      pairs.stretch = value == "1";
    else if (key == "FILE")
      pairs.file = value;
  }
  if (pairs.copies < 1) pairs.copies = 1;
  return pairs;
}

bool copy_file(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string tmp = to + ".XXXXXX";
  int out = mkstemp(tmp.data());
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w <= 0)
        ok = false;
      else
        done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (fchmod(out, 0644) != 0 || ::close(out) != 0) ok = false;
  if (ok && rename(tmp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  return ok;
}
}  // namespace

bool CupsSpooler::pdf_component_start() {
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr));
  return http != nullptr;
}

std::string CupsSpooler::pdf_default_printer() {
  Dests dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
  if (!dest) return {};
  return dest->name ? dest->name : "";
}

int CupsSpooler::pdf_last_job_id() { return last_pdf_job_; }

int CupsSpooler::pdf_print(const std::string& file, const std::string& /*empty*/, const std::string& command) {
  last_pdf_job_ = 0;
  CommandPairs pairs = parse_command(command);
  if (access(file.c_str(), R_OK) != 0) return int(PdfPrintResult::kPdfNoFile);
  if (pairs.dialog) {
    PrinterChoice choice;
    choice.device = pairs.printer;
    choice.copies = pairs.copies;
    if (!printdialog_run(&choice, false)) return int(PdfPrintResult::kPdfCancelled);
    if (!choice.device.empty() && choice.device != pairs.printer) {
      pairs.printer = choice.device;
      pairs.file.clear();  // another printer was chosen: it is a queue, not the file
    }
    pairs.copies = choice.copies > 0 ? choice.copies : 1;
  }
  if (!pairs.file.empty())
    return copy_file(file, pairs.file) ? int(PdfPrintResult::kPdfPrinted) : int(PdfPrintResult::kPdfNoFile);
  if (pairs.printer.empty()) return int(PdfPrintResult::kPdfNoPrinter);

  Options options;
  options.add("copies", std::to_string(pairs.copies).c_str());
  if (pairs.stretch) options.add("fit-to-page", "true");
  std::string title = file.substr(file.rfind('/') + 1);
  int job = cupsPrintFile(pairs.printer.c_str(), file.c_str(), title.c_str(), options.count(), options.get());
  if (job <= 0) return int(PdfPrintResult::kPdfRefused);
  last_pdf_job_ = job;
  return int(PdfPrintResult::kPdfPrinted);
}

}  // namespace platform::cups
