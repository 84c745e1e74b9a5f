# Helpers of the end-to-end scripts that run Inkfolios under X: failures are counted, windows
# are found by name, read back and answered with xdotool.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Waits for the process $1 (a child of the script) to end, at most $2 seconds; its exit status
# is returned. A process that does not end is killed and the run fails.
wait_end() {
  for _ in $(seq $(( $2 * 10 ))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null; fail "the Inkfolio did not end"; return 99
}

# Whether the text of window $1, as OCR reads it from a screenshot, holds $2.
window_shows() {
  local shot read
  shot=$(mktemp --suffix=.png)
  import -window "$1" "$shot" 2>/dev/null &&
    convert "$shot" -resize 400% -colorspace Gray "$shot" 2>/dev/null &&
    read=$(tesseract "$shot" stdout 2>/dev/null | tr -s ' \n' '  ')
  rm -f "$shot"
  case ${read:-} in *"$2"*) return 0 ;; esac
  echo "window $1 reads: ${read:-nothing}" >&2
  return 1
}

# Prints the newest visible window named $1 (a regular expression) that is none of the ids in
# $2, waiting for one at most 15 s.
find_window() {
  local w
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null | tac); do
      case " $2 " in *" $w "*) ;; *) echo "$w"; return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# answer [--not IDS] NAME KEYS...: waits for a window named NAME (a regular expression; with
# --not, none of the window ids IDS) and sends it the keys that follow: a key name,
# "type:TEXT", or "text:TEXT" to check first that the window shows TEXT. Fails the run when no
# such window comes within 15 s.
answer() {
  local not='' name wid
  if [ "$1" = --not ]; then not=$2; shift 2; fi
  name=$1; shift
  wid=$(find_window "$name" "$not") || { fail "no window named $name"; return 1; }
  # Without a window manager the keyboard follows the pointer: put it on the window, then
  # send real (XTEST) key events.
  sleep 0.5
  xdotool mousemove --sync --window "$wid" 20 20 2>/dev/null
  for k in "$@"; do
    case $k in
      type:*) xdotool type --delay 20 "${k#type:}" ;;
      text:*) window_shows "$wid" "${k#text:}" || fail "window $name does not show \"${k#text:}\"" ;;
      *) xdotool key "$k" ;;
    esac
  done
  return 0
}
