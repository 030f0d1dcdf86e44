// The job reader's main loop and the dispatch of its tags.
#include "job/job_reader.h"

#include "app/install_settings.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_files.h"
#include "job/job_reader_internal.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "store/vfh.h"
#include "platform/text_utf8.h"

using namespace core;
using namespace store;

namespace job {

namespace {

// Drives a job from its file to its outputs through one text window, ScanBuffer. jr_read_job
// refills the window, takes the first tag off it and passes it to dispatch, which fills
// doc.parameters, calls the content readers and prints or stores. What a start tag leaves in the
// parameters and buffers is used by later tags, so the order of tags matters. A fatal error goes
// through jr_end, which closes the file and sets ended; the loop stops on that after dispatch. A
// refused element sets refused, and its end tag then skips the output while the reading goes on.
bool only_blanks(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// A window needs more text when it has no "<", or no ">" after its first "<".
bool needs_text(const std::string& scan) {
  // A ">" ahead of the first "<" does not count: "a > b <code" still needs text.
  size_t lt = scan.find('<');
  return lt == std::string::npos || scan.find('>', lt + 1) == std::string::npos;
}

std::string param(const JobDocument& doc, ParameterAttribute attribute, std::string_view fallback = {}) {
  return jr_parameter(doc.attributes, attribute, fallback);
}
int attr_int(const JobDocument& doc, std::string_view name) { return int(jr_attribute_int(doc.attributes, name)); }

void syntax_error(JobDocument& doc) {
  // The program's own line break stays; the job's text after it is escaped like any value.
  std::string own = "SYNTAX ERROR\n\r" + std::to_string(doc.ScanBuffer.size()) + " >> ";
  log_message(own, txt_copy(doc.ScanBuffer, own.size() < 255 ? 255 - own.size() : 0));
  jr_end(doc, JobResult::kJobSyntax);
}

// The text of a table that could not be built goes to the dump file for the support.
void dump_table_text(const std::string& text) {
  VfhFile fh("CWD:dump.txt", "ab");
  if (!fh) return;
  vfh_write(fh, text.data(), text.size());
  vfh_write(fh, "\r\n", 2);
}

void on_vtable(JobDocument& doc) {
  std::string name = txt_copy(jr_attribute(doc.attributes, "name"), kDataTableNameMax);
  doc.data_table_name = name.empty() ? "data" : name;
  if (!jr_read_table_content(doc)) {
    if (doc.ended) return;
    job_run().result_code = JobResult::kJobTableContent;
    return;
  }
  TableHandle t = tb_fromxml(doc.data_table_name, doc.TableTextBuffer);
  if (!t) {
    log_message("Could not create xmltable");
    dump_table_text(doc.TableTextBuffer);
    jr_end(doc, JobResult::kJobTableBuild);
    return;
  }
  doc.data_table = t;
}

// A local template or form the job may not read prints nothing.
void read_local(JobDocument& doc, bool form) {
  std::string path = jr_local_file(doc.parameters.name);
  if (path.empty()) {
    // The end tag tests refused, so a refused path prints nothing. For a form the code buffer is
    // emptied too, so that no earlier code stays in it.
    doc.refused = true;
    if (form) doc.CodeBuffer.clear();
    return;
  }
  if (form)
    jr_read_local_form(doc, path);
  else
    jr_read_local_template(doc, path);
}

void dispatch(JobDocument& doc) {
  const std::string& tag = doc.tag_name;
  JobParameters& p = doc.parameters;
  if (tag == "?xml" || tag == "liveprint" || tag == "/liveprint") return;
  if (tag == "printjob") {
    jf_remove_stale_documents();
    doc.in_printjob = true;
    return;
  }
  if (!doc.in_printjob) return;
  if (tag == "/printjob") {
    doc.in_printjob = false;
  } else if (tag == "codeoutput") {
    p.name = param(doc, "name");
    p.user = param(doc, "user");
    p.printer = param(doc, "printer");
    p.language = param(doc, "language");
    p.copies = attr_int(doc, "count");
    if (p.copies == 0) p.copies = 1;
    p.target = param(doc, "target");
    p.layout = param(doc, "layout");
    doc.refused = !jr_copies_allowed(p.copies);
  } else if (tag == "code") {
    AttributeTable own = doc.attributes;
    if (!jr_read_text_content(doc)) return;
    doc.attributes = own;
    p.name = param(doc, "name");
    p.language = param(doc, "language", p.language);
    p.formtype = param(doc, "formtype");
    p.labeltype = param(doc, "labeltype");
    p.progver = param(doc, "progver");
    jr_version_gate(p.progver, p.name);
  } else if (tag == "/code") {
    if (!doc.refused) jr_code_output(doc);
  } else if (tag == "codetemplate") {
    p.name = param(doc, "name");
    p.language = param(doc, "language");
    p.location = param(doc, "location");
    p.copies = attr_int(doc, "count");
    p.target = param(doc, "target");
    p.layout = param(doc, "layout");
    doc.refused = !jr_copies_allowed(p.copies);
    if (p.location == "client" && !doc.refused) {
      read_local(doc, false);
      p.name = param(doc, "name");
      p.formtype = param(doc, "formtype");
      p.labeltype = param(doc, "labeltype");
    }
  } else if (tag == "vformcode") {
    p.name = param(doc, "name");
    p.formtype = param(doc, "formtype");
    p.labeltype = param(doc, "labeltype");
    p.progver = param(doc, "progver");
    if (!jr_version_gate(p.progver, p.name)) return;
    jr_read_text_content(doc);
  } else if (tag == "/codetemplate") {
    if (!doc.refused) jr_code_template_output(doc);
    if (!doc.ended) jr_table_export_and_close();
  } else if (tag == "formtemplate") {
    AttributeTable own = doc.attributes;
    if (!jr_read_text_content(doc)) return;
    doc.attributes = own;
    p.name = param(doc, "name");
    p.location = param(doc, "location");
    p.copies = attr_int(doc, "count");
    p.target = param(doc, "target");
    p.layout = param(doc, "layout");
    doc.refused = !jr_copies_allowed(p.copies);
    if (p.location == "client") {
      if (!doc.refused) read_local(doc, true);
    } else if (!jr_read_form_content(doc)) {
      doc.CodeBuffer.clear();
    }
  } else if (tag == "/formtemplate") {
    if (!doc.refused) jr_form_output(doc);
    if (!doc.ended) jr_table_export_and_close();
  } else if (tag == "response") {
    doc.data_table = nullptr;
  } else if (tag == "vtable") {
    on_vtable(doc);
  } else if (tag == "/response") {
    jf_apply_response(doc.data_table);
    jr_close_table("reply");
  } else if (tag == "pdf") {
    p.name = param(doc, "name");
    p.user = param(doc, "user");
    p.formtype = param(doc, "formtype", "F");
    p.file_copies = attr_int(doc, "count");
    p.target = param(doc, "target");
    p.command = param(doc, "command", "printtoXX");
    p.compression = param(doc, "compression");
    p.length = jr_attribute_int(doc.attributes, "length");
    if (!jr_read_counted_content(doc, p.length)) return;
    doc.refused = !jr_copies_allowed(p.file_copies);
    jr_store_payload(doc, "p_", ".pdf", true, true);
  } else if (tag == "/pdf") {
    if (doc.refused) return;
    if (txt_equal_nocase(p.command, "save"))
      jr_save_stored(doc);
    else
      jr_pdf_output(doc);
  } else if (tag == "generic") {
    p.name = param(doc, "name");
    p.user = param(doc, "user");
    p.file_copies = attr_int(doc, "count");
    p.target = param(doc, "target");
    p.layout = param(doc, "layout");
    p.compression = param(doc, "compression");
    p.command = param(doc, "command");
    p.length = jr_attribute_int(doc.attributes, "length");
    p.returnuri = param(doc, "returnuri");
    if (!jr_read_counted_content(doc, p.length)) return;
    doc.refused = !jr_copies_allowed(p.file_copies);
    bool write = !txt_equal_nocase(p.command, "new");
    std::string extension = path_extension(path_file_part(p.name));
    if (txt_equal_nocase(p.target, "broffact"))
      jr_store_payload(doc, path_base_name(p.name), extension, false, write);
    else
      jr_store_payload(doc, "f_", extension, true, write);
  } else if (tag == "/generic") {
    if (doc.refused) return;
    if (txt_equal_nocase(p.target, "broffact"))
      jr_office_export(doc);
    else if (txt_equal_nocase(p.command, "save"))
      jr_save_stored(doc);
    else
      jr_shell_output(doc);
  }
}

}  // namespace

// The file layer closes what is still open at release; its state may already be gone here.
JobDocument::~JobDocument() { file = nullptr; }

JobDocument& job_document() { return app().state<JobDocument>(); }

bool jr_copies_allowed(long copies) {
  long long bound = install_job_bounds().copies;
  if (copies <= bound) return true;
  log_message("Too many copies: " + std::to_string(copies) + " (at most " + std::to_string(bound) + ")");
  job_run().result_code = JobResult::kJobTooMuchData;
  return false;
}

bool jr_take_labels(JobDocument& doc, long long labels) {
  long long bound = install_job_bounds().labels;
  if (labels < 0 || labels > bound - doc.labels) {
    log_message("Too many labels for one job: " + std::to_string(doc.labels) + " sent, " + std::to_string(labels) +
                " more asked (at most " + std::to_string(bound) + ")");
    job_run().result_code = JobResult::kJobTooMuchData;
    return false;
  }
  doc.labels += labels;
  return true;
}

std::string jr_local_file(std::string_view name) {
  std::string path;
  JobName check = path_resolve_job_name(platform::text_to_system(name), LogicalDir::kDirDAT, &path);
  if (check == JobName::kOk) return path;
  log_message("Local file refused: " + txt_copy(name, jr_parameter_bound("name")) + " (" + path_job_name_reason(check) +
              ")");
  return {};
}

void jr_close_table(std::string_view name) {
  TableHandle t = tb_find(txt_concat(name, ".t"));
  if (!t) return;
  // The document's data table may be this one: its handle finds nothing once it is closed.
  tb_close(t);
}

void jr_end(JobDocument& doc, JobResult code) {
  if (code != JobResult::kJobOk) job_run().result_code = code;
  if (doc.file) vfh_close(doc.file);
  doc.file = nullptr;
  doc.ended = true;
}

// A failed read counts as the end of the file; otherwise the loops that wait for more text would
// not stop.
bool jr_file_at_end(const JobDocument& doc) { return !doc.file || doc.read_failed || vfh_eof(doc.file); }

size_t jr_read_chunk(JobDocument& doc, size_t count) {
  if (jr_file_at_end(doc) || count == 0) return 0;
  char chunk[kScanChunk];
  if (count > sizeof chunk) count = sizeof chunk;
  if (!vfh_read(doc.file, count, chunk)) {
    doc.read_failed = true;
    return 0;
  }
  long n = vfh_lastcount(doc.file);
  if (n <= 0) {
    // Nothing read before the end of the file is a failure. Marking it means that a 0 for a count
    // above 0 leaves jr_file_at_end true, on which the content readers rely to stop.
    if (!vfh_eof(doc.file)) doc.read_failed = true;
    return 0;
  }
  doc.ScanBuffer.append(chunk, size_t(n));
  return size_t(n);
}

bool jr_version_gate(std::string_view progver, std::string_view name) {
  const std::string& version = app().program_version;
  if (progver.empty() || !(std::string_view(version) < progver)) return true;
  log_message(txt_concat("The output format ", name));
  log_message(txt_concat("requires software version ", progver));
  log_message(txt_concat("Current version is ", version));
  log_message("Please update the software ");
  jr_end(job_document(), JobResult::kJobVersion);
  return false;
}

void jr_read_job(std::string_view path) {
  JobDocument& doc = job_document();
  JobRun& run = job_run();
  if (doc.file) vfh_close(doc.file);
  doc.file = vfh_open(path, "rb");
  doc.ended = false;
  doc.read_failed = false;
  if (!doc.file) {
    run.result_code = JobResult::kJobFileMissing;
    doc.ended = true;
    return;
  }
  doc.ScanBuffer.clear();
  doc.in_printjob = false;
  doc.data_table = nullptr;
  doc.refused = false;
  doc.labels = 0;
  doc.unpacked = 0;
  for (;;) {
    if (jr_file_at_end(doc) && only_blanks(doc.ScanBuffer)) {
      jr_end(doc, JobResult::kJobOk);
      doc.ended = false;
      return;
    }
    if (!jr_file_at_end(doc) && needs_text(doc.ScanBuffer)) {
      // Text before the first "<" is never part of a tag: dropping it keeps room in the window,
      // so that a long run of text between tags can neither fill it nor stop the reading.
      size_t lt = doc.ScanBuffer.find('<');
      doc.ScanBuffer.erase(0, lt == std::string::npos ? doc.ScanBuffer.size() : lt);
    }
    if (!jr_file_at_end(doc) && needs_text(doc.ScanBuffer) && doc.ScanBuffer.size() < kScanBufferMax) {
      size_t room = kScanBufferMax - doc.ScanBuffer.size();
      jr_read_chunk(doc, room < kScanChunk ? room : kScanChunk);
    }
    if (only_blanks(doc.ScanBuffer)) continue;
    std::string rest;
    if (jr_parse_tag(doc.ScanBuffer, doc.tag_name, doc.attributes, &rest) != 0) {
      // A window still short of a whole tag waits for more text while the file lasts.
      if (!jr_file_at_end(doc) && doc.ScanBuffer.size() < kScanBufferMax) continue;
      syntax_error(doc);
      return;
    }
    doc.ScanBuffer = std::move(rest);
    dispatch(doc);
    if (doc.ended) return;
  }
}

}  // namespace job
