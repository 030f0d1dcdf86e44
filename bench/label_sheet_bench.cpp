// Address labels, 3 x 10 on a Letter sheet (four texts and a Code 128 each), printed end to
// end by brindlemarch to a PDF-file printer and, on the same run, by glabels-3-batch from
// the same data. Goals: 1,000 labels in at most a tenth of glabels' time, 10,000 labels at
// most ten times the 1,000 (linear) under 64 MB, a PDF no larger than glabels'.
//
// The job, the installation and the glabels document come from bench/label_sheet_job.py.
// glabels runs 1,000 labels; 10,000 only with BM_BENCH_GLABELS_10000=1 (its time grows with
// the square of the labels: minutes, and gigabytes of memory).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/startup_bench.h"

namespace {

// The runs' files, removed when the benchmark ends.
struct Scratch {
  std::string root;
  ~Scratch() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
};

std::string folder_for(int labels) {
  static Scratch scratch;
  std::string& root = scratch.root;
  if (root.empty()) {
    char tmpl[] = "/tmp/bm_label_sheet_bench.XXXXXX";
    root = mkdtemp(tmpl);
  }
  std::string folder = root + "/" + std::to_string(labels);
  if (!bmtest::file_exists(folder + "/labels.brindlemarch")) {
    bmtest::make_dirs(folder);
    std::string script = std::string(BM_SOURCE_DIR) + "/bench/label_sheet_job.py";
    bmtest::RunOptions o;
    o.env["BM_BUILD_DIR"] = BM_BIN_DIR;
    bmtest::RunResult r =
        bmtest::run(bmtest::tool_path("python3"), {script, "make", folder, std::to_string(labels)}, o);
    if (r.exit_code != 0) return {};
  }
  return folder;
}

long file_kb(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size / 1024) : 0;
}

void report(benchmark::State& state, const std::vector<double>& seconds, long peak_kb, long pdf_kb) {
  state.counters["median_ms"] = bmbench::median(seconds) * 1000;
  state.counters["peak_MB"] = double(peak_kb) / 1024;
  state.counters["pdf_KB"] = double(pdf_kb);
  state.counters["labels_per_s"] = double(state.range(0)) / bmbench::median(seconds);
}

void BM_LabelSheetBrindlemarch(benchmark::State& state) {
  const int labels = int(state.range(0));
  std::string folder = folder_for(labels);
  if (folder.empty()) return state.SkipWithError("bench/label_sheet_job.py could not make the job");
  const std::string home = folder + "/home", pdf = folder + "/brindlemarch.pdf";
  bmtest::RunOptions o;
  o.env = {{"HOME", home},
           {"XDG_CONFIG_HOME", home + "/.config"},
           {"XDG_RUNTIME_DIR", home + "/run"},
           {"QT_QPA_PLATFORM", "offscreen"},
           {"CUPS_SERVER", "127.0.0.1:1"}};
  o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<double> seconds;
  long peak = 0;
  for (auto _ : state) {
    std::remove(pdf.c_str());
    bmbench::RunMeasure m = bmbench::spawn_measured(bmtest::program_path("brindlemarch"),
                                                    {"-a-file=\"" + folder + "/labels.brindlemarch\" -wid=\"W1\""}, o);
    if (m.exit_code != 0 || !bmtest::file_exists(pdf)) return state.SkipWithError("the job did not print");
    seconds.push_back(m.seconds);
    peak = std::max(peak, m.peak_kb);
  }
  report(state, seconds, peak, file_kb(pdf));
}
BENCHMARK(BM_LabelSheetBrindlemarch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LabelSheetGlabels(benchmark::State& state) {
  const int labels = int(state.range(0));
  std::string glabels = bmtest::tool_path("glabels-3-batch");
  if (!bmtest::have_tool("glabels-3-batch"))
    return state.SkipWithError("glabels-3-batch is not installed (apt-get install glabels): no comparison");
  const char* big = getenv("BM_BENCH_GLABELS_10000");
  if (labels > 1000 && !(big && std::string(big) == "1"))
    return state.SkipWithError("10,000 labels take glabels minutes: set BM_BENCH_GLABELS_10000=1");
  std::string folder = folder_for(labels);
  if (folder.empty()) return state.SkipWithError("bench/label_sheet_job.py could not make the job");
  const std::string pdf = folder + "/glabels.pdf";
  std::vector<double> seconds;
  long peak = 0;
  for (auto _ : state) {
    std::remove(pdf.c_str());
    bmtest::RunOptions o;
    o.env = {{"HOME", folder + "/home"}};
    bmbench::RunMeasure m = bmbench::spawn_measured(glabels, {"-o", pdf, folder + "/labels.glabels"}, o);
    if (m.exit_code != 0 || !bmtest::file_exists(pdf)) return state.SkipWithError("glabels-3-batch failed");
    seconds.push_back(m.seconds);
    peak = std::max(peak, m.peak_kb);
  }
  report(state, seconds, peak, file_kb(pdf));
}
BENCHMARK(BM_LabelSheetGlabels)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LabelSheetGlabels)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
