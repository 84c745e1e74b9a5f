#!/bin/bash
# End to end under X: the inkforge program driven with xdotool like a user. Run 1 types every
# answer into the wizard window, builds, and clicks Launch: the Inkfolio asks its question and
# password and opens the chosen page in a fake browser. Run 2 starts `inkforge sample.ifp` and
# goes through every page with the keyboard alone (Alt+N, Alt+R for Create), then Exit.
#   wizard_e2e.sh INKFORGE PADDED_VIEWER SOURCE_DIR [SHOTS_DIR]
# With SHOTS_DIR, run 1 also saves a picture of the window on each page (page-N.png); its
# folder then holds a large file, so that the progress page stays long enough to be seen.
set -u
. "$(dirname "$0")/fake_browser.sh"
inkforge=$(realpath "$1") viewer=$(realpath "$2") src=$(realpath "$3") shots=${4:+$(realpath -m "$4")}
root=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$root/tmp" "$root/config" "$root/data/applications" "$root/bin" "$root/out"
cp -r "$src/examples/site" "$root/site"
[ -n "$shots" ] && mkdir -p "$shots" && head -c 80000000 /dev/urandom > "$root/site/movie.bin"
fake_browser "$root" 4
export XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
       XDG_DATA_DIRS=$root/none TMPDIR=$root/tmp
cd "$root"

wid=''
# Waits for the wizard window and puts the pointer on it (without a window manager the
# keyboard follows the pointer).
find_wizard() {
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Inkforge Wizard 1\.0$' 2>/dev/null | head -1)
  [ -n "$wid" ] || { fail "$1: no wizard window"; return 1; }
  xdotool mousemove --sync --window "$wid" 5 5
  sleep 0.3
}
key() { xdotool key --delay 60 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 15 "$1"; }
# A click at a place of the window given in its design coordinates (96 pixels per inch; the
# controls keep their design places at any resolution).
click() { xdotool mousemove --sync --window "$wid" "$1" "$2" click 1; sleep 0.3; }
shot() { [ -n "$shots" ] && import -window "$wid" "$shots/page-$1.png"; }
# Waits at most $2 seconds for process $1 to end; its exit status, or 99 when it was killed.
wait_end() {
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null; return 99
}
# Waits for a window named $1 (a regular expression) and sends it the keys that follow.
answer() {
  local name=$1 w; shift
  w=$(timeout 15 xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | tail -1) || true
  [ -n "$w" ] || { fail "no window named $name"; return 1; }
  sleep 0.5
  xdotool mousemove --sync --window "$w" 20 20
  for k in "$@"; do
    case $k in type:*) xdotool type --delay 20 "${k#type:}" ;; *) xdotool key "$k" ;; esac
  done
}
# The archive behind the viewer in an Inkfolio tests clean with the build's password.
check_inkfolio() {
  local out=$1 run=$2 vsize
  [ -x "$out" ] || { fail "$run: no Inkfolio at $out"; return; }
  vsize=$(stat -c %s "$viewer")
  cmp -s -n "$vsize" "$viewer" "$out" || fail "$run: the Inkfolio does not start with the viewer"
  tail -c +$((vsize + 1)) "$out" > "$root/archive.zip"
  unzip -qq -t -P MQRV5T "$root/archive.zip" >/dev/null 2>&1 || fail "$run: the archive does not test clean"
  unzip -Z1 "$root/archive.zip" | grep -qx index.htm || fail "$run: index.htm not packed"
  left=$(find "$root" \( -name INKFORGE.IFX -o -name KTEMP.ZIP \) | tr '\n' ' ')
  [ -z "$left" ] || fail "$run: left behind: $left"
}

# --- Run 1: every answer typed, then Launch.
"$inkforge" & pid=$!; pids+=($pid)
if find_wizard typed; then
  shot 0
  key Return                         # page 0: a new project
  shot 1
  click 290 98; type_text "Inkforge Sample Pages"; key Return
  click 160 139; type_text "Open the sample?"   # "Prompt user with :", then its text
  shot 2
  key Return
  shot 3
  key Return
  click 260 114; type_text "$root/site/"        # the folder, typed with a trailing "/"
  shot 4
  key Return
  click 200 86                                  # the first page of the list: about.html
  shot 5
  key Return
  click 160 139; type_text "s3cret"             # "Ask user for this password :"
  shot 6
  key Return
  shot 7
  key Return
  click 230 98; type_text "$root/out/typed"
  shot 8
  key Return
  shot 9
  key alt+r                                     # Create
  sleep 0.7; shot 10
  for _ in $(seq 600); do [ -s "$root/out/typed" ] && [ ! -e "$root/out/KTEMP.ZIP" ] && break; sleep 0.1; done
  sleep 1.5; shot 11
  check_inkfolio "$root/out/typed" typed
  click 173 118                                 # Launch
  wait_end $pid 10 || fail "typed: inkforge did not end after Launch ($?)"
  answer '^Inkforge Sample Pages$' alt+o        # the confirmation question
  answer '^Password protection$' type:s3cret Return
  for _ in $(seq 150); do [ -s "$root/args" ] && break; sleep 0.1; done
  grep -qE "^file://$root/tmp/ifx[0-9A-F]{1,4}/about\.html\$" "$root/args" 2>/dev/null ||
    fail "typed: browser address: $(cat "$root/args" 2>/dev/null)"
  for _ in $(seq 150); do [ -z "$(ls -A "$root/tmp")" ] && break; sleep 0.1; done
  [ -z "$(ls -A "$root/tmp")" ] || fail "typed: the Inkfolio left $(ls -A "$root/tmp")"
fi

# --- Run 2: a project file on the command line, the keyboard alone.
rm -f "$root/site/movie.bin"
printf 'Inkforge Wizard project\r\nKeyboard\r\n#\r\n#\r\n%s\r\nindex.htm\r\n#\r\n#\r\n%s\r\n' \
  "$root/site" "$root/out/keys" > "$root/sample.ifp"
"$inkforge" "$root/sample.ifp" & pid=$!; pids+=($pid)
if find_wizard keys; then
  for _ in $(seq 9); do key alt+n; done        # page 0 loads the project; on to page 9
  key alt+r
  for _ in $(seq 300); do [ -s "$root/out/keys" ] && [ ! -e "$root/out/KTEMP.ZIP" ] && break; sleep 0.1; done
  sleep 1
  check_inkfolio "$root/out/keys" keys
  click 396 292                                 # "Exit" (no accelerator), then "&Oui"
  answer '^Inkforge Wizard$' alt+o
  wait_end $pid 10 || fail "keys: inkforge did not end after Exit ($?)"
fi

[ $failures -eq 0 ] && echo "wizard end-to-end: all runs passed"
exit $((failures > 0))
