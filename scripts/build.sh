#!/usr/bin/env bash
# Installs what the build needs, configures with Ninja into build/ and builds everything.
# Extra arguments go to the CMake configure step (for example -DBM_SANITIZE=ON). Under CI=true
# warnings are errors (BM_WERROR), otherwise not, unless an argument says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
set -- -DBM_WERROR="$werror" "$@"

bash scripts/install-deps.sh

build_dir="${BM_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" -j "$(nproc)"
