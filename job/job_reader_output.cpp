// The job reader's label outputs: code output, code sending with binary sections, code
// template output record by record, and the export of the data table after templates.

#include "app/boxes.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_files.h"
#include "job/job_reader_internal.h"
#include "job/protected_files.h"
#include "job/target_resolution.h"
#include "output/print_device.h"
#include "platform/files.h"
#include "store/codecs.h"
#include "store/table.h"
#include "store/table_xml.h"

using namespace core;
using namespace store;
using namespace output;

namespace job {

namespace {

// Sends code text to print devices and finishes a template's data table. Both outputs take their
// labels from the job's allowance before opening a device, then send through jr_send_code, which
// writes the pieces that jr_code_pieces cut. The plain output sends the content as it is, while
// the template output merges it anew for the records it prints. Bytes lost in writing or in
// closing the device end the job through write_failed. The export runs after the template's output
// and closes the table, so nothing may use that table afterwards.
constexpr std::string_view kSectionStart = "[binarydata ";
constexpr std::string_view kSectionEnd = "[/binarydata]";

// A port that lost bytes ends the job: going on would only lose more.
void write_failed(JobDocument& doc, std::string_view user) {
  log_message("Can't write to printer: User=" + std::string(user) + " PrLang=" + doc.parameters.language);
  jr_end(doc, JobResult::kJobNoPrinter);
}

void cant_open_printer(const JobParameters& p, std::string_view user) {
  char line[400];
  std::snprintf(line, sizeof line, "Can't open printer: User=%s PrLang=%s Layout=%s", std::string(user).c_str(),
                p.language.c_str(), p.layout.c_str());
  log_message(line);
  job_run().result_code = JobResult::kJobNoPrinter;
}

// The record's user and that user's workstation.
void take_record_user(TableHandle data, std::string& user, std::string& workstation) {
  user = txt_copy(tb_get(data, "vuser"), jr_parameter_bound("user"));
  workstation = user_workstation(user);
}

}  // namespace

std::vector<CodePiece> jr_code_pieces(const std::string& code) {
  std::vector<CodePiece> pieces;
  // A section at the very first character is not recognised: the search starts at the second.
  size_t start = code.empty() ? std::string::npos : code.find(kSectionStart, 1);
  // Without a section the code is one text piece, even when empty; jr_send_code skips empty text.
  if (start == std::string::npos) {
    pieces.push_back({false, code});
    return pieces;
  }
  size_t pos = 0;
  while (start != std::string::npos) {
    // In "AB[binarydata 4]QUI=[/binarydata]C" start is 2, the header's "]" is at 15 and the
    // closing text at 20. The body is then 20 - 15 - 1 = 4 characters, and the search goes on at
    // 33, the "C". The text inside the header is skipped unread.
    size_t header_end = code.find(']', start + kSectionStart.size());
    size_t body_end = header_end == std::string::npos ? std::string::npos : code.find(kSectionEnd, header_end + 1);
    // An unclosed section goes out as text, with everything after it.
    if (body_end == std::string::npos) break;
    // Sections that follow each other directly leave no empty text piece between them.
    if (start > pos) pieces.push_back({false, code.substr(pos, start - pos)});
    std::string_view body(code.data() + header_end + 1, body_end - header_end - 1);
    std::string bytes(body.size() + 1, '\0');
    size_t n = b64x_decode(0, body.size(), body.data(), bytes.size(), bytes.data());
    // What a section decodes to beyond 64000 bytes is cut off.
    if (n > kBinarySectionMax) n = kBinarySectionMax;
    bytes.resize(n);
    pieces.push_back({true, std::move(bytes)});
    pos = body_end + kSectionEnd.size();
    start = code.find(kSectionStart, pos);
  }
  // pos stands behind the last finished section, so this also takes an unclosed section that
  // stopped the loop.
  if (pos < code.size()) pieces.push_back({false, code.substr(pos)});
  return pieces;
}

bool jr_send_code(int device, const std::string& code, int copies) {
  // Nothing to send is a success, not a device failure.
  if (copies <= 0) return true;
  // Split and decoded once, then written for every copy.
  std::vector<CodePiece> pieces = jr_code_pieces(code);
  for (int copy = 0; copy < copies; ++copy) {
    for (const CodePiece& piece : pieces) {
      // The device converts text through the printer's table into its own copy, so every
      // copy converts the same unconverted text and sends the same bytes; binary sections are
      // never converted.
      int r = 0;
      if (piece.binary)
        r = vprn_write(device, 0, long(piece.bytes.size()), piece.bytes);
      else if (!piece.bytes.empty())
        r = vprn_write(device, 1, -1, piece.bytes);
      if (r == kVprnWriteFailed) return false;
    }
  }
  return true;
}

void jr_code_output(JobDocument& doc) {
  JobRun& run = job_run();
  const JobParameters& p = doc.parameters;
  // The code buffer takes the whole content next, so its recorded capacity must not stay below
  // that of the content.
  if (run.code_capacity < run.content_capacity) run.code_capacity = run.content_capacity;
  doc.CodeBuffer = doc.ContentBuffer;
  if (!jr_take_labels(doc, p.copies)) return;
  // A named printer decides alone; user, language, target and label type count when there is none.
  int device = !p.printer.empty() ? open_code_device_for_printer(p.printer)
                                  : open_code_device(p.user, p.language, "T", p.target, p.labeltype);
  if (!device) return;
  bool sent = jr_send_code(device, doc.CodeBuffer, p.copies);
  // The close stands first in the condition, so the device is closed even when the sending failed.
  // Closing can itself report lost bytes.
  if (!close_device(device) || !sent) write_failed(doc, p.user);
}

void jr_code_template_output(JobDocument& doc) {
  TableHandle data = doc.data_table;
  if (!data) return;
  JobRun& run = job_run();
  JobParameters& p = doc.parameters;
  std::string user, workstation;
  if (tb_used(data) <= 0 || tb_first(data) != TbResult::kOk) {
    cant_open_printer(p, p.user);
    return;
  }
  if (!jr_take_labels(doc, (long long)tb_used(data) * p.copies)) return;
  if (txt_to_long(tb_get(data, "reply_nolpfile")) >= 1) run.args.replyfile.clear();
  jf_record_pending_reply(data);
  take_record_user(data, user, workstation);
  int device = open_code_device(user, p.language, p.formtype, p.target, p.labeltype);
  if (!device) {
    cant_open_printer(p, user);
    return;
  }
  std::string device_workstation = workstation;
  for (;;) {
    if (workstation != device_workstation) {
      if (device && !close_device(device)) {
        write_failed(doc, user);
        return;
      }
      device = open_code_device(user, p.language, p.formtype, p.target, p.labeltype);
      device_workstation = workstation;
    }
    if (!device) {
      cant_open_printer(p, user);
    } else {
      std::string language = txt_copy(tb_get(data, "vlang"), jr_parameter_bound("language"));
      pump_one_message();
      jr_merge_template(doc, language);
      pump_one_message();
      if (!jr_send_code(device, doc.CodeBuffer, p.copies)) {
        close_device(device);
        write_failed(doc, user);
        return;
      }
    }
    pump_one_message();
    if (tb_next(data) != TbResult::kOk) break;
    jf_record_pending_reply(data);
    take_record_user(data, user, workstation);
  }
  if (device && !close_device(device)) write_failed(doc, user);
}

void jr_table_export_and_close() {
  const std::string& reply = job_run().args.replyfile;
  TableHandle data = tb_find("data.t");
  if (!reply.empty() && data) {
    std::string why;
    std::string target = jf_reply_file_path(reply, &why);
    // Written beside the reply file and renamed over it, so that a reader never sees half.
    std::string part = target + ".part";
    std::string written = part + ".xml";
    bool ok = !target.empty() && !platform::file_is_link(written);
    if (!ok && target.empty()) log_message("Reply file refused: " + reply + " (" + why + ")");
    if (ok) ok = tb_savexml(data, part) == 0 && platform::file_access(written, 0);
    if (ok) ok = platform::file_rename(written, target);
    if (!ok) {
      if (!target.empty()) platform::file_remove(written);
      log_message("Can't create export file " + reply);
    }
  } else if (!reply.empty()) {
    log_message("Can't create export file " + reply);
  }
  jr_close_table("data");
}

}  // namespace job
