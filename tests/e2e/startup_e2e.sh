#!/bin/bash
# The whole wizard under X as a person uses it, from the splash to Launch: `inkforge` started on
# the sample project, the splash, then the wizard window about 3 seconds later, the about box,
# the directory chooser from page 4, Next through the pages, Create, and Launch, which starts
# the Inkfolio (with a fake browser) and ends the wizard. Checks the windows' order, the
# Inkfolio, and that nothing is left in the temporary folder afterwards. With SHOTS=DIR set,
# saves a screenshot of each window there (the README's pictures).
#   startup_e2e.sh INKFORGE SOURCE_DIR
set -u
. "$(dirname "$0")/fake_browser.sh"
wizard=$(realpath "$1") src=$(realpath "$2")
root=$(mktemp -d)
trap 'kill -KILL $pid 2>/dev/null; rm -rf "$root"' EXIT
pid=
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
shots=${SHOTS:-}

mkdir -p "$root/tmp" "$root/config" "$root/data/applications" "$root/bin" "$root/work/build"
cp -r "$src/examples" "$root/work/examples"
export TMPDIR=$root/tmp

# The Inkfolio's browser.
fake_browser "$root" 1
export XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
  XDG_DATA_DIRS=$root/none

# Waits (at most $2 tenths of a second) for a window whose name matches $1; prints its id.
window() {
  for _ in $(seq "${2:-100}"); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
shot() { [ -n "$shots" ] && import -window "$2" "$shots/$1.png" 2>/dev/null; }
# Keys to window $1: without a window manager the keyboard follows the pointer.
keys() {
  xdotool mousemove --sync --window "$1" 5 5 >/dev/null 2>&1
  sleep 0.2
  xdotool key --delay 80 "${@:2}"
  sleep 0.4
}
# A click at design coordinates of window $1 (the controls keep their design places).
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; sleep 0.3; }
now() { date +%s%3N; }  # milliseconds

cd "$root/work"
start=$(now)
"$wizard" examples/sample.ifp & pid=$!

# --- The splash first, then the wizard window about 3.1 seconds after the start.
sleep 1
splash=$(xdotool search --onlyvisible --class inkforge 2>/dev/null | head -1)
[ -n "$splash" ] || fail "no splash window"
[ -n "$splash" ] && shot splash "$splash"
sleep 1.9
start_window=$(xdotool search --onlyvisible --class inkforge 2>/dev/null | head -1)
[ -n "$start_window" ] && [ "$(xdotool getwindowgeometry "$start_window" | grep -c '331x61')" = 1 ] &&
  shot start "$start_window"
wiz=$(window '^Inkforge Wizard 1\.0$' 150) || { fail "no wizard window"; exit 1; }
shown=$(( $(now) - start ))
[ $shown -ge 3000 ] && [ $shown -lt 9000 ] || fail "wizard window after $shown ms, not about 3100"
sleep 0.3
shot wizard "$wiz"

# --- The about box, closed with OK.
keys "$wiz" alt+a
about=$(window '^About Inkforge Wizard$' 50) || fail "no about box"
if [ -n "${about:-}" ]; then
  sleep 0.3
  shot about "$about"
  keys "$about" alt+o
  sleep 0.3
  xdotool search --onlyvisible --name '^About Inkforge Wizard$' >/dev/null 2>&1 && fail "the about box stays"
fi

# --- Next loads the project; pages 1 to 3; on page 4 the chooser, cancelled.
keys "$wiz" alt+n alt+n alt+n alt+n
click "$wiz" 421 114
chooser=$(window '^Select a directory$' 50) || fail "no directory chooser"
if [ -n "${chooser:-}" ]; then
  sleep 0.8
  shot chooser "$chooser"
  keys "$chooser" alt+c
  sleep 0.3
fi
# Pages 4 to 8, the summary, then Create.
keys "$wiz" alt+n alt+n alt+n alt+n alt+n
shot summary "$wiz"
keys "$wiz" alt+r
out=$root/work/build/sample-inkfolio
for _ in $(seq 300); do [ -s "$out" ] && ! ls "$root/work/build"/KTEMP.ZIP >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
[ -x "$out" ] || fail "no Inkfolio built"
shot done "$wiz"

# --- Launch: the Inkfolio starts and the wizard ends.
click "$wiz" 173 118
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then fail "the wizard did not end after Launch"; kill -KILL $pid; fi
wait $pid; status=$?
[ $status -eq 0 ] || fail "inkforge: exit status $status"
for _ in $(seq 100); do [ -s "$root/args" ] && break; sleep 0.1; done
grep -qE "^file://$root/tmp/ifx[0-9A-F]{1,4}/index\.htm\$" "$root/args" 2>/dev/null ||
  fail "the Inkfolio did not open its default page: $(cat "$root/args" 2>/dev/null)"
# The Inkfolio's finished message, answered until it ends.
for _ in $(seq 60); do
  pgrep -f "$out" >/dev/null || break
  for w in $(xdotool search --onlyvisible --name '^Inkforge Sample Pages$' 2>/dev/null); do
    keys "$w" Return
  done
  sleep 0.5
done
pkill -KILL -f "$out" 2>/dev/null && fail "the Inkfolio did not end"
left=$(ls -A "$root/tmp")
[ -z "$left" ] || fail "left in the temporary folder: $left"

[ $failures -eq 0 ] && echo "wizard end to end: ok"
exit $((failures > 0))
