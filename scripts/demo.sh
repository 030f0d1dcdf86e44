#!/usr/bin/env bash
# Builds Brindlemarch, installs the embedded default installation of demo/ into a fresh data
# directory (by default under a temporary HOME, so the user's own never comes into it), runs
# each sample job through the built program and shows where the output went.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/build.sh

build_dir="${BM_BUILD_DIR:-build}"
if [ -n "${BM_DEMO_HOME:-}" ]; then
  demo_home="$BM_DEMO_HOME"
  rm -rf "$demo_home"
  mkdir -p "$demo_home"
else
  demo_home="$(mktemp -d "${TMPDIR:-/tmp}/brindlemarch-demo.XXXXXX")"
fi
data="$demo_home/Documents/Brindlemarch"
mkdir -p "$data"
# The default installation: description files and their XML data files.
cp demo/*.t demo/*.tab.xml "$data/"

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

run_job() {  # job file, workstation id, what it shows
  local job="$root/demo/jobs/$1" wid="$2"
  echo
  echo "demo: $3"
  echo "demo: brindlemarch '-a-file=\"$job\" -wid=\"$wid\"'"
  set +e
  (cd "$demo_home" && "${demo_env[@]}" "$program" "-a-file=\"$job\" -wid=\"$wid\"" 2>>"$demo_home/jobs.err")
  local status=$?
  set -e
  echo "demo: exit status $status"
}

run_job label.brindlemarch DEMO "literal ZPL, two copies, to the label printer ZEBRA (a file)"
echo "demo: $data/labels.zpl now holds:"
cat "$data/labels.zpl"
cp "$data/labels.zpl" "$data/labels.zpl.before"

run_job articles.brindlemarch DEMO "a ZPL code template merged with a ten-record table"
echo "demo: the template added $(($(wc -l <"$data/labels.zpl") - $(wc -l <"$data/labels.zpl.before"))) lines to $data/labels.zpl; the first label:"
tail -n +"$(($(wc -l <"$data/labels.zpl.before") + 1))" "$data/labels.zpl" | head -n 5
rm -f "$data/labels.zpl.before"

run_job invoice.brindlemarch DEMO "a PDF saved for the user (no reply directory for DEMO)"
echo "demo: saved: $(ls "$data/_save/")  in $data/_save/"

run_job invoice.brindlemarch REPLYDEMO "the same PDF on workstation REPLYDEMO (reply directory \"replies\", pattern %f_%d%e)"
echo "demo: saved: $(ls "$data/replies/")  in $data/replies/"

run_job statement.brindlemarch DEMO "a PDF printed on the demo's \"Windows\" printer PDFPRINTER (a PDF file)"
echo "demo: printed: $(ls "$data"/*.pdf 2>/dev/null | tr '\n' ' ')"

run_job deliverynote.brindlemarch DEMO "a form (text, a condition, a frame, a bar code) drawn for three records on PDFPRINTER"
if command -v pdftotext >/dev/null; then
  echo "demo: $data/printed.pdf now holds $(pdfinfo "$data/printed.pdf" 2>/dev/null | sed -n 's/^Pages: *//p') pages; the first:"
  pdftotext -f 1 -l 1 -layout "$data/printed.pdf" - | sed '/^\s*$/d'
fi

run_job packinglist.brindlemarch DEMO "a generic document (a text file) saved for the user"
echo "demo: saved: $(ls "$data/_save/" | tr '\n' ' ') in $data/_save/"

echo
echo "demo: stored documents in $data/_tmp/: $(ls "$data/_tmp/" | tr '\n' ' ')"
echo "demo: program log $data/plog.txt"
cat "$data/plog.txt"
echo "demo: everything is in $demo_home"
