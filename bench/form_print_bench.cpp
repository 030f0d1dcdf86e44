// Printing forms: a record's section of text, field, shape and bar-code items run on a
// recording printer, and bar codes drawn module by module on a 300 dpi page picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "output/barcode.h"
#include "output/form_description.h"
#include "output/form_render.h"
#include "output/section_interpreter.h"
#include "platform/gdi_recording.h"
#include "store/table.h"
#include "store/table_xml.h"

using namespace core;
using namespace store;
using namespace output;

namespace {

// Times three stages of form output apart from each other: running a section against a one-record
// table, turning text into Code 128 modules, and drawing a bar code on a page picture. The section
// benchmark loads kData, builds its form in memory with item() instead of reading a vformat, and
// ties form, table and recording surface together in a PrintDevice. Both benchmarks that use a
// device call set_up_context first, because the context and the logical directories must exist
// before the rest.
const char* kData =
    "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"3\" labelsize=\"24\">"
    "<record><NAME>name</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>n</LABEL></record>"
    "<record><NAME>amount</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>10.2</LEN><LABEL>a</LABEL></record>"
    "<record><NAME>code</NAME><IDNO>3</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>c</LABEL></record>"
    "</tabledesc><tabledata name=\"d\" recordcount=\"1\">"
    "<record><name>Anna Berg</name><amount>1234.5</amount><code>INV-20261</code></record>"
    "</tabledata></vtable>";

// Gives each item a size of 30 by 1; a caller that needs another size changes the result, as the
// bar-code item does. The type needs at least one character: for "t", type[1] is the closing zero,
// but for an empty string it would lie past the end.
FormItem item(const char* type, int y, int x, std::string text, std::string table = {}, std::string field = {}) {
  FormItem it;
  it.type = form_type_code(type[0], type[1]);
  it.y = y;
  it.x = x;
  it.width = 30;
  it.height = 1;
  it.text = std::move(text);
  it.table_name = std::move(table);
  it.field_name = std::move(field);
  return it;
}

// Does its work once per process: the static dir stays empty until the first call, and later calls
// return at once and keep the same directory.
void set_up_context() {
  static std::string dir;
  if (!dir.empty()) return;
  char tmpl[] = "/tmp/bm_form_print_bench.XXXXXX";
  dir = mkdtemp(tmpl);
  app();
  for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, dir);
}

// One record's section of 20 items, run and ended as the job does for each copy.
void BM_SectionRun(benchmark::State& state) {
  set_up_context();
  fr_install_hooks();
  TableHandle data = tb_fromxml("data", kData);
  (void)tb_first(data);
  FormHandle handle = form_adopt(std::make_unique<FormDescription>());
  FormDescription& form = *form_get(handle);
  form.files.push_back({0, "data", data});
  form.bars.push_back({1, 'F', 0, 0, {110, 0, 0, 0}, 10});
  auto* s = new FormSection;
  s->name = "MAIN";
  // Each pass adds a text row and, below it, a D item enclosed by its IF and IE items, so their
  // order in the list matters. Pass i = 2 uses rows 8 and 9.
  for (int i = 0; i < 5; ++i) {
    s->items.push_back(item("t", i * 4, 2, "Invoice for [$data.name:V] [$data.amount:N10.2]"));
    s->items.push_back(item("IF", i * 4 + 1, 0, "$data.name ?= A*"));
    s->items.push_back(item("D", i * 4 + 1, 2, "^FN10.2", "data", "amount"));
    s->items.push_back(item("IE", i * 4 + 1, 0, ""));
  }
  s->items.push_back(item("r", 21, 2, ""));
  FormItem bar = item("d", 22, 2, "", "data", "code");
  // Matches the 1 that begins the entry put into form.bars above.
  bar.bar = 1;
  bar.height = 3;
  s->items.push_back(bar);
  form.sections.emplace_back(s);

  PrintDevice d;
  d.kind = DeviceKind::kKindGdi;
  vprn_attach_surface(d, platform::make_recording_dc(2480, 3508, 300));
  // Repeats the size given to the surface; the two must agree. 2480 by 3508 dots at 300 dpi is an
  // A4 page.
  d.horizontal_resolution = 2480;
  d.vertical_resolution = 3508;
  d.char_width = 24;
  d.line_height = 50;
  d.divisor = 1;
  d.open = 1;
  d.form = handle;
  d.printer.conversion = app().char_tables[0];
  // 100 columns of 24 dots take 2,400 of the 2,480 dots across.
  d.paper.cols = 100;
  // sect_run is called with 8 below, so this slot must hold the name of the section built above.
  d.paper.section_names[8] = "MAIN";
  // The cast is not checked at run time; it holds only while the attached surface is a recording
  // one.
  auto* rec = static_cast<platform::RecordingDC*>(d.dc());
  for (auto _ : state) {
    (void)sect_run(d, 8);
    sect_endlabel(d, 0);
    // Keeps the recording from growing with the number of iterations.
    rec->clear();
  }
  state.SetItemsProcessed(state.iterations());
  // The device drops its handle before the form is released, and the table goes last because
  // form.files refers to it.
  d.form = nullptr;
  form_release(handle);
  tb_close(data);
}
BENCHMARK(BM_SectionRun);

void BM_Code128Symbols(benchmark::State& state) {
  // The prefix has 11 characters, so the arguments 8 and 64 give texts of 19 and 75, mostly
  // digits.
  std::string text = "ORDER-2026-" + std::string(size_t(state.range(0)), '7');
  for (auto _ : state) benchmark::DoNotOptimize(bc_code128_modules(bc_code128_symbols(text, 0, false)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Code128Symbols)->Arg(8)->Arg(64);

// Drawing on a page picture (the pixels, without writing the PNG).
void BM_DrawBarcode(benchmark::State& state) {
  set_up_context();
  PrintDevice d;
  d.kind = DeviceKind::kKindGdi;
  vprn_attach_surface(d, platform::make_image_dc("/dev/null", 2480, 3508, 300));
  d.horizontal_resolution = 2480;
  d.vertical_resolution = 3508;
  // Document and page are opened once, outside the timing; each iteration draws over the same
  // spot.
  d.dc()->start_doc("bench");
  d.dc()->start_page();
  BarcodeQueueItem n;
  n.type = char(state.range(0));
  n.data = n.type == 'D' ? "4006381333931" : "INV-20261-ABC";
  n.widths = n.type == 'B' ? std::array<int, 4>{1, 1, 3, 3} : std::array<int, 4>{110, 0, 0, 0};
  n.height = n.type == 'B' ? 60 : 15;
  for (auto _ : state) fr_draw_barcode(d, 100, 100, n);
  state.SetItemsProcessed(state.iterations());
  d.dc()->abort_doc();
}
BENCHMARK(BM_DrawBarcode)->Arg('F')->Arg('B')->Arg('D');

}  // namespace

BENCHMARK_MAIN();
