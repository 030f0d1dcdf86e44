// The form output of a job: the vformat start tag, the form device per workstation, and the
// section "MAIN" run per record and copy. Nothing in printing changes the process's current
// folder, so names relative to it ("dump.txt", "log.txt", "CWD:" paths) keep their folder.
#include "job/job_output_form.h"

#include <cstdio>

#include "app/boxes.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/text.h"
#include "job/job_files.h"
#include "job/job_reader_internal.h"
#include "job/target_resolution.h"
#include "output/form_render.h"
#include "output/print_device.h"
#include "output/section_interpreter.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace output;

namespace job {

namespace {

void cant_open(const char* format, std::string_view user, const std::string& middle, const std::string& layout) {
  char line[400];
  std::snprintf(line, sizeof line, format, std::string(user).c_str(), middle.c_str(), layout.c_str());
  log_message(line);
  job_run().result_code = JobResult::kJobNoPrinter;
}

int open_device(const JobDocument& doc, const std::string& user) {
  const JobParameters& p = doc.parameters;
  return open_form_device(user, p.name, p.formtype, p.target, p.labeltype, doc.CodeBuffer);
}

void print_record(int device, int copies) {
  constexpr int kMain = int(SectionSlot::kMain);
  vprn_setsection(device, kMain, "MAIN", "");
  for (int copy = 0; copy < copies; ++copy) {
    vprn_runsection(device, kMain);
    vprn_endlabel(device);
  }
}

}  // namespace

void job_output_form(JobDocument& doc) {
  TableHandle data = doc.data_table;
  if (!data) return;
  JobParameters& p = doc.parameters;

  // The vformat start tag names the form and its printing.
  std::string tag;
  AttributeTable form_attributes;
  jr_parse_tag(doc.CodeBuffer, tag, form_attributes, nullptr);
  p.name = jr_parameter(form_attributes, "name");
  p.formtype = jr_parameter(form_attributes, "formtype");
  p.labeltype = jr_parameter(form_attributes, "labeltype");
  p.progver = jr_parameter(form_attributes, "progver");
  if (!jr_version_gate(p.progver, p.name)) return;

  fr_install_hooks();
  JobRun& run = job_run();
  if (tb_used(data) <= 0 || tb_first(data) != TbResult::kOk) {
    cant_open("Can't open printer: User=%s PrLang=%s Layout=%s", p.user, p.language, p.layout);
    return;
  }
  if (!jr_take_labels(doc, (long long)tb_used(data) * p.copies)) return;
  if (txt_to_long(tb_get(data, "reply_nolpfile")) >= 1) run.args.replyfile.clear();
  jf_record_pending_reply(data);
  std::string user = txt_copy(tb_get(data, "vuser"), jr_parameter_bound("user"));
  std::string workstation = user_workstation(user);
  int device = open_device(doc, user);
  if (!device) {
    cant_open("Can't open printer: User=%s PrLang=%s Layout=%s", user, p.language, p.layout);
    return;
  }
  std::string device_workstation = workstation;
  for (;;) {
    if (workstation != device_workstation) {
      if (device) close_device(device);
      device = open_device(doc, user);
      device_workstation = workstation;
    }
    if (!device) {
      cant_open("Can't open printer: User=%s Name=%s Layout=%s", user, p.name, p.layout);
    } else {
      pump_one_message();
      print_record(device, p.copies);
    }
    pump_one_message();
    if (tb_next(data) != TbResult::kOk) break;
    jf_record_pending_reply(data);
    user = txt_copy(tb_get(data, "vuser"), jr_parameter_bound("user"));
    workstation = user_workstation(user);
  }
  if (device) close_device(device);
}

void jr_form_output(JobDocument& doc) { job_output_form(doc); }

}  // namespace job
