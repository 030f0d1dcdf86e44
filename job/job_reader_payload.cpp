// The job reader's documents: storing a Base64 payload, saving it, printing it.
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/config_tables.h"
#include "job/external_programs.h"
#include "job/job_files.h"
#include "job/job_reader_internal.h"
#include "job/target_resolution.h"
#include "output/pdf_print.h"
#include "store/codecs.h"
#include "store/table.h"

namespace {

struct PrinterTriple {
  std::string device, driver, port;
};

// Resolves the target for printing (no language); the printer must be in "printer.t".
bool printing_target(std::string_view user, std::string_view output_type, std::string_view target,
                     std::string_view layout, OutputTarget& out, PrinterTriple& triple) {
  if (resolve_target(user, "", output_type, target, layout, out) != kResolveOk) return false;
  Table* printers = config_table(kPrinterTable);
  if (!printers || table_find_record(printers, "NAME", out.printer) == 0) return false;
  triple.device = field_text(printers, "DEVICE");
  triple.driver = field_text(printers, "DRIVER");
  triple.port = field_text(printers, "PORT");
  return true;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (txt_upper_char(static_cast<unsigned char>(a[i])) != txt_upper_char(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

void jr_store_payload(JobDocument& doc, std::string_view prefix, std::string_view extension, bool unique, bool write) {
  JobParameters& p = doc.parameters;
  // The payload is decoded in place: the buffer never holds more than the Base64 text.
  std::string& buf = doc.ContentBuffer;
  size_t length = p.length > 0 && size_t(p.length) < buf.size() ? size_t(p.length) : buf.size();
  buf.resize(length);
  buf.push_back('\0');
  size_t n = b64x_decode(0, length, buf.data(), buf.size(), buf.data());
  buf.resize(n);
  bool zip = p.compression == "zip";
  int r = jf_store_document(prefix, extension, unique, write, zip, buf.data(), buf.size(), doc.stored_file);
  std::string().swap(buf);
  job_run().content_capacity = kWorkBufferStep;
  if (r != kStoreOk) {
    log_message("ERROR UNCOMPRESSING");
    jr_end(doc, kJobStoreDocument);
  }
}

void jr_save_stored(JobDocument& doc) { jf_save_document(doc.stored_file, doc.parameters.name); }

void jr_pdf_output(JobDocument& doc) {
  const JobParameters& p = doc.parameters;
  OutputTarget target;
  PrinterTriple triple;
  if (!printing_target(p.user, p.formtype, p.target, p.layout, target, triple)) return;
  int h = vpdf_create(0, doc.stored_file, p.file_copies, target.printer, target.paper);
  if (h == 0) return;
  int r = kPdfNoComponent;
  if (h != -1) {
    r = vpdf_print(h);
    vpdf_destroy(h);
  }
  if (r != kPdfNoComponent) return;
  // Without the component the PDF viewer prints through its shell verb.
  if (p.command == "printtoXX") ext_open_once(ld_get(kDirPRG) + "pdfinit.pdf", "open");
  for (int i = 0; i < p.file_copies; ++i)
    ext_print_to(doc.stored_file, p.command, triple.device, triple.driver, triple.port);
}

void jr_shell_output(JobDocument& doc) {
  const JobParameters& p = doc.parameters;
  OutputTarget target;
  PrinterTriple triple;
  if (!printing_target(p.user, "F", p.target, p.layout, target, triple)) return;
  std::string verb = p.command.empty() || p.command[0] == '-' ? std::string("open") : p.command;
  for (int i = 0; i < p.file_copies; ++i) ExtCall(doc.stored_file, verb, triple.device, triple.driver, triple.port);
}

// The office export hands the stored document to the office program; it arrives with that
// program. Until then the document stays stored and nothing is started.
void jr_office_export(JobDocument& doc) { (void)doc; }
