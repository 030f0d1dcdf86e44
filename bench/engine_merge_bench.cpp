// Merge speed of a label template: a 15-line ZPL template with 8 field references, format
// codes and one IF, merged once per record of a job table (goal: 200,000 records per second
// on one core, growing linearly with the records).
#include <benchmark/benchmark.h>

#include <string>

#include "app/context.h"
#include "engine/template.h"
#include "store/table.h"
#include "store/table_xml.h"

using namespace core;
using namespace store;
using namespace engine;

namespace {

// Generates a table of label records as XML, loads it and times one merge of the template for each
// record. The table's current record drives the work: tb_first and tb_next move it, and tpl_merge
// is called after each move. One merge is checked before the timing starts. The context must exist
// before a table is built, so main creates it ahead of the benchmarks and releases it after them.
const char kTemplate[] =
    "^XA\r\n"
    "^CI28\r\n"
    "^LH0,0\r\n"
    "^FO40,30^A0N,40,40^FD$item^FS\r\n"
    "^FO40,80^A0N,30,30^FD[$name:T]^FS\r\n"
    "^FO40,120^A0N,30,30^FDArt. [$artno:B8.48]^FS\r\n"
    "^FO40,160^A0N,30,30^FD[$price:N10.2] SEK^FS\r\n"
    "[IF name=$qty op=greater value=1 mode=num]\r\n"
    "^FO40,200^A0N,30,30^FD[$qty:N.0] st^FS\r\n"
    "[ENDIF]\r\n"
    "^FO40,240^BY2^BCN,80,Y,N,N^FD[$ean:X21]^FS\r\n"
    "^FO40,350^A0N,25,25^FD[$city:V]^FS\r\n"
    "^FO40,380^A0N,25,25^FD[$date:U'####-##-##']^FS\r\n"
    "^PQ1\r\n"
    "^XZ\r\n";

// The order gives the field numbers, item 1 to date 8. A change here must also reach fieldcount
// and the record elements in table_text.
const char* const kFields[] = {"item", "name", "artno", "price", "qty", "ean", "city", "date"};

std::string table_text(int records) {
  std::string x = "<vtable name=\"labels\"><tabledesc name=\"labels\" fieldcount=\"8\" labelsize=\"45\"> ";
  int id = 1;
  for (const char* f : kFields)
    x += std::string("<record><NAME>") + f + "</NAME><IDNO>" + std::to_string(id++) +
         "</IDNO><TYPE>C</TYPE><LEN>24</LEN><LABEL>" + f + "</LABEL></record> ";
  x += "</tabledesc><tabledata name=\"labels\" recordcount=\"" + std::to_string(records) + "\">";
  for (int r = 0; r < records; ++r) {
    std::string n = std::to_string(r);
    // The quantity cycles through 0 to 3, so the template's test for more than 1 holds for half of
    // the records and both outcomes are timed.
    x += "<record><item>Item " + n + "</item><name>Article name " + n + "   </name><artno>" + n + "</artno><price>" +
         std::to_string(r % 997) + ".5</price><qty>" + std::to_string(r % 4) + "</qty><ean>7310" + n +
         "99</ean><city>Stockholm</city><date>20261218</date></record>";
  }
  x += "</tabledata></vtable>";
  return x;
}

void BM_MergeEveryRecord(benchmark::State& state) {
  const int records = int(state.range(0));
  TableHandle t = tb_fromxml("labels", table_text(records));
  if (!t) {
    state.SkipWithError("table not built");
    return;
  }
  std::string out;
  out.reserve(64000);
  // A broken merge would be fast for the wrong reason.
  (void)tb_first(t);
  tpl_merge("labels", "sv", kTemplate, out, 64000);
  if (out.find("^FDItem 0^FS") == std::string::npos || out.find("^FDArt. 00000000^FS") == std::string::npos ||
      out.find("[") != std::string::npos) {
    state.SkipWithError(("unexpected merge: " + out).c_str());
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) {
      tpl_merge("labels", "sv", kTemplate, out, 64000);
      bytes += out.size();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * records);
  state.SetBytesProcessed(int64_t(bytes));
  tb_close(t);
}
BENCHMARK(BM_MergeEveryRecord)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  app();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app_release();
  return 0;
}
