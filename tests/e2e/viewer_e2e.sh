#!/bin/bash
# End-to-end runs of a real Inkfolio under X: a fake browser registered through a temporary XDG
# config/data home records its arguments and what it can read at the address it was given (a
# file, or a page served over the loopback interface). Checks the address, that every page is
# there while the browser runs, and that nothing of the extraction remains.
#   viewer_e2e.sh PADDED_VIEWER MAKE_INKFOLIO
set -u
viewer=$1 make=$2
root=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$root/pages" "$root/tmp" "$root/config" "$root/data/applications" "$root/bin" "$root/opener"
printf '<html><body><img src="pic.png">Hello</body></html>\n' > "$root/pages/index.htm"
printf 'body { color: red }\n' > "$root/pages/style.css"
head -c 20000 /dev/urandom > "$root/pages/pic.png"
mkdir "$root/pages/sub" && echo skipped > "$root/pages/sub/inner.htm"   # not packed

# The fake browser. BROWSER_MODE wait (runs BROWSER_SECONDS, default 4: longer than a hand-over
# to a running browser takes) or quick (ends at once). It records its arguments (args, written
# last), the folder of a file address (seen), the bytes at the address (page) and, when IMAGE
# names one, the bytes of that file beside the page (image). For an http address it also tries
# the server as a hostile page would (probes: no token, another Host, "..") and notes its
# origin, and its process id (pid).
cat > "$root/bin/fake-browser" <<SCRIPT
#!/bin/sh
rec='$root'
printf '%s\n' "\$@" > "\$rec/args.tmp"
last=''; for a in "\$@"; do last="\$a"; done
unquote() { python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "\$1"; }
quote() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "\$1"; }
case "\$last" in
  file://*)
    path=\$(unquote "\${last#file://}")
    ls -A "\$(dirname "\$path")" > "\$rec/seen"
    cat "\$path" > "\$rec/page" 2>/dev/null
    [ -z "\${IMAGE:-}" ] || cat "\$(dirname "\$path")/\$IMAGE" > "\$rec/image" 2>/dev/null ;;
  http://*)
    base=\${last%/*}; origin=\${base%/*}; name=\${last##*/}
    curl -s -o "\$rec/page" "\$last"
    [ -z "\${IMAGE:-}" ] || curl -s -o "\$rec/image" "\$base/\$(quote "\$IMAGE")"
    { curl -s -o /dev/null -w '%{http_code}\n' "\$origin/\$name"
      curl -s -o /dev/null -w '%{http_code}\n' -H 'Host: evil.example' "\$last"
      curl -s -o /dev/null -w '%{http_code}\n' --path-as-is "\$base/../\$name"
    } > "\$rec/probes"
    echo "\$origin" > "\$rec/origin" ;;
esac
echo \$\$ > "\$rec/pid"
mv "\$rec/args.tmp" "\$rec/args"
[ "\${BROWSER_MODE:-wait}" = quick ] || exec sleep "\${BROWSER_SECONDS:-4}"
SCRIPT
chmod +x "$root/bin/fake-browser"
# The same browser as the desktop's opener (xdg-open), found through PATH.
ln -s "$root/bin/fake-browser" "$root/opener/xdg-open"
entry() {  # $1: desktop file, $2: Exec, $3: more lines
  printf '[Desktop Entry]\nType=Application\nName=Fake\nExec=%s\n%s' "$2" "${3:-}" > "$root/data/applications/$1"
}
entry fake-browser.desktop "$root/bin/fake-browser --new-window %u"
entry flatpak-browser.desktop "$root/bin/fake-browser %u" "X-Flatpak=org.example.Browser
"
entry stale-browser.desktop "/nonexistent/browser --new-window %u"
register() { printf '[Default Applications]\ntext/html=%s;\n' "$1" > "$root/config/mimeapps.list"; }
register fake-browser.desktop
export XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
       XDG_DATA_DIRS=$root/none TMPDIR=$root/tmp

reset_run() { rm -f "$root/args" "$root/seen" "$root/page" "$root/image" "$root/probes" "$root/origin" "$root/pid"; }
# Waits for the viewer (pid $1) to end, at most $2 seconds.
wait_end() {
  for _ in $(seq $(( $2 * 10 ))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null; fail "viewer did not end"; return 99
}
wait_browser() { for _ in $(seq 150); do [ -s "$root/args" ] && return 0; sleep 0.1; done; fail "$1: no browser"; return 1; }
check_pages() {  # $1: name of the run
  grep -qE "^file://$root/tmp/ifx[0-9A-F]{1,4}/index\.htm\$" "$root/args" || fail "$1: address: $(cat "$root/args" 2>/dev/null)"
  [ "$(head -1 "$root/args")" = "--new-window" ] || fail "$1: arguments"
  [ "$(sort "$root/seen" | tr '\n' ' ')" = "index.htm pic.png style.css " ] || fail "$1: pages seen: $(cat "$root/seen")"
  cmp -s "$root/page" "$root/pages/index.htm" || fail "$1: the page at the address"
}
# Waits for a window named $1 (a regular expression) and sends it the keys that follow (a key
# name, or "type:TEXT"). Fails the run when no such window comes within 15 s.
answer() {
  local name=$1 wid; shift
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | tail -1) || true
  [ -n "$wid" ] || { fail "no window named $name"; return 1; }
  # Without a window manager the keyboard follows the pointer: put it on the window, then
  # send real (XTEST) key events.
  sleep 0.5
  xdotool mousemove --sync --window "$wid" 20 20 2>/dev/null
  for k in "$@"; do
    case $k in type:*) xdotool type --delay 20 "${k#type:}" ;; *) xdotool key "$k" ;; esac
  done
  return 0
}
check_clean() { [ -z "$(ls -A "$root/tmp")" ] || fail "$1: left behind: $(ls -A "$root/tmp")"; }
# Runs an Inkfolio (the command after the first three arguments), waits for it, and checks the
# address the browser got ($2, an extended regular expression), the page found there (equal to
# the file $3), and that nothing is left. $1 names the run.
run_check() {
  local name=$1 address=$2 expected=$3 p
  shift 3
  reset_run
  "$@" & p=$!
  wait_end $p 30 || fail "$name: exit status $?"
  grep -qE "$address" "$root/args" 2>/dev/null || fail "$name: address: $(cat "$root/args" 2>/dev/null)"
  cmp -s "$root/page" "$expected" || fail "$name: the page at the address"
  check_clean "$name"
}

# 1. No prompt, no password: straight to the browser, which runs for 4 s. Meanwhile the
#    viewer's window is gone from the screen.
"$make" "$viewer" "$root/pages" "$root/plain" "Plain Pages" - index.htm "Loading" - -
reset_run
"$root/plain" & pid=$!
wait_browser plain
[ -z "$(xdotool search --onlyvisible --name '^Plain Pages$' 2>/dev/null)" ] || fail "plain: window shown while the browser runs"
wait_end $pid 30 || fail "plain: exit status $?"
check_pages plain
check_clean plain

# 2. Confirmation (with an "@" in it) and password answered with xdotool.
"$make" "$viewer" "$root/pages" "$root/guarded" "Guarded Pages" "Write to info@example.com before reading?" \
  index.htm "Wait" "s3cret" -
reset_run
"$root/guarded" & pid=$!
answer '^Guarded Pages$' alt+o
answer '^Password protection$' type:s3cret Return
wait_end $pid 30 || fail "guarded: exit status $?"
check_pages guarded
check_clean guarded

# 3. A browser that hands the page on and ends at once: the pages stay until the small
#    window is closed.
reset_run
BROWSER_MODE=quick "$root/plain" & pid=$!
timeout 15 xdotool search --sync --name '^Plain Pages$' >/dev/null 2>&1
[ -n "$(ls -A "$root/tmp"/ifx* 2>/dev/null)" ] || fail "quick: pages gone while the window is open"
answer '^Plain Pages$' Return
wait_end $pid 30 || fail "quick: exit status $?"
check_pages quick
check_clean quick

# 4. Ended by SIGTERM while the browser runs: the extraction is removed.
reset_run
"$root/plain" & pid=$!
wait_browser sigterm
kill -TERM $pid
wait_end $pid 10
check_clean sigterm

# 5. An executable without archive: the error is shown, then everything is removed.
head -c "$(stat -c %s "$viewer")" "$root/plain" > "$root/bare"; chmod +x "$root/bare"
"$root/bare" & pid=$!
answer "^Erreur de l'application\$" Return
wait_end $pid 30
check_clean bare

# 6. Names beyond ASCII (flagged as UTF-8) and names that need encoding in an address: the
#    page and its image are at the address given.
mkdir -p "$root/odd"
printf '<html><img src="p%%C3%%A9.png">caf\xc3\xa9</html>\n' > "$root/odd/café.html"
head -c 3000 /dev/urandom > "$root/odd/pé.png"
printf '<html>odd</html>\n' > "$root/odd/a b#c.html"
UTF8FLAG=1 "$make" "$viewer" "$root/odd" "$root/cafe" "Cafe" - café.html "Loading" - -
"$make" "$viewer" "$root/odd" "$root/hash" "Hash" - "a b#c.html" "Loading" - -
tmpfile="^file://$root/tmp/ifx[0-9A-F]{1,4}"
loopback="^http://127\.0\.0\.1:[0-9]+/[0-9a-f]{32}"
run_check cafe "$tmpfile/caf%C3%A9\.html\$" "$root/odd/café.html" env IMAGE=pé.png "$root/cafe"
cmp -s "$root/image" "$root/odd/pé.png" || fail "cafe: the image beside it"
run_check hash "$tmpfile/a%20b%23c\.html\$" "$root/odd/a b#c.html" "$root/hash"

# 7. A relative TMPDIR: the folder is made absolute at start, and removed at the end.
run_check "relative TMPDIR" "$tmpfile/index\.htm\$" "$root/pages/index.htm" \
  sh -c 'cd "$1" && TMPDIR=tmp exec "$1/plain"' - "$root"
check_pages "relative TMPDIR"

# 8. A registered browser whose program is gone: the desktop's opener shows the pages.
register stale-browser.desktop
run_check stale "$tmpfile/index\.htm\$" "$root/pages/index.htm" env PATH="$root/opener:$PATH" "$root/plain"

# 9. A Flatpak browser (private /tmp): the pages come from the loopback server; requests
#    without the token, with another Host or with ".." are refused; the port is closed after.
register flatpak-browser.desktop
run_check flatpak "$loopback/caf%C3%A9\.html\$" "$root/odd/café.html" env IMAGE=pé.png "$root/cafe"
cmp -s "$root/image" "$root/odd/pé.png" || fail "flatpak: the image served"
[ "$(tr '\n' ' ' < "$root/probes" 2>/dev/null)" = "404 400 404 " ] || fail "flatpak: probes: $(cat "$root/probes" 2>/dev/null)"
curl -s -o /dev/null "$(cat "$root/origin")/" && fail "flatpak: the port is still open"
# --serve does the same for an ordinary browser.
register fake-browser.desktop
run_check serve "$loopback/index\.htm\$" "$root/pages/index.htm" "$root/plain" --serve

# 10. Killed with SIGKILL (nothing can clean up then): the next viewer removes the orphan,
#     but never the folder of a viewer that still runs.
reset_run
BROWSER_SECONDS=30 "$root/plain" & killed=$!; pids+=("$killed")
wait_browser killed
orphan=$(ls -d "$root"/tmp/ifx*)
kill -KILL $killed; wait $killed 2>/dev/null
kill -KILL "$(cat "$root/pid")" 2>/dev/null  # its browser, which would outlive it
[ -d "$orphan" ] || fail "killed: the folder went away by itself"
reset_run
BROWSER_SECONDS=8 "$root/plain" & running=$!; pids+=("$running")
wait_browser running
[ -d "$orphan" ] && fail "killed: the orphan is still there"
held=$(ls -d "$root"/tmp/ifx*)
reset_run
"$root/plain" & pid=$!
wait_browser "beside a running viewer"
[ -f "$held/index.htm" ] || fail "killed: the folder of a running viewer was touched"
wait_end $pid 30
wait_end $running 30
check_clean killed

# 11. A Deflate bomb (declares 1,000 bytes, inflates to 64 MiB): stopped at its declared
#     size, the other pages shown, nothing left.
python3 - "$root/bomb.zip" <<'PY'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('INKFORGE.IFX', b'Inkfolio Script 1.0\r\nBomb\r\n\xa7\r\nindex.htm\r\nWait\r\n\xa7\r\n\xa7\r\n')
    z.writestr('index.htm', b'<html>fine</html>\n')
    z.writestr('bomb.htm', bytes(64 << 20))
b = bytearray(open(sys.argv[1], 'rb').read())
# (signature, offset of the uncompressed size, of the name length, of the name)
for sig, size_at, length_at, name_at in ((b'PK\x03\x04', 22, 26, 30), (b'PK\x01\x02', 24, 28, 46)):
    i = b.find(sig)
    while i >= 0:
        n = struct.unpack_from('<H', b, i + length_at)[0]
        if b[i + name_at:i + name_at + n] == b'bomb.htm':
            struct.pack_into('<I', b, i + size_at, 1000)
        i = b.find(sig, i + 4)
open(sys.argv[1], 'wb').write(b)
PY
cat "$viewer" "$root/bomb.zip" > "$root/bomb"; chmod +x "$root/bomb"
reset_run
"$root/bomb" & pid=$!
wait_end $pid 60 || fail "bomb: exit status $?"
[ "$(sort "$root/seen" 2>/dev/null | tr '\n' ' ')" = "index.htm " ] || fail "bomb: pages seen: $(cat "$root/seen" 2>/dev/null)"
check_clean bomb

# 12. A script whose default page leads out of the folder: said so, nothing opened or left.
printf '<html>outside</html>\n' > "$root/x.htm"
"$make" "$viewer" "$root/pages" "$root/escape" "Escape" - ../x.htm "Loading" - -
reset_run
"$root/escape" & pid=$!
# The message and the viewer's window share the title: answer every window of that name.
timeout 15 xdotool search --sync --onlyvisible --name '^Escape$' >/dev/null 2>&1; sleep 0.5
for wid in $(xdotool search --onlyvisible --name '^Escape$' 2>/dev/null); do
  xdotool mousemove --sync --window "$wid" 20 20 key Return 2>/dev/null
done
wait_end $pid 30
[ -e "$root/args" ] && fail "escape: the browser was started: $(cat "$root/args")"
check_clean escape

[ $failures -eq 0 ] && echo "viewer end-to-end: all runs passed"
exit $((failures > 0))
