#!/usr/bin/env bash
# Builds Brindlemarch and runs one job start against the embedded default installation in
# demo/, in a home folder of its own, then shows the program log.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/build.sh

demo_home="${BM_DEMO_HOME:-$root/build/demo-home}"
rm -rf "$demo_home"
mkdir -p "$demo_home/Documents/Brindlemarch"
data="$demo_home/Documents/Brindlemarch"
# The default installation: description files, tables and sample jobs.
if compgen -G "demo/*" >/dev/null; then
  cp -r demo/. "$data/"
fi

job="$data/job.brindlemarch"
[ -f "$job" ] || job="$root/demo/job.brindlemarch"

echo "demo: brindlemarch '-a-file=\"$job\" -wid=\"DEMO\"'"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/.config" \
  QT_QPA_PLATFORM=offscreen \
  build/app/program/brindlemarch "-a-file=\"$job\" -wid=\"DEMO\""
status=$?
set -e
echo "demo: exit status $status"
echo "demo: program log $data/plog.txt"
cat "$data/plog.txt"
