// Loading and saving a configuration table of 10,000 and 100,000 records as ".tab" and as
// its XML data file (goal: linear growth, a 100,000-record load well under a second).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "store/table.h"
#include "store/table_xml.h"

using namespace core;
using namespace store;

namespace {
// Measures loading, saving and walking a users table kept in two storage kinds with the same
// records. Each benchmark first calls prepare, which writes both descriptions and both data files
// for the wanted count, and then opens its table from disk. The description is a format string
// whose %c takes the kind. g_dir and g_prepared carry the prepared state from one benchmark to the
// next, and main removes the directory at the end.
const char kDescription[] =
    ">TYPE %c\n"
    ">RECORD users FIELDS 8 LABELS 80\n"
    "ID       1 C 12 - x User id\n"
    "WORKST   2 C 8  - x Workstation\n"
    "INFO     3 C 40 - x Info\n"
    "USE      4 L 1  b x Own connection\n"
    "COUNT    5 N 5  i x Count\n"
    "AMOUNT   6 N 9.2 m x Amount\n"
    "CODE     7 C 6  u x Code\n"
    "URLSITE  8 C 60 - x Server\n";

std::string g_dir;
// -1 matches no real count, so the first prepare builds the tables.
int g_prepared = -1;

// A data directory with users.t (kind T) and usersx.t (kind X) holding n records each.
void prepare(int n) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/bm_store_bench.XXXXXX";
    g_dir = mkdtemp(tmpl);
    app();
    for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, g_dir);
  }
  // The library may call a benchmark function several times for one size while it settles the
  // iteration count; those calls reuse the files. A change from 10,000 to 100,000 rebuilds both
  // tables.
  if (g_prepared == n) return;
  g_prepared = n;
  // Old data must go first, or tb_open would load it and the new records would be added to it.
  std::remove((g_dir + "/users.tab").c_str());
  std::remove((g_dir + "/usersx.tab.xml").c_str());
  for (char kind : {'T', 'X'}) {
    char text[1024];
    std::snprintf(text, sizeof text, kDescription, kind);
    // The stream is a temporary that closes at the end of the statement, so the description is on
    // disk before tb_open reads it.
    std::ofstream(g_dir + (kind == 'T' ? "/users.t" : "/usersx.t")) << text;
    TableHandle t = tb_open(kind == 'T' ? "users.t" : "usersx.t", {}, n);
    for (int i = 0; i < n; ++i) {
      (void)tb_clear(t);
      // Fields count from 0 here but from 1 in the description: field 0 is ID.
      tb_set(t, 0, "user" + std::to_string(i));
      tb_set(t, 1, "W" + std::to_string(i % 50));
      // The characters & and < must be escaped in XML, so the XML kind has that work in each
      // record.
      tb_set(t, 2, "Info text & more <" + std::to_string(i) + ">");
      tb_set(t, 3, i % 2 ? "1" : "0");
      tb_set(t, 4, std::to_string(i % 60000));
      // The longest value, 99999.25, has 8 characters and fits the 9 of AMOUNT.
      tb_set(t, 5, std::to_string(i) + ".25");
      tb_set(t, 6, "12-34");
      tb_set(t, 7, "https://example.invalid/handler");
      (void)tb_append(t);
    }
    // The benchmarks open the tables from disk, so the records must be saved here.
    tb_save(t);
  }
}

void BM_TabLoad(benchmark::State& state) {
  prepare(int(state.range(0)));
  for (auto _ : state) {
    TableHandle t = tb_open("users.t");
    benchmark::DoNotOptimize(tb_used(t));
  }
  // Gives the linear fit its n; Complexity combines the sizes of one benchmark.
  state.SetComplexityN(state.range(0));
}

void BM_TabSave(benchmark::State& state) {
  prepare(int(state.range(0)));
  // Opened before the loop, so that only the saving is timed.
  TableHandle t = tb_open("users.t");
  for (auto _ : state) benchmark::DoNotOptimize(tb_save(t));
  state.SetComplexityN(state.range(0));
}

void BM_XmlLoad(benchmark::State& state) {
  prepare(int(state.range(0)));
  for (auto _ : state) {
    TableHandle t = tb_open("usersx.t");
    benchmark::DoNotOptimize(tb_used(t));
  }
  state.SetComplexityN(state.range(0));
}

void BM_XmlSave(benchmark::State& state) {
  prepare(int(state.range(0)));
  TableHandle t = tb_open("usersx.t");
  for (auto _ : state) benchmark::DoNotOptimize(tb_save(t));
  state.SetComplexityN(state.range(0));
}

// Reading every field of every record as text, the way the engine walks a table.
void BM_TabWalk(benchmark::State& state) {
  prepare(int(state.range(0)));
  TableHandle t = tb_open("users.t");
  std::string value;
  for (auto _ : state) {
    size_t total = 0;
    // tb_first goes back to the start in each iteration; an empty table would skip the loop.
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
      for (int i = 0; i < 8; ++i) {
        tb_get(t, i, value);
        // Adding up the lengths makes use of each value read, and DoNotOptimize then keeps the sum
        // alive.
        total += value.size();
      }
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(state.range(0));
}
}  // namespace

BENCHMARK(BM_TabLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_TabSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_XmlLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_XmlSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_TabWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Written out instead of BENCHMARK_MAIN to allow the cleanup after the last benchmark.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app_release();
  // g_dir is still empty when no benchmark ran, for example because a filter matched none.
  if (!g_dir.empty()) std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
