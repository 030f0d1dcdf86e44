#!/usr/bin/env bash
# Installs, builds and runs every test; prints ctest's summary and fails when a test fails.
# Extra arguments go to the CMake configure step (for example -DBM_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh "$@"

build_dir="${BM_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
