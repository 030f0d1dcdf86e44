// Reading vformat descriptions of 100 to 10,000 items with a picture of 256 KB (goal: linear
// growth; a 10,000-item form well under a tenth of a second).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "output/form_description.h"
#include "store/codecs.h"

using namespace core;
using namespace store;
using namespace output;

namespace {

// Measures form_read on one vformat document held in memory, at three item counts, so that the
// time per item can be compared between them. form_text builds the document before the timed loop.
// Its first call also creates the context and points each logical directory at a new temporary
// directory, which later calls reuse through g_dir. Each iteration then reads the same text into a
// new FormDescription.
std::string g_dir;

std::string form_text(int items) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/bm_form_bench.XXXXXX";
    g_dir = mkdtemp(tmpl);
    app();
    for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, g_dir);
  }
  std::string t =
      "<vformat><files><filesitem><name>data</name></filesitem></files>"
      "<font rows=\"2\"><fontitem><id>1</id><height>10</height><name>Helvetica</name></fontitem></font>"
      "<color rows=\"2\"><coloritem><id>1</id><color>red</color></coloritem></color>";
  t += "<form name=\"MAIN\" rows=\"" + std::to_string(items) + "\" size=\"" + std::to_string(items * 40) + "\">";
  // Four items share a row, 20 apart: i = 5 gets id 8, y 1 and x 20.5.
  for (int i = 0; i < items; ++i)
    t += "<formitem><type>D</type><id>" + std::to_string(i + 3) + "</id><y>" + std::to_string(i / 4) + "</y><x>" +
         std::to_string((i % 4) * 20) +
         ".5</x><cy>1</cy><cx>18</cx><spec>N9.2</spec><flags1>R</flags1>"
         "<flags2>F1C1</flags2><nameid>f" +
         std::to_string(i) +
         "</nameid><fieldname>data.AMOUNT</fieldname>"
         "<label>^FN9.2</label></formitem>";
  t += "</form>";
  // The picture has the same size at each item count, so only the items make the text grow.
  std::string picture(256 * 1024, '\0');
  // 7 and 251 have no common factor, so the bytes run through 0 to 250 before repeating, the same
  // in each run.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = char(i * 7 % 251);
  std::string b64 = b64x_encode(kB64xCompress | kB64xOneLine, picture);
  t += "<images><image name=\"bench.bmp\" size=\"" + std::to_string(b64.size()) + "\" compression=\"vbase64x\">" + b64 +
       "</image></images></vformat>";
  return t;
}

void BM_ReadForm(benchmark::State& state) {
  std::string text = form_text(int(state.range(0)));
  for (auto _ : state) {
    // Made inside the loop so that no iteration reads into a filled form; its construction and
    // destruction are timed too.
    FormDescription f;
    int rc = form_read(f, "bench", text);
    if (rc != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(f.sections.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadForm)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
