// Storing a large Base64 document of a job: the reader decodes it in place, so the peak
// memory of the process stays well under three times the payload. Each run reads the job in
// a child process and takes the child's peak resident size from the kernel.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/context.h"
#include "app/job_state.h"
#include "app/logical_dirs.h"
#include "job/job_reader.h"

using namespace core;
using namespace job;

namespace {

constexpr size_t kDecodedBytes = 52u * 1024 * 1024;  // the PDF as it is stored

struct BigJob {
  std::string folder;
  std::string path;
  size_t payload_chars = 0;
};

// Writes the job document piece by piece, so that the parent never holds the payload.
const BigJob& big_job() {
  static BigJob job = [] {
    BigJob j;
    char templ[] = "/tmp/bm-payload-XXXXXX";
    j.folder = mkdtemp(templ);
    j.path = j.folder + "/big.brindlemarch";
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t groups = kDecodedBytes / 3;
    j.payload_chars = groups * 4 + groups / 19 * 2;  // CR LF after every 76 characters
    std::ofstream out(j.path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<liveprint>\r\n<printjob>\r\n"
        << "<pdf name=\"big.pdf\" command=\"save\" length=\"" << j.payload_chars << "\">";
    std::mt19937 rng(7);
    std::string line;
    for (size_t g = 0; g < groups; ++g) {
      unsigned v = rng() & 0xFFFFFF;
      if (g == 0) v = ('%' << 16) | ('P' << 8) | 'D';
      for (int s = 18; s >= 0; s -= 6) line += abc[(v >> s) & 63];
      if ((g + 1) % 19 == 0) {
        line += "\r\n";
        out << line;
        line.clear();
      }
    }
    out << line << "</pdf>\r\n</printjob>\r\n</liveprint>\r\n";
    return j;
  }();
  return job;
}

// Reads the job in a child; its peak resident size in bytes, or -1 when the job failed.
long child_peak(const BigJob& job, int* result) {
  pid_t pid = fork();
  if (pid == 0) {
    app();
    for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, job.folder);
    jr_read_job(job.path);
    int code = int(job_run().result_code);
    _exit(code & 0xFF);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  *result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return long(usage.ru_maxrss) * 1024;
}

void BM_StoreLargePdfPayload(benchmark::State& state) {
  const BigJob& job = big_job();
  long peak = 0;
  int result = 0;
  for (auto _ : state) {
    peak = child_peak(job, &result);
    if (result != 0) {
      state.SkipWithError("the job did not store its document");
      return;
    }
  }
  std::error_code ec;
  auto stored = std::filesystem::file_size(job.folder + "/_save/big.pdf", ec);
  double ratio = double(peak) / double(job.payload_chars);
  state.counters["payload_MB"] = double(job.payload_chars) / 1e6;
  state.counters["stored_MB"] = double(stored) / 1e6;
  state.counters["peak_rss_MB"] = double(peak) / 1e6;
  state.counters["peak_per_payload"] = ratio;
  if (ratio >= 3.0) state.SkipWithError("peak memory is three times the payload or more");
}
BENCHMARK(BM_StoreLargePdfPayload)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!big_job().folder.empty()) std::filesystem::remove_all(big_job().folder, ec);
  return 0;
}
