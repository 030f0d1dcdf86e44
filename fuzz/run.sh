#!/usr/bin/env bash
# Builds the fuzzing harnesses with clang (libFuzzer, AddressSanitizer, UBSan) and runs each
# one for SECONDS on a copy of its seed corpus; fails when a harness finds a crash, a leak,
# undefined behaviour or a time-out, or does not build.
#   bash fuzz/run.sh SECONDS [TARGET...]
# Environment: BM_FUZZ_BUILD_DIR (default build-fuzz), BM_FUZZ_PARALLEL (harnesses at once,
# default 4), BM_FUZZ_JOBS (build jobs, default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true
build_dir="${BM_FUZZ_BUILD_DIR:-build-fuzz}"
parallel="${BM_FUZZ_PARALLEL:-4}"
jobs="${BM_FUZZ_JOBS:-$(nproc)}"

# Under CI=true warnings are errors, as in the other builds.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
CC=clang CXX=clang++ cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBM_WERROR="$werror" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" >/dev/null
# Absolute paths: a harness may change its working folder before it reads the corpus.
build_dir="$(realpath "$build_dir")"
root="$PWD"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name%_fuzz}")
  done
fi
harnesses=()
for t in "${targets[@]}"; do harnesses+=("${t}_fuzz"); done
ninja -C "$build_dir" -j "$jobs" "${harnesses[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t="$1"
  local work="$build_dir/work/$t"
  local artifacts="$build_dir/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  if [ -d "$root/fuzz/corpus/$t" ]; then cp -n "$root/fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true; fi
  local dict=()
  if [ -f "$root/fuzz/dict/$t.dict" ]; then dict=("-dict=$root/fuzz/dict/$t.dict"); fi
  local log="$build_dir/logs/$t.log"
  mkdir -p "$build_dir/logs"
  if "$build_dir/${t}_fuzz" "$work" "${dict[@]}" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" >"$log" 2>&1; then
    echo "fuzz $t: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $t: FAILED (log $log, inputs in $artifacts)"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
    return 1
  fi
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a harness failed"
  exit 1
fi
echo "fuzz: all ${#targets[@]} harnesses ran ${seconds}s without a finding"
