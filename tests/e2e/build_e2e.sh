#!/bin/bash
# End to end under X: inkforge-build turns the sample project of examples/ into an Inkfolio,
# which is then run with a fake browser registered through a temporary XDG config/data home.
# Checks the build's output and messages, that the browser is given the default page with
# every top-level file of the sample beside it, and that nothing is left behind, neither by
# the build (also when it is stopped by SIGTERM) nor by the Inkfolio.
#   build_e2e.sh INKFORGE_BUILD PADDED_VIEWER SOURCE_DIR
set -u
. "$(dirname "$0")/fake_browser.sh"
builder=$(realpath "$1") viewer=$(realpath "$2") src=$(realpath "$3")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$root/tmp" "$root/config" "$root/data/applications" "$root/bin" "$root/out"
cp -r "$src/examples" "$root/examples"
export TMPDIR=$root/tmp

# --- The build, from the folder the sample's relative paths start at.
cd "$root"
"$builder" -o "$root/out/sample" examples/sample.ifp 2> "$root/build.err"
status=$?
[ $status -eq 0 ] || fail "build: exit status $status: $(cat "$root/build.err")"
for stage in "copying the viewer program to $root/out/sample" "compressing the data files" \
             "100%" "compiling the Inkfolio" "wrote $root/out/sample"; do
  grep -qF "inkforge-build: $stage" "$root/build.err" || fail "build: no line \"$stage\""
done
out=$root/out/sample
[ -x "$out" ] || fail "build: the Inkfolio is not executable"
vsize=$(stat -c %s "$viewer")
cmp -s -n "$vsize" "$viewer" "$out" || fail "build: the Inkfolio does not start with the viewer"
tail -c +$((vsize + 1)) "$out" > "$root/archive.zip"
[ $(( $(stat -c %s "$out") )) -eq $(( vsize + $(stat -c %s "$root/archive.zip") )) ] || fail "build: length"
unzip -qq -t -P MQRV5T "$root/archive.zip" >/dev/null 2>&1 || fail "build: the archive does not test clean"
entries=$(unzip -Z1 "$root/archive.zip" | sort | tr '\n' ' ')
[ "$entries" = "INKFORGE.IFX about.html index.htm inkwell.svg recipes.htm style.css " ] ||
  fail "build: entries: $entries"
# inkzip reads the Inkfolio as an archive with a program in front.
inkzip=$(dirname "$builder")/../tools/inkzip
listed=$("$inkzip" list "$out" | awk '{print $NF}' | sort | tr '\n' ' ')
[ "$listed" = "INKFORGE.IFX about.html index.htm inkwell.svg recipes.htm style.css " ] ||
  fail "inkzip list of the Inkfolio: $listed"
"$inkzip" test -P MQRV5T "$out" >/dev/null || fail "inkzip test of the Inkfolio"
left=$(find "$root/examples" "$root/out" "$root/tmp" \( -name 'INKFORGE.IFX' -o -name 'KTEMP.ZIP' \
        -o -name '.inkforge-kept*' -o -name '~fs*' \) | tr '\n' ' ')
[ -z "$left" ] || fail "build: left behind: $left"

# --- The Inkfolio with a fake browser that records what it was given and what it saw.
fake_browser "$root" 1
XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
  XDG_DATA_DIRS=$root/none "$out" & pid=$!
# The finished message comes when the browser has ended; it is answered with Return until the
# Inkfolio ends.
for _ in $(seq 300); do [ -s "$root/seen" ] && break; sleep 0.1; done
[ -s "$root/seen" ] || fail "run: the browser was not started"
sleep 1.2
for _ in $(seq 60); do
  kill -0 $pid 2>/dev/null || break
  for w in $(xdotool search --name '^Inkforge Sample Pages$' 2>/dev/null); do
    xdotool windowactivate --sync "$w" >/dev/null 2>&1; xdotool key --window "$w" Return >/dev/null 2>&1
  done
  sleep 0.5
done
if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "run: the Inkfolio did not end"; fi
wait $pid || fail "run: exit status $?"
grep -qE "^file://$root/tmp/ifx[0-9A-F]{1,4}/index\.htm\$" "$root/args" 2>/dev/null ||
  fail "run: address: $(cat "$root/args" 2>/dev/null)"
seen=$(sort "$root/seen" 2>/dev/null | tr '\n' ' ')
[ "$seen" = "about.html index.htm inkwell.svg recipes.htm style.css " ] || fail "run: pages seen: $seen"
[ -z "$(ls -A "$root/tmp")" ] || fail "run: left behind: $(ls -A "$root/tmp")"

# --- Stopped by SIGTERM while packing a large folder: no temporary file, no output.
mkdir -p "$root/big"
cp "$root/examples/site/index.htm" "$root/big/"
head -c 30000000 /dev/urandom > "$root/big/data.bin"
sed -e 's|examples/site|big|' -e 's|build/sample-inkfolio|out/big|' examples/sample.ifp > big.ifp
"$builder" big.ifp 2> "$root/big.err" & pid=$!
for _ in $(seq 200); do grep -q 'compressing' "$root/big.err" && break; sleep 0.05; done
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || fail "sigterm: exit status $status (want 143): $(cat "$root/big.err")"
left=$(find "$root/big" "$root/out" "$root/tmp" \( -name 'INKFORGE.IFX' -o -name 'KTEMP.ZIP' \
        -o -name '.inkforge-kept*' -o -name '~fs*' \) | tr '\n' ' ')
[ -z "$left" ] || fail "sigterm: left behind: $left"
[ ! -e "$root/out/big" ] || fail "sigterm: an incomplete Inkfolio stayed"
grep -q 'interrupted by SIGTERM' "$root/big.err" || fail "sigterm: message: $(cat "$root/big.err")"

[ $failures -eq 0 ] && echo "build end-to-end: all runs passed"
exit $((failures > 0))
