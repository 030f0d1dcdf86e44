// Start-to-exit of brindlemarch for a one-label literal ZPL job to a file printer (goal:
// under 20 ms median), the same steps inside one process to show where the time goes, and
// the peak memory of a job with a 50 MB payload.
#include "bench/startup_bench.h"

#include <benchmark/benchmark.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/job_state.h"
#include "app/logical_dirs.h"
#include "job/config_tables.h"
#include "job/job_reader.h"
#include "job/registration.h"
#include "job/vsys.h"
#include "output/print_device.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace output;
using namespace job;

namespace {

bmbench::Installation& installation() {
  static bmbench::Installation in;
  return in;
}

std::string one_label_path() {
  static std::string path = [] {
    std::string p = installation().job_path("label.brindlemarch");
    bmtest::write_file(p, bmbench::one_label_job());
    return p;
  }();
  return path;
}

// The label must have reached the file printer; otherwise the program log tells why.
void check_label(benchmark::State& state) {
  if (bmtest::file_exists(installation().output()) &&
      bmtest::read_file(installation().output()).find("^FDBrindlemarch^FS") != std::string::npos)
    return;
  std::string log = installation().home().data("plog.txt");
  std::fprintf(stderr, "%s\n", bmtest::file_exists(log) ? bmtest::read_file(log).c_str() : "(no program log)");
  state.SkipWithError("the label did not reach the file printer");
}

// The floor: starting and reaping a program that does nothing.
void BM_ProcessStartOfTrue(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    auto m = installation().spawn({}, "/bin/true");
    times.push_back(m.seconds);
  }
  state.counters["median_ms"] = bmbench::median(times) * 1000;
}
BENCHMARK(BM_ProcessStartOfTrue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The whole start: process, Qt, context, six tables, registration check, the job, exit.
void BM_StartToExitOneLabel(benchmark::State& state) {
  const std::string job = one_label_path();
  std::vector<double> times, cpu;
  for (auto _ : state) {
    auto m = installation().run(job);
    if (m.exit_code != 0) {
      state.SkipWithError("brindlemarch did not end with 0");
      break;
    }
    times.push_back(m.seconds);
    cpu.push_back(m.cpu_seconds);
  }
  check_label(state);
  state.counters["median_ms"] = bmbench::median(times) * 1000;
  // The program's own processor time; the rest of the wall time is waiting (the 10 ms
  // start timer of the first loop among it).
  state.counters["cpu_median_ms"] = bmbench::median(cpu) * 1000;
}
BENCHMARK(BM_StartToExitOneLabel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The same steps inside this process, one at a time.
// The data directory of the installation; the program folders are those of the built
// brindlemarch, whose registration the fresh home holds.
void point_at_installation() {
  for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, installation().home().data_dir());
  char real[PATH_MAX];
  std::string program = bmtest::program_path("brindlemarch");
  if (realpath(program.c_str(), real)) program = real;
  ld_set(LogicalDir::kDirPRG, path_dir_part(program));
  ld_set(LogicalDir::kDirMFD, path_dir_part(program));
}

void BM_InProcessContextAndTables(benchmark::State& state) {
  for (auto _ : state) {
    app_release();
    app();
    point_at_installation();
    config_load_definitions();
    config_open_tables();
    benchmark::DoNotOptimize(tb_count());
  }
  app_release();
}
BENCHMARK(BM_InProcessContextAndTables)->Unit(benchmark::kMicrosecond);

void BM_InProcessRegistrationCheck(benchmark::State& state) {
  const std::string& home = installation().home().home();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  app_release();
  app();
  point_at_installation();
  for (auto _ : state) {
    if (registration_check() != RegistrationResult::kRegInPlace) {
      state.SkipWithError("the registration is not in place");
      break;
    }
  }
  app_release();
}
BENCHMARK(BM_InProcessRegistrationCheck)->Unit(benchmark::kMicrosecond);

void BM_InProcessOneLabelJob(benchmark::State& state) {
  const std::string job = one_label_path();
  for (auto _ : state) {
    state.PauseTiming();
    app_release();
    app();
    point_at_installation();
    config_load_definitions();
    config_open_tables();
    state.ResumeTiming();
    vsys_build();
    jr_read_job(job);
    if (job_run().result_code != JobResult::kJobOk) {
      state.SkipWithError("the job failed");
      break;
    }
    vprn_destroyall();
  }
  app_release();
  check_label(state);
}
BENCHMARK(BM_InProcessOneLabelJob)->Unit(benchmark::kMicrosecond);

// A document of 50 MB (as Base64 in the job, about 67 MB) stored in "_tmp": a generic file
// that no printer takes, or a PDF saved for the user. The figure is the peak resident set
// of the whole program.
void payload_job(benchmark::State& state, const std::string& element) {
  const std::string job = installation().job_path(element + ".brindlemarch");
  const size_t bytes = 50u << 20;
  {
    // Written in pieces: the child's peak as the kernel reports it also covers the memory
    // of this process at the start (the start shares it until the program is loaded), so
    // this process must stay small.
    std::string attributes = element == "pdf" ? " name=\"big.pdf\" command=\"save\"" : " name=\"big.bin\"";
    const size_t groups = bytes / 3;
    std::ofstream out(job, std::ios::binary | std::ios::trunc);
    std::string document = bmbench::job_document("@");
    out << document.substr(0, document.find('@')) << "<" << element << attributes << " user=\"bob\" length=\""
        << groups * 4 << "\">";
    // Base64 of a repeating pattern of 3 bytes: "QUJD" is "ABC".
    std::string chunk;
    for (int i = 0; i < 4096; ++i) chunk += "QUJD";
    for (size_t done = 0; done < groups; done += 4096)
      out.write(chunk.data(), std::streamsize(4 * std::min<size_t>(4096, groups - done)));
    out << "</" << element << ">\n" << document.substr(document.find('@') + 1);
  }
  long peak = 0;
  std::vector<double> times;
  for (auto _ : state) {
    auto m = installation().run(job);
    if (m.exit_code != 0) {
      state.SkipWithError("brindlemarch did not end with 0");
      break;
    }
    peak = std::max(peak, m.peak_kb);
    times.push_back(m.seconds);
  }
  // The decoded document was stored whole.
  bool stored = false;
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(installation().home().data_dir(), ec))
    if (e.is_regular_file() && e.file_size() == bytes / 3 * 3) stored = true;
  if (!stored) state.SkipWithError("the document was not stored whole");
  state.counters["peak_MB"] = double(peak) / 1024;
  state.counters["median_ms"] = bmbench::median(times) * 1000;
}
void BM_GenericPayload50MBPeakMemory(benchmark::State& state) { payload_job(state, "generic"); }
void BM_PdfSavePayload50MBPeakMemory(benchmark::State& state) { payload_job(state, "pdf"); }
BENCHMARK(BM_GenericPayload50MBPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PdfSavePayload50MBPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
