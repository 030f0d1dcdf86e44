// The job reader's document outputs: "/pdf" printing, shell output of "/generic", and the
// office export of "/generic" with the target "broffact".
#include "job/job_output_document.h"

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
#include "platform/files.h"
#include "platform/pdfprint.h"
#include "platform/process.h"
#include "platform/text_utf8.h"

using namespace core;
using namespace store;
using namespace output;

namespace job {

namespace {
struct PrinterPorts {
  std::string device, driver, port;
};

// The printer's DEVICE, DRIVER and PORT from the printer table; false when it is not there.
bool printer_ports(std::string_view printer, PrinterPorts& out) {
  TableHandle t = config_table(kPrinterTable);
  if (!t || table_find_record(t, "NAME", printer) == 0) return false;
  out.device = field_text(t, "DEVICE");
  out.driver = field_text(t, "DRIVER");
  out.port = field_text(t, "PORT");
  return true;
}

// A document without a count is still printed once.
int runs(int file_copies) { return file_copies < 1 ? 1 : file_copies; }
}  // namespace

void jr_pdf_output(JobDocument& doc) {
  const JobParameters& p = doc.parameters;
  OutputTarget target;
  if (resolve_target(p.user, "", p.formtype, p.target, p.layout, target) != ResolveResult::kResolveOk) return;
  PrinterPorts ports;
  if (!printer_ports(target.printer, ports)) return;

  int h = vpdf_create(0, doc.stored_file, p.file_copies, target.printer, target.paper);
  int result = kPdfNoComponent;
  if (h > 0) {
    result = vpdf_print(h);
    vpdf_destroy(h);
    // Nothing could print the document (logged where it was tried): the job says so.
    if (result == int(platform::PdfPrintResult::kPdfRefused) || result == int(platform::PdfPrintResult::kPdfNoProgram))
      job_run().result_code = JobResult::kJobNoPrinter;
  } else if (h == 0) {
    return;
  }
  if (result != kPdfNoComponent) return;

  // No component: the viewer's shell verb prints the file.
  if (p.command == kDefaultPdfCommand) ext_open_once(ld_get(LogicalDir::kDirMFD) + kPdfInitDocument, "open");
  for (int i = 0; i < runs(p.file_copies); ++i)
    if (ext_print_to(doc.stored_file, p.command, ports.device, ports.driver, ports.port) == kExtRefused) {
      job_run().result_code = JobResult::kJobStoreDocument;
      break;
    }
}

void jr_shell_output(JobDocument& doc) {
  const JobParameters& p = doc.parameters;
  OutputTarget target;
  if (resolve_target(p.user, "", "F", p.target, p.layout, target) != ResolveResult::kResolveOk) return;
  PrinterPorts ports;
  if (!printer_ports(target.printer, ports)) return;
  for (int i = 0; i < runs(p.file_copies); ++i)
    if (ExtCall(doc.stored_file, p.command, ports.device, ports.driver, ports.port) == kExtRefused) {
      // A document that would run code, or start this program on a job of its own.
      job_run().result_code = JobResult::kJobStoreDocument;
      break;
    }
}

OfficeCommand office_command(std::string_view stored_file, std::string_view mode, std::string_view export_folder) {
  std::string folder = path_dir_part(stored_file);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string file = path_file_part(stored_file);
  std::string ext = path_extension(file);
  std::string ext4 = txt_copy(ext, 4);
  txt_lower(ext4);
  std::string type = ext4 == ".xls" ? "xl" : "wd";
  std::string program = ld_get(LogicalDir::kDirMFD) + kOfficeProgram;
  OfficeCommand c;
  c.text = txt_copy(program + " -type=" + type + " -mode=" + std::string(mode) + " -src=\"" + folder + "\"" +
                        " -file=\"" + file + "\"" + " -dst=\"" + std::string(export_folder) + "\"",
                    1023);
  // Each value is one argument of its own: blanks or quotes in a path cannot split it.
  c.argv = {program,          "-type=" + type, "-mode=" + platform::text_to_system(mode),
            "-src=" + folder, "-file=" + file, "-dst=" + std::string(export_folder)};
  return c;
}

void jr_office_export(JobDocument& doc) {
  const JobParameters& p = doc.parameters;
  std::string export_folder = jf_export_folder();
  if (!jf_make_folder(export_folder)) {
    jr_end(doc, JobResult::kJobOk);
    return;
  }
  while (export_folder.size() > 1 && export_folder.back() == '/') export_folder.pop_back();

  std::string file = path_file_part(doc.stored_file);
  std::string meta = export_folder + "/" + path_base_name(file) + path_extension(file) + "_metadata";
  std::string text = p.returnuri + "\n";
  if (!platform::file_replace(meta, text.data(), text.size(), 0600)) log_message("Can't create metafile=" + meta);

  OfficeCommand c = office_command(doc.stored_file, p.command, export_folder);
  log_message("EXECUTE=" + c.text);
  if (platform::file_access(c.argv[0], 0)) platform::process_start(c.argv, platform::ShowMode::kShowNormal);
  std::string watcher = ld_get(LogicalDir::kDirMFD) + kWatcherProgram;
  if (platform::file_access(watcher, 0)) platform::process_start({watcher}, platform::ShowMode::kShowHidden);
}

}  // namespace job
