#!/usr/bin/env bash
# Builds the Debian package and checks it as a site would use it: the files it holds, lintian,
# then the package unpacked into a temporary root and, with the build tree renamed away, a first
# label job in a fresh home that prints at once, modules loaded only from that root, the setup
# window, --help and --version; then the same job from a `cmake --install --prefix` tree. Last,
# the site's tables: the demo installation exported and checked with bmtool, a package built
# with them, and from its unpacked root a fresh user printing on the site's printer, a user
# with tables of his own keeping them, and SiteTables=authoritative.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build_dir="${BM_BUILD_DIR:-build}"
build_abs="$(cd "$build_dir" 2>/dev/null && pwd || echo "$root/$build_dir")"

deb="$(bash scripts/package.sh | tail -n 1)"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
work="$(mktemp -d /tmp/bm-package-check.XXXXXX)"
window_pid=""
moved=""
site_build=""
cleanup() {
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; wait "$window_pid" 2>/dev/null || true; fi
  if [ -n "$moved" ]; then mv "$moved" "$build_abs"; fi
  # The build's own package holds no site's tables again.
  if [ -n "$site_build" ]; then cmake -S "$root" -B "$build_abs" -DBM_SITE_TABLES= >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }
say() { echo "package-check: $*"; }
away() { mv "$build_abs" "$build_abs.away"; moved="$build_abs.away"; }
back() { mv "$moved" "$build_abs"; moved=""; }

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
version="$(dpkg-deb --field "$deb" Version)"

# 1. The files and fields of the package.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/brindlemarch /usr/bin/bmtool /usr/bin/broffactivity
  /etc/brindlemarch/brindlemarch.conf /etc/brindlemarch/tables/ /etc/xdg/brindlemarch/registry
  /usr/share/applications/brindlemarch.desktop /usr/share/mime/packages/brindlemarch.xml
  /usr/share/icons/hicolor/scalable/apps/brindlemarch.svg
  /usr/share/man/man1/brindlemarch.1.gz /usr/share/man/man1/bmtool.1.gz /usr/share/man/man1/broffactivity.1.gz
  /usr/share/doc/brindlemarch/copyright /usr/share/doc/brindlemarch/changelog.gz
)
for m in gui setup cups http zip secret zint pdfjoin; do expected+=("/usr/lib/$multiarch/brindlemarch/brindlemarch-$m.so"); done
for t in users wkst printer paper replyq tovprop tovsetup vxpodma; do expected+=("/usr/share/brindlemarch/$t.t"); done
for f in "${expected[@]}"; do grep -qxF "$f" "$work/contents" || fail "the package lacks $f"; done
for field in Section Priority Maintainer Depends; do
  [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field field"
done
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "Depends does not come from dpkg-shlibdeps"
say "contents: ${#expected[@]} files as expected; Depends: $(dpkg-deb --field "$deb" Depends)"

# 2. lintian: no errors.
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian reports errors"; }
say "lintian: $(grep -c '^E:' "$work/lintian" || true) errors, $(grep -c '^W:' "$work/lintian" || true) warnings"

# 3. Unpacked into a temporary root; nothing in it names the source or build folder.
R="$work/root"
dpkg -x "$deb" "$R"
if grep -rlF "$root" "$R" >"$work/named" 2>/dev/null; then cat "$work/named"; fail "files name $root"; fi

# A zipped payload needs the zip module; the printer is a file of the data directory.
zip_b64="$(python3 -c 'import base64, io, zipfile
b = io.BytesIO()
with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z: z.writestr("note.txt", "saved from a zipped payload\n")
print(base64.b64encode(b.getvalue()).decode())')"
job="$work/first.brindlemarch"
printf '%s\r\n' '<?xml version="1.0" encoding="ISO-8859-1"?>' '<liveprint>' '<printjob>' \
  '<codeoutput name="first" user="anna" language="zpl" count="1">' \
  '<code name="first" formtype="T">^XA^FO40,40^FDFirst label^FS^XZ' '</code>' '</codeoutput>' \
  "<generic name=\"note.txt\" command=\"save\" compression=\"zip\" length=\"${#zip_b64}\">$zip_b64</generic>" \
  '</printjob>' '</liveprint>' >"$job"

home_env() {  # home, XDG_CONFIG_DIRS, XDG_DATA_DIRS
  echo env -u DISPLAY -u WAYLAND_DISPLAY -u BM_MSGBOX_ANSWERS HOME="$1" XDG_CONFIG_HOME="$1/.config" \
    XDG_DATA_HOME="$1/.local/share" XDG_RUNTIME_DIR="$1/run" XDG_CONFIG_DIRS="$2" XDG_DATA_DIRS="$3" \
    QT_QPA_PLATFORM=offscreen
}

# A fresh home: the administrator's tool sets up one printer, paper, workstation and default
# user (the first command creates the tables), then the first job prints on its first start.
first_label_job() {  # label, bin folder, tree root, XDG_CONFIG_DIRS, XDG_DATA_DIRS
  local label="$1" bin="$2" tree="$3" H="$work/home-$1"
  mkdir -p "$H/run" && chmod 700 "$H/run"
  local -a e
  read -r -a e <<<"$(home_env "$H" "$4" "$5")"
  (cd "$H" && "${e[@]}" "$bin/bmtool" table append printer.t NAME=ZEBRA TYPE=1 PRTYPE=4 PASSTHRU=1 \
    UNIT=DAT:labels.zpl FONT=STD FILEMODE=1) || fail "$label: bmtool cannot add the printer"
  (cd "$H" && "${e[@]}" "$bin/bmtool" table append paper.t NAME=TLA1 TYPE=T FONT=STD) || fail "$label: paper"
  (cd "$H" && "${e[@]}" "$bin/bmtool" table append wkst.t ID=W1 OT1=T PR1=ZEBRA PP1=TLA1) || fail "$label: wkst"
  (cd "$H" && "${e[@]}" "$bin/bmtool" table append users.t ID= WORKST=W1) || fail "$label: users"
  local status=0
  (cd "$H" && LD_DEBUG=files LD_DEBUG_OUTPUT="$H/ld" "${e[@]}" "$bin/brindlemarch" "-a-file=\"$job\" -wid=\"W1\"") \
    >"$H/out" 2>"$H/err" || status=$?
  local data="$H/Documents/Brindlemarch"
  [ "$status" -eq 0 ] || { cat "$H/err" "$data/plog.txt"; fail "$label: the job ended with $status"; }
  grep -qF '^FDFirst label^FS' "$data/labels.zpl" 2>/dev/null || { cat "$data/plog.txt"; fail "$label: nothing printed"; }
  grep -qF 'saved from a zipped payload' "$data/_save/note.txt" || fail "$label: the zipped payload was not saved"
  [ ! -e "$H/.config/brindlemarch/registry" ] || fail "$label: the first start registered instead of printing"
  ! grep -q "Thank you" "$data/plog.txt" || fail "$label: the first start thanked for a registration"
  # Modules come only through checked descriptors; nothing is opened from the build or source.
  cat "$H"/ld.* >"$H/ld-all"
  grep -q 'file=/proc/self/fd/' "$H/ld-all" || fail "$label: no module was loaded"
  ! grep -E 'file=[^ ]*brindlemarch-[a-z]+\.so' "$H/ld-all" || fail "$label: a module was opened by its path"
  ! grep -F "$root" "$H/ld-all" || fail "$label: a file of $root was opened"
  grep -F 'file=' "$H/ld-all" | grep -v 'file=/proc/self/fd/' | grep -vE 'file=lib[^ /]+ ' && \
    fail "$label: a library was named by a path" || true
  say "$label: the first label job printed on the first start; modules by descriptor only"
}

# 4. From the unpacked root, with the build tree renamed away.
away
first_label_job package "$R/usr/bin" "$R" "$R/etc/xdg" "$R/usr/share"

# The setup window: the modules mapped into the running program all lie in that root.
H="$work/home-window"
mkdir -p "$H/run" && chmod 700 "$H/run"
read -r -a e <<<"$(home_env "$H" "$R/etc/xdg" "$R/usr/share")"
(cd "$H" && exec "${e[@]}" BM_TEST_EVENTS=1 "$R/usr/bin/brindlemarch") >/dev/null 2>"$H/err" &
window_pid=$!
for _ in $(seq 1 100); do
  grep -q "window shown: Brindlemarch" "$H/err" 2>/dev/null && break
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "window shown: Brindlemarch" "$H/err" || { cat "$H/err"; fail "the setup window did not open"; }
mapped="$(grep -oE '/[^ ]*brindlemarch-[a-z]+\.so' "/proc/$window_pid/maps" | sort -u)"
kill "$window_pid"; wait "$window_pid" 2>/dev/null || true; window_pid=""
for m in gui setup; do echo "$mapped" | grep -qxF "$R/usr/lib/$multiarch/brindlemarch/brindlemarch-$m.so" ||
  fail "the setup window has no $m module from the root: $mapped"; done
echo "$mapped" | grep -vF "$R/" && fail "modules mapped from outside the root" || true
say "setup window: modules mapped from $R/usr/lib/$multiarch/brindlemarch only"

for p in brindlemarch bmtool broffactivity; do
  out="$("$R/usr/bin/$p" --help)" || fail "$p --help failed"
  echo "$out" | grep -qi "^usage: $p" || fail "$p --help printed no usage"
  [ "$("$R/usr/bin/$p" --version)" = "$p $version" ] || fail "$p --version"
done
say "--help and --version: the three programs"
back

# 5. cmake --install into a prefix, then the same job from its bin/ with the build away.
cmake --install "$build_abs" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
away
first_label_job prefix "$work/prefix/bin" "$work/prefix" "$work/prefix/etc/xdg" "$work/prefix/share"
back

# 6. The site's tables. An administrator's workstation with the demo installation, its label
# printer writing site.zpl; exported with the root's bmtool and checked; the check fails on a
# workstation that names a missing printer.
admin="$work/admin"
mkdir -p "$admin"
cp demo/*.t demo/*.tab.xml "$admin/"
sed -i 's|DAT:labels.zpl|DAT:site.zpl|' "$admin/printer.tab.xml"
cp -r "$admin" "$work/admin-broken"
away
bmtool_root() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home-admin" "$R/usr/bin/bmtool" "$@"; }
bmtool_root --dir "$admin" site export "$work/site" >"$work/export.out" 2>&1 ||
  { cat "$work/export.out"; fail "bmtool cannot export the demo installation"; }
bmtool_root site check "$work/site" >"$work/check.out" 2>&1 ||
  { cat "$work/check.out"; fail "the exported demo installation does not pass the check"; }
say "bmtool site: $(cat "$work/check.out")"
bmtool_root --dir "$work/admin-broken" table append wkst.t ID=DOCK OT1=T PR1=NOSUCH PP1=LABEL100 >/dev/null ||
  fail "bmtool cannot add the workstation DOCK"
bmtool_root --dir "$work/admin-broken" site export "$work/site-broken" >/dev/null 2>&1 || fail "export of the broken site"
status=0
bmtool_root site check "$work/site-broken" >"$work/check-broken.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/check-broken.out"; fail "the check of a missing printer ended with $status"; }
grep -qxF "bmtool: wkst.t: the workstation 'DOCK', medium 1, names the printer 'NOSUCH', which printer.t does not define" \
  "$work/check-broken.out" || { cat "$work/check-broken.out"; fail "the check does not name the missing printer"; }
say "bmtool site: a missing printer fails the check: $(head -n 1 "$work/check-broken.out")"

# A user with tables of his own, made before the site's came (from the root without them).
own="$work/home-own"
mkdir -p "$own/run" && chmod 700 "$own/run"
read -r -a e <<<"$(home_env "$own" "$R/etc/xdg" "$R/usr/share")"
(cd "$own" && "${e[@]}" "$R/usr/bin/bmtool" table append printer.t NAME=OWN TYPE=1 PRTYPE=4 PASSTHRU=1 \
  UNIT=DAT:own.zpl FONT=STD FILEMODE=1 && "${e[@]}" "$R/usr/bin/bmtool" table append paper.t NAME=TLA1 TYPE=T &&
  "${e[@]}" "$R/usr/bin/bmtool" table append wkst.t ID=W1 OT1=T PR1=OWN PP1=TLA1 &&
  "${e[@]}" "$R/usr/bin/bmtool" table append users.t ID= WORKST=W1) >/dev/null || fail "the user's own tables"
back

# The package of the site: built with its tables, which it holds as configuration files.
site_build=1
site_deb="$(bash scripts/package.sh -DBM_SITE_TABLES="$work/site" | tail -n 1)"
cp "$site_deb" "$work/site.deb"
dpkg-deb --contents "$work/site.deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/site-contents"
dpkg-deb --info "$work/site.deb" conffiles >"$work/site-conffiles"
for t in users wkst printer paper tovprop tovsetup vxpodma; do
  for f in "/etc/brindlemarch/tables/$t.t" "/etc/brindlemarch/tables/$t.tab.xml"; do
    grep -qxF "$f" "$work/site-contents" || fail "the site's package lacks $f"
    grep -qxF "$f" "$work/site-conffiles" || fail "$f is no configuration file of the site's package"
  done
done
! grep -q '^/etc/brindlemarch/tables/replyq' "$work/site-contents" || fail "the site's package holds a reply queue"
lintian --fail-on error "$work/site.deb" >"$work/site-lintian" 2>&1 || { cat "$work/site-lintian"; fail "lintian (site)"; }
cmake -S "$root" -B "$build_abs" -DBM_SITE_TABLES= >/dev/null && bash scripts/package.sh >/dev/null && site_build=""
say "the site's package: the tables as configuration files, lintian without errors"
S="$work/site-root"
dpkg -x "$work/site.deb" "$S"

site_job() {  # label, home, the file printed on, a file that must stay unprinted
  local label="$1" H="$2" want="$3" never="$4"
  mkdir -p "$H/run" && chmod 700 "$H/run"
  local -a e
  read -r -a e <<<"$(home_env "$H" "$S/etc/xdg" "$S/usr/share")"
  local status=0 data="$H/Documents/Brindlemarch"
  (cd "$H" && "${e[@]}" "$S/usr/bin/brindlemarch" "-a-file=\"$job\" -wid=\"DEMO\"") >"$H/out" 2>"$H/err" || status=$?
  [ "$status" -eq 0 ] || { cat "$H/err" "$data/plog.txt"; fail "$label: the job ended with $status"; }
  grep -qF '^FDFirst label^FS' "$data/$want" 2>/dev/null || { cat "$data/plog.txt"; fail "$label: nothing on $want"; }
  [ ! -e "$data/$never" ] || fail "$label: printed on $never"
  rm -f "$data/$want"
  say "$label: printed on $want"
}

# From the unpacked root of the site's package, with the build tree away.
away
fresh="$work/home-fresh"
site_job "site, a fresh user" "$fresh" site.zpl own.zpl
[ -e "$fresh/Documents/Brindlemarch/printer.t" ] || fail "the fresh user has no copy of the site's printer.t"
site_job "site, a user with tables of his own" "$own" own.zpl site.zpl
# Authoritative: the site's tables win over the user's own; a printer changed on the site
# (the administrator exports again, a configuration tool rolls the folder out) counts at the
# next job.
echo "SiteTables=authoritative" >>"$S/etc/brindlemarch/brindlemarch.conf"
site_job "authoritative, a user with tables of his own" "$own" site.zpl own.zpl
sed -i 's|DAT:site.zpl|DAT:changed.zpl|' "$admin/printer.tab.xml"
bmtool_root --dir "$admin" site export "$S/etc/brindlemarch/tables" >/dev/null 2>&1 || fail "the second export"
site_job "authoritative, the site's printer changed" "$own" changed.zpl own.zpl
site_job "authoritative, the fresh user" "$fresh" changed.zpl site.zpl
back
say "passed"
