// A ZPL code template job of many records, end to end through brindlemarch (goal: 10,000
// records under 0.5 s) and inside one process for 1,000 to 10,000 records (linear); with a
// reply id per record (goal: 10,000 records well under 1 s, linear to 100,000).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "app/job_state.h"
#include "app/logical_dirs.h"
#include "bench/startup_bench.h"
#include "job/config_tables.h"
#include "job/job_files.h"
#include "job/job_reader.h"
#include "job/vsys.h"
#include "output/print_device.h"

using namespace core;
using namespace output;
using namespace job;

namespace {

const char kTemplate[] =
    "^XA\n"
    "^FO40,30^A0N,40,40^FD[$item]^FS\n"
    "^FO40,80^A0N,30,30^FD[$name:T]^FS\n"
    "^FO40,120^A0N,30,30^FDArt. [$artno:B8.48]^FS\n"
    "^FO40,160^A0N,30,30^FD[$price:N10.2] SEK^FS\n"
    "[IF name=qty op=greater value=1 mode=num]\n"
    "^FO40,200^A0N,30,30^FD[$qty:N.0] st^FS\n"
    "[ENDIF]\n"
    "^FO40,240^BY2^BCN,80,Y,N,N^FD[$ean:X21]^FS\n"
    "^XZ\n";

const char* const kFields[] = {"vuser", "item", "name", "artno", "price", "qty", "ean", "reply_id"};

// With reply ids every record waits for its own answer, so the reply queue grows by one
// entry per record; without them all records share the entry of the empty id.
std::string template_job(int records, bool reply_ids = false) {
  std::string body = "<vtable><tabledesc name=\"labels\" fieldcount=\"8\" labelsize=\"50\">";
  int id = 1;
  for (const char* f : kFields)
    body += std::string("<record><NAME>") + f + "</NAME><IDNO>" + std::to_string(id++) +
            "</IDNO><TYPE>C</TYPE><LEN>24</LEN><LABEL>" + f + "</LABEL></record>";
  body += "</tabledesc><tabledata name=\"data\" recordcount=\"" + std::to_string(records) + "\">\n";
  for (int r = 1; r <= records; ++r) {
    std::string n = std::to_string(r);
    body += "<record><vuser>bob</vuser><item>Item " + n + "</item><name>Name &amp; Co " + n + "</name><artno>" + n +
            "</artno><price>" + n + ".50</price><qty>" + std::to_string(r % 4) + "</qty><ean>73100" + n + "</ean>" +
            (reply_ids ? "<reply_id>R" + n + "</reply_id>" : std::string()) + "</record>\n";
  }
  body += "</tabledata></vtable>\n";
  std::string text = kTemplate;
  std::string escaped;
  for (char c : text) escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  body += "<codetemplate name=\"labels\" language=\"ZPL\" count=\"1\"><vformcode name=\"labels\" formtype=\"T\">" +
          escaped + "</vformcode></codetemplate>\n";
  return bmbench::job_document(body);
}

// Installation 0 has the reply queue, which records every data record and is saved each
// time (a durable save: temporary file, sync, rename); installation 1 has none.
bmbench::Installation& installation(int which = 0) {
  static bmbench::Installation with_queue(true), without_queue(false);
  return which ? without_queue : with_queue;
}

std::string job_file(int records, int which = 0, bool reply_ids = false) {
  std::string path =
      installation(which).job_path("template" + std::to_string(records) + (reply_ids ? "r" : "") + ".brindlemarch");
  if (!bmtest::file_exists(path)) bmtest::write_file(path, template_job(records, reply_ids));
  return path;
}

// Every record's label reached the file printer.
bool all_labels_out(int records, int which = 0) {
  std::string out = bmtest::read_file(installation(which).output());
  size_t labels = 0;
  for (size_t at = out.find("^XZ"); at != std::string::npos; at = out.find("^XZ", at + 3)) ++labels;
  return labels == size_t(records) && out.find("^FDItem " + std::to_string(records) + "^FS") != std::string::npos;
}

void template_job_end_to_end(benchmark::State& state, int which, bool reply_ids = false) {
  const int records = int(state.range(0));
  const std::string job = job_file(records, which, reply_ids);
  std::vector<double> times;
  for (auto _ : state) {
    if (reply_ids) installation(which).empty_reply_queue();
    auto m = installation(which).run(job);
    if (m.exit_code != 0) {
      state.SkipWithError("brindlemarch did not end with 0");
      break;
    }
    times.push_back(m.seconds);
  }
  if (!all_labels_out(records, which)) state.SkipWithError("not every label reached the file printer");
  state.counters["median_ms"] = bmbench::median(times) * 1000;
}
void BM_TemplateJobEndToEnd(benchmark::State& state) { template_job_end_to_end(state, 0); }
void BM_TemplateJobEndToEndNoReplyQueue(benchmark::State& state) { template_job_end_to_end(state, 1); }
BENCHMARK(BM_TemplateJobEndToEnd)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TemplateJobEndToEndNoReplyQueue)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Every record enters its own reply id: one journal line per record, the queue saved once.
void BM_ReplyIdJobEndToEnd(benchmark::State& state) { template_job_end_to_end(state, 0, true); }
BENCHMARK(BM_ReplyIdJobEndToEnd)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void template_job_in_process(benchmark::State& state, int which, bool reply_ids = false) {
  const int records = int(state.range(0));
  const std::string job = job_file(records, which, reply_ids);
  for (auto _ : state) {
    state.PauseTiming();
    app_release();
    installation(which).empty_reply_queue();
    app();
    for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, installation(which).home().data_dir());
    config_load_definitions();
    config_open_tables();
    vsys_build();
    state.ResumeTiming();
    jr_read_job(job);
    jf_end_of_run();
    if (job_run().result_code != JobResult::kJobOk) {
      state.SkipWithError("the job failed");
      break;
    }
    vprn_destroyall();
  }
  app_release();
  if (!all_labels_out(records, which)) state.SkipWithError("not every label reached the file printer");
  state.SetComplexityN(records);
  state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
}
void BM_TemplateJobInProcess(benchmark::State& state) { template_job_in_process(state, 0); }
void BM_TemplateJobInProcessNoReplyQueue(benchmark::State& state) { template_job_in_process(state, 1); }
BENCHMARK(BM_TemplateJobInProcess)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
// Each record adds one entry to the reply queue's journal; the queue is folded once.
void BM_TemplateJobInProcessReplyIds(benchmark::State& state) { template_job_in_process(state, 0, true); }
BENCHMARK(BM_TemplateJobInProcessReplyIds)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TemplateJobInProcessNoReplyQueue)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
