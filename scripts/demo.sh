#!/usr/bin/env bash
# Builds Brindlemarch and runs one job start against the embedded default installation in
# demo/, in a home folder of its own, then shows the program log.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/build.sh

build_dir="${BM_BUILD_DIR:-build}"
demo_home="${BM_DEMO_HOME:-$root/$build_dir/demo-home}"
rm -rf "$demo_home"
mkdir -p "$demo_home/Documents/Brindlemarch"
data="$demo_home/Documents/Brindlemarch"
# The default installation: description files, tables and sample jobs.
if compgen -G "demo/*" >/dev/null; then
  cp -r demo/. "$data/"
fi

job="$data/job.brindlemarch"
[ -f "$job" ] || job="$root/demo/job.brindlemarch"

program="$root/$build_dir/app/program/brindlemarch"
demo_env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/.config"
  XDG_DATA_HOME="$demo_home/.local/share" XDG_RUNTIME_DIR="$demo_home/run"
  QT_QPA_PLATFORM=offscreen BM_TEST_EVENTS=1)
mkdir -p "$demo_home/run" && chmod 700 "$demo_home/run"

# The first start on a machine writes the file-type registration, thanks the user and opens
# the setup window instead of running the job; close that window as a user would.
echo "demo: first start (registration), then the setup window is closed"
"${demo_env[@]}" "$program" "-a-wid=\"DEMO\"" 2>"$demo_home/first.err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q "window shown: Brindlemarch" "$demo_home/first.err" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
grep -v "^QStandardPaths" "$demo_home/first.err" || true

echo "demo: brindlemarch '-a-file=\"$job\" -wid=\"DEMO\"'"
set +e
(cd "$demo_home" && "${demo_env[@]}" "$program" "-a-file=\"$job\" -wid=\"DEMO\"")
status=$?
set -e
echo "demo: exit status $status"
echo "demo: program log $data/plog.txt"
cat "$data/plog.txt"
