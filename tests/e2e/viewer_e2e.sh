#!/bin/bash
# End-to-end runs of a real Inkfolio under X: a fake browser registered through a temporary XDG
# config/data home records its arguments and the files it can see. Checks the address, that
# every page is there while the browser runs, and that nothing of the extraction remains.
#   viewer_e2e.sh PADDED_VIEWER MAKE_INKFOLIO
set -u
viewer=$1 make=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
source "$(dirname "$0")/e2e-lib.sh"

mkdir -p "$root/pages" "$root/tmp" "$root/config" "$root/data/applications" "$root/bin"
printf '<html><body><img src="pic.png">Hello</body></html>\n' > "$root/pages/index.htm"
printf 'body { color: red }\n' > "$root/pages/style.css"
head -c 20000 /dev/urandom > "$root/pages/pic.png"
mkdir "$root/pages/sub" && echo skipped > "$root/pages/sub/inner.htm"   # not packed

# The fake browser: BROWSER_MODE wait (runs 4 s, longer than a hand-over to a running
# browser takes) or quick (ends at once).
cat > "$root/bin/fake-browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$root/args"
last=''; for a in "\$@"; do last="\$a"; done
ls -A "\$(dirname "\${last#file://}")" > "$root/seen"
[ "\${BROWSER_MODE:-wait}" = quick ] || sleep 4
SCRIPT
chmod +x "$root/bin/fake-browser"
printf '[Default Applications]\ntext/html=fake-browser.desktop;\n' > "$root/config/mimeapps.list"
printf '[Desktop Entry]\nType=Application\nName=Fake\nExec=%s --new-window %%u\n' \
  "$root/bin/fake-browser" > "$root/data/applications/fake-browser.desktop"
export XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
       XDG_DATA_DIRS=$root/none TMPDIR=$root/tmp

reset_run() { rm -f "$root/args" "$root/seen"; }
check_pages() {  # $1: name of the run
  grep -qE "^file://$root/tmp/ifx[0-9A-F]{1,4}/index\.htm\$" "$root/args" || fail "$1: address: $(cat "$root/args" 2>/dev/null)"
  [ "$(head -1 "$root/args")" = "--new-window" ] || fail "$1: arguments"
  [ "$(sort "$root/seen" | tr '\n' ' ')" = "index.htm pic.png style.css " ] || fail "$1: pages seen: $(cat "$root/seen")"
}
check_clean() { [ -z "$(ls -A "$root/tmp")" ] || fail "$1: left behind: $(ls -A "$root/tmp")"; }

# 1. No prompt, no password: straight to the browser, which runs for 2 s.
"$make" "$viewer" "$root/pages" "$root/plain" "Plain Pages" - index.htm "Loading" - -
reset_run
"$root/plain" & pid=$!
wait_end $pid 30 || fail "plain: exit status $?"
check_pages plain
check_clean plain

# 2. Confirmation and password answered with xdotool.
"$make" "$viewer" "$root/pages" "$root/guarded" "Guarded Pages" "Open the pages?" index.htm "Wait" "s3cret" -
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
for _ in $(seq 100); do [ -s "$root/args" ] && break; sleep 0.1; done
kill -TERM $pid
wait_end $pid 10
check_clean sigterm

# 5. An executable without archive: the error is shown, then everything is removed.
head -c "$(stat -c %s "$viewer")" "$root/plain" > "$root/bare"; chmod +x "$root/bare"
"$root/bare" & pid=$!
answer "^Erreur de l'application\$" Return
wait_end $pid 30
check_clean bare

[ $failures -eq 0 ] && echo "viewer end-to-end: all runs passed"
exit $((failures > 0))
