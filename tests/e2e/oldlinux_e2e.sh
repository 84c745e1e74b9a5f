#!/bin/bash
# A real Inkfolio on an older Linux than the one that built it: Debian 11 "bullseye" (glibc 2.31)
# with fontconfig, the DejaVu fonts and the X11 client libraries, unpacked once by debootstrap
# into a cache outside the repository and entered with chroot, as a user the chroot does not
# know, on the host's X server, with a fake browser inside. Checks that the page opens (also
# over the viewer's loopback web server), that the dialogs show their titles and texts (read
# back by OCR) and that nothing stays in its /tmp.
#   oldlinux_e2e.sh PADDED_VIEWER MAKE_INKFOLIO
# Exits 77 (skipped) when not root or when a tool is missing. The system is kept in
# INK_BULLSEYE_CACHE (default /var/cache/inkforge/bullseye), made from the Debian archive that
# apt uses (or INK_DEBIAN_MIRROR) under a lock; a half-made one is thrown away.
set -u
viewer=$(realpath "$1") make=$(realpath "$2")
source "$(dirname "$0")/e2e-lib.sh"

missing=''
for tool in debootstrap chroot unshare mount umount flock xdotool import convert tesseract; do
  command -v $tool >/dev/null 2>&1 || missing="$missing $tool"
done
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the old-Debian run needs root (debootstrap, chroot, mount)"; exit 77
elif [ -n "$missing" ]; then
  echo "SKIPPED: the old-Debian run needs$missing (scripts/install-deps.sh installs them)"; exit 77
fi
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display" >&2; exit 1; }

# Mounts made from here on live in a mount namespace of this run alone, so they go with it
# however it ends; they are still unmounted on the way out.
if [ -z "${INK_OLDLINUX_NS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  INK_OLDLINUX_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

cache=${INK_BULLSEYE_CACHE:-/var/cache/inkforge/bullseye}
include=fontconfig,fonts-dejavu-core,libx11-6,libxext6,libxft2,libxinerama1,libxcursor1,libxfixes3,libxrender1,libxrandr2
stamp="bullseye minbase $include"
uid=54321   # an ordinary user without an entry in the chroot's passwd
home=$cache/home/ink
work=$(mktemp -d)

# The first Debian archive (not the security one) in apt's sources.
apt_mirror() {
  { sed -n 's/^[[:space:]]*URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
  } | grep -E '^https?://' | grep -v -- '-security' | head -1
}
mounts_below() {  # the mount points at or below $1, deepest first
  awk -v d="$1" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}
unmount_below() {
  local m
  for m in $(mounts_below "$1"); do umount "$m" 2>/dev/null || umount -l "$m"; done
}
# Removes a folder of the cache, never while anything is mounted below it (a bind mount of
# the host's /tmp/.X11-unix lies on the same file system, so rm would go into it).
remove_tree() {
  unmount_below "$1"
  [ -z "$(mounts_below "$1")" ] || { echo "FAIL: still mounted below $1" >&2; return 1; }
  rm -rf --one-file-system "$1"
}
boot=''   # the process group of a running debootstrap
cleanup() {
  [ -z "$boot" ] || kill -TERM -- "-$boot" 2>/dev/null
  for p in $(jobs -p); do kill -TERM "$p" 2>/dev/null; done   # an Inkfolio still running
  unmount_below "$cache/proc"
  unmount_below "$cache/tmp/.X11-unix"
  rmdir "$cache/tmp/.X11-unix" 2>/dev/null
  [ -d "$home" ] && remove_tree "$home"
  rm -rf "$work"
}

mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock -w 600 9 || { echo "FAIL: $cache.lock stays taken" >&2; exit 1; }
trap cleanup EXIT
trap "exit 1" INT TERM HUP
unmount_below "$cache"   # left by a run that was killed outside a namespace
remove_tree "$cache.new" || exit 1

if [ "$(cat "$cache/.inkforge-complete" 2>/dev/null)" != "$stamp" ]; then
  remove_tree "$cache" || exit 1
  mirror=${INK_DEBIAN_MIRROR:-$(apt_mirror)}
  [ -n "$mirror" ] || { echo "FAIL: no Debian archive in apt's sources" >&2; exit 1; }
  echo "unpacking Debian bullseye from $mirror into $cache"
  start=$SECONDS
  # In a session of its own, so that a run that is stopped ends it with all its children.
  setsid debootstrap --variant=minbase --include="$include" bullseye "$cache.new" "$mirror" \
    > "$work/debootstrap.log" 2>&1 &
  boot=$!
  if ! wait $boot; then
    tail -15 "$work/debootstrap.log" >&2
    remove_tree "$cache.new"
    echo "FAIL: debootstrap did not finish" >&2; exit 1
  fi
  boot=''
  echo "$stamp" > "$cache.new/.inkforge-complete"
  mv "$cache.new" "$cache"
  echo "unpacked in $((SECONDS - start)) s"
fi
echo "in the chroot: $(chroot "$cache" /lib/x86_64-linux-gnu/libc.so.6 | head -1)"

# A fresh home with the fake browser; the chroot's /tmp emptied by an earlier run's leftovers.
remove_tree "$home" || exit 1
find "$cache/tmp" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
mkdir -p "$home/config" "$home/data/applications" "$home/bin" "$work/pages" "$cache/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$cache/tmp/.X11-unix"
mount -t proc proc "$cache/proc"
# The fake browser records its arguments and, for a file address, the files beside the page;
# an http address it asks for the page (bash's /dev/tcp: the chroot has no HTTP client).
cat > "$home/bin/fake-browser" <<'SCRIPT'
#!/bin/bash
last=''; for a in "$@"; do last="$a"; done
case $last in
  file://*) ls -A "$(dirname "${last#file://}")" > /home/ink/seen ;;
  http://*)
    hostport=${last#http://}; hostport=${hostport%%/*}; path=/${last#http://*/}
    exec 3<>"/dev/tcp/${hostport%:*}/${hostport#*:}" &&
      printf 'GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$path" "$hostport" >&3 &&
      cat <&3 > /home/ink/response ;;
esac
printf '%s\n' "$@" > /home/ink/args
sleep 4
SCRIPT
chmod +x "$home/bin/fake-browser"
printf '[Default Applications]\ntext/html=fake-browser.desktop;\n' > "$home/config/mimeapps.list"
printf '[Desktop Entry]\nType=Application\nName=Fake\nExec=/home/ink/bin/fake-browser %%u\n' \
  > "$home/data/applications/fake-browser.desktop"
printf '<html><body>Hello from an Inkfolio</body></html>\n' > "$work/pages/index.htm"
printf 'body { color: navy }\n' > "$work/pages/style.css"
"$make" "$viewer" "$work/pages" "$home/guarded" "Old Debian" "Open the pages?" index.htm \
  "Loading" "s3cret" "All done, goodbye."
"$make" "$viewer" "$work/pages" "$home/plain" "Plain" - index.htm "Loading" - -
chown -R $uid:$uid "$home"

# Starts an Inkfolio of the home ($1) in the chroot, as the user, in the background; the
# arguments that follow are its own.
start_inkfolio() {
  local name=$1; shift
  rm -f "$home/args" "$home/seen" "$home/response"
  chroot --userspec=$uid:$uid "$cache" /usr/bin/env -i DISPLAY="$DISPLAY" HOME=/home/ink \
    PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_CONFIG_HOME=/home/ink/config XDG_CONFIG_DIRS=/home/ink/none \
    XDG_DATA_HOME=/home/ink/data XDG_DATA_DIRS=/home/ink/none "/home/ink/$name" "$@" &
  pid=$!
}
check_clean() {
  local left
  left=$(ls -A "$cache/tmp" | grep -vx '.X11-unix' | tr '\n' ' ')
  [ -z "$left" ] || fail "$1: left in the chroot's /tmp: $left"
}

# 1. Question, password, the browser, the finished message.
start_inkfolio guarded
answer '^Old Debian$' text:'Open the pages?' alt+o
# The main window has the same name; the finished message is the window that comes after it.
main=$(xdotool search --onlyvisible --name '^Old Debian$' 2>/dev/null | tr '\n' ' ')
answer '^Password protection$' text:'Please enter the password' type:s3cret Return
answer --not "$main" '^Old Debian$' text:'All done, goodbye.' Return
wait_end $pid 30 || fail "guarded: exit status $?"
grep -qE '^file:///tmp/ifx[0-9A-F]{1,4}/index\.htm$' "$home/args" 2>/dev/null ||
  fail "guarded: address: $(cat "$home/args" 2>/dev/null)"
[ "$(sort "$home/seen" 2>/dev/null | tr '\n' ' ')" = "index.htm style.css " ] ||
  fail "guarded: pages seen: $(cat "$home/seen" 2>/dev/null)"
check_clean guarded

# 2. A wrong password: the error is shown, no browser, nothing left.
start_inkfolio guarded
answer '^Old Debian$' alt+o
answer '^Password protection$' type:wrong Return
answer '^Erreur$' text:'Password incorrect.' Return
wait_end $pid 30 || fail "wrong password: exit status $?"
[ ! -e "$home/args" ] || fail "wrong password: the browser was started"
check_clean "wrong password"

# 3. The pages over the loopback web server (its threads and sockets in a static program).
start_inkfolio plain --serve
wait_end $pid 30 || fail "serve: exit status $?"
grep -qE '^http://127\.0\.0\.1:[0-9]+/[^/]+/index\.htm$' "$home/args" 2>/dev/null ||
  fail "serve: address: $(cat "$home/args" 2>/dev/null)"
head -1 "$home/response" 2>/dev/null | grep -q '^HTTP/1\.1 200' &&
  grep -q 'Hello from an Inkfolio' "$home/response" || fail "serve: response: $(head -c 300 "$home/response" 2>/dev/null)"
check_clean serve

[ $failures -eq 0 ] && echo "old Debian end-to-end: all runs passed"
exit $((failures > 0))
