#!/usr/bin/env bash
# Builds the Debian package of brindlemarch with CPack (DEB) from the build of scripts/build.sh
# (folder BM_BUILD_DIR, default build/) and prints the package's path. Extra arguments go to the
# CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh "$@"

build_dir="${BM_BUILD_DIR:-build}"
rm -f "$build_dir"/package/brindlemarch_*.deb
log="$build_dir/package/cpack.log"
mkdir -p "$build_dir/package"
if ! (cd "$build_dir" && cpack -G DEB) >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: cpack failed" >&2
  exit 1
fi
ls "$build_dir"/package/brindlemarch_*.deb
