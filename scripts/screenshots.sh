#!/usr/bin/env bash
# Screenshots of every setup dialog, in Swedish and in English, under Xvfb: the built program
# runs in a fresh HOME with the demo installation (plus a printer on a queue and one on a
# serial port), a private print server on loopback with one ready and one stopped queue, and
# the setup window's line driver opens each dialog in turn.
#   bash scripts/screenshots.sh [folder]     (default: a new folder under /tmp)
# The folder gets sv/ and en/, one PNG per dialog; its name is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build_dir="${BM_BUILD_DIR:-build}"
program="$root/$build_dir/app/program/brindlemarch"
[ -x "$program" ] || bash scripts/build.sh

out="${1:-$(mktemp -d "${TMPDIR:-/tmp}/brindlemarch-shots.XXXXXX")}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/brindlemarch-shots-work.XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The display.
display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "screenshots: no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# A private print server with a ready and a stopped queue, when CUPS is installed.
cups_env=()
if command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ]; then
  c="$work/cups"
  mkdir -p "$c"/{spool,cache,state,log,tmp,out}
  chmod 755 "$work" "$c" "$c/out"
  port="$(free_port)"
  printf 'Listen 127.0.0.1:%s\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n' "$port" >"$c/cupsd.conf"
  {
    echo "ServerRoot $c"; echo "StateDir $c/state"; echo "CacheDir $c/cache"; echo "RequestRoot $c/spool"
    echo "TempDir $c/tmp"; echo "ErrorLog $c/log/error_log"; echo "AccessLog $c/log/access_log"
    echo "PageLog $c/log/page_log"; echo "FileDevice Yes"; echo "ServerBin /usr/lib/cups"; echo "DataDir /usr/share/cups"
    if [ "$(id -u)" -eq 0 ]; then echo "User lp"; echo "Group lp"; echo "SystemGroup root"; fi
  } >"$c/cups-files.conf"
  cupsd_bin="$(command -v cupsd || echo /usr/sbin/cupsd)"
  "$cupsd_bin" -f -c "$c/cupsd.conf" -s "$c/cups-files.conf" >"$c/log/stdout" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    python3 -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('127.0.0.1',$port)))" && break
    sleep 0.1
  done
  export CUPS_SERVER="127.0.0.1:$port"
  lpadmin -p Office -E -v "file:///dev/null" -D "Kontorets laserskrivare" -m raw 2>/dev/null ||
    lpadmin -p Office -E -v "file:///dev/null" -D "Kontorets laserskrivare"
  lpadmin -p Labels -E -v "file:///dev/null" -D "Etikettskrivare i lagret" 2>/dev/null || true
  lpadmin -d Office
  cupsdisable -r "Papper slut" Labels
  cups_env=(CUPS_SERVER="$CUPS_SERVER")
fi

# The commands of a run as the window takes them; "other DESC N FIELD=VALUE" is another
# window's save (bmtool), made once the shot before it is on disk.
feed() {  # language folder, HOME
  local last="" desc n assign
  while IFS= read -r line; do
    case "$line" in
      "other "*)
        for _ in $(seq 1 100); do [ -e "$out/$1/$last.png" ] && break; sleep 0.1; done
        read -r desc n assign <<<"${line#other }"
        HOME="$2" XDG_CONFIG_HOME="$2/.config" "$root/$build_dir/app/program/bmtool" table set "$desc" "$n" "$assign" ||
          echo "screenshots: the other window's save failed" >&2
        ;;
      *)
        printf '%s\n' "$line"
        [[ "$line" == "shot "* ]] && last="${line#shot }"
        ;;
    esac
  done <"$work/commands-$1"
  return 0
}

shoot() {  # language folder, LANG value
  local lang_dir="$out/$1" lang="$2" home="$work/home-$1"
  mkdir -p "$lang_dir" "$home/Documents/Brindlemarch" "$home/run"
  chmod 700 "$home/run"
  local data="$home/Documents/Brindlemarch"
  cp demo/*.t demo/*.tab.xml "$data/"
  # Two more printers: one on the server's queue, one on a serial port.
  python3 - "$data/printer.tab.xml" <<'EOF'
import sys
p = sys.argv[1]
s = open(p, encoding="latin-1").read()
extra = """<record>
<NAME>LASER</NAME>
<TEXT>Office laser (queue)</TEXT>
<TYPE>0</TYPE>
<PRTYPE>1</PRTYPE>
<PASSTHRU>0</PASSTHRU>
<DEVICE>Office</DEVICE>
</record>
<record>
<NAME>LABELQ</NAME>
<TEXT>Label printer on a stopped queue</TEXT>
<TYPE>1</TYPE>
<PRTYPE>1</PRTYPE>
<PASSTHRU>1</PASSTHRU>
<DEVICE>Labels</DEVICE>
</record>
<record>
<NAME>SERIAL</NAME>
<TEXT>Label printer on a serial port</TEXT>
<TYPE>2</TYPE>
<PRTYPE>7</PRTYPE>
<PASSTHRU>1</PASSTHRU>
<DRIVER>9600,n,8,1/xon</DRIVER>
<UNIT>COM1</UNIT>
</record>
"""
s = s.replace('recordcount="3"', 'recordcount="6"').replace("</tabledata>", extra + "</tabledata>")
open(p, "w", encoding="latin-1").write(s)
EOF
  # The first start on a machine registers the file type and says so in a box; that start
  # runs without a display, where the box only goes to the log, and its window is closed.
  echo "click 2" | env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    BM_TEST_DRIVER=stdin timeout 30 "$program" >/dev/null 2>&1 || true
  rm -f "$data/plog.txt"
  # The commands: each dialog is opened, photographed and left with Escape (Avbryt).
  local commands=(
    "shot main" "click 10088" "shot log-none" "key Return"
    "click 10000" "shot users-list" "click 10003" "shot user-new" "key Escape"
    "select 10005 1" "click 10002" "shot user-modify" "click 10111" "shot user-enlarged" "key Escape"
    "click 10117" "shot user-standard" "key Escape"
    "select 10005 0" "click 10004" "shot user-delete-question" "key Escape" "key Escape"
    "click 10001" "shot workstations-list" "select 10006 0" "click 10002" "shot workstation-modify" "key Escape"
    "click 10003" "shot workstation-new" "click 1" "shot workstation-empty-id" "key Return" "key Escape" "key Escape"
    "click 10030" "shot printers-list" "select 10035 0" "click 10002" "shot printer-file" "key Escape"
    "select 10035 3" "click 10002" "shot printer-queue" "select 10201 2" "shot printer-network" "key Escape"
    "select 10035 5" "click 10002" "shot printer-serial" "key Escape"
    "select 10035 4" "click 10002" "click 10210" "shot printer-test-print" "key Return" "key Escape"
    "select 10035 0" "click 10004" "shot printer-delete-question" "key Escape" "key Escape"
    "click 10007" "shot papers-list" "select 10009 0" "click 10002" "shot paper-modify" "key Escape"
    "click 10003" "shot paper-new" "key Escape"
    # Another window (bmtool) changes the paper while this one edits it, then once more
    # before it is deleted: the questions, and the list with the other's version after No.
    "select 10009 2" "click 10002" "clear 10014" "type 10014 A4 form, this window" "shot paper-edited"
    "other paper.t 3 TEXT=A4 form, other window" "click 1" "shot paper-changed-question" "key Escape"
    "shot paper-list-after-no" "other paper.t 3 TEXT=A4 form, changed again" "click 10004"
    "shot paper-delete-changed-question" "key Escape" "key Escape"
    "click 2"
  )
  printf '%s\n' "${commands[@]}" >"$work/commands-$1"
  set +e
  feed "$1" "$home" | env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u LC_MESSAGES DISPLAY="$display" LANG="$lang" LC_ALL="$lang" \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    BM_TEST_DRIVER=stdin BM_TEST_EVENTS=1 BM_SCREENSHOT_DIR="$lang_dir" PATH="$work/bin:$PATH" "${cups_env[@]}" \
    timeout 120 "$program" >"$work/out-$1" 2>&1
  local status=$?
  set -e
  cp "$work/out-$1" "$out/$1.log"
  [ $status -eq 0 ] || { echo "screenshots: the $1 run ended with $status" >&2; cat "$work/out-$1" >&2; }
}

# The log viewer's programs are stand-ins: nothing should open a window on the display.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"

shoot sv sv_SE.UTF-8
shoot en en_US.UTF-8
echo "screenshots: $out"
ls "$out"/sv "$out"/en | head -100
