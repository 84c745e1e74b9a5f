#!/usr/bin/env bash
# The programs as a user installs them: `cmake --install` into a scratch root, and the .deb of
# `make package` unpacked into another. Each holds the programs, a desktop entry that
# desktop-file-validate accepts, the icon in the hicolor theme, and the MIME type of project
# files (*.ifp, a text/plain subclass) whose default application is the wizard; the installed
# inkforge-build builds the sample. The package declares its run-time libraries.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL ($where): $*" >&2; exit 1; }

check_root() {
  local root=$1 share=$1/usr/share
  where=$2
  for p in inkforge inkforge-build inkzip; do
    [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p is missing"
  done
  local entry=$share/applications/inkforge.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  grep -qx 'Exec=inkforge %f' "$entry" || fail "the entry does not open a project file given to it"
  grep -qx 'MimeType=application/x-inkforge-project;' "$entry" || fail "the entry does not take project files"

  local icon=$share/icons/hicolor/scalable/apps/inkforge.svg
  for size in 48 256; do
    rsvg-convert -w $size -h $size "$icon" -o "$scratch/icon.png" || fail "the icon does not render"
    [ "$(identify -format '%wx%h' "$scratch/icon.png")" = "${size}x${size}" ] || fail "icon at $size"
  done

  XDG_DATA_DIRS=$share update-mime-database "$share/mime"
  grep -q '^50:application/x-inkforge-project:\*\.ifp$' "$share/mime/globs2" || fail "no *.ifp glob"
  grep -qx 'application/x-inkforge-project text/plain' "$share/mime/subclasses" || fail "not a text/plain subclass"
  update-desktop-database "$share/applications"
  grep -qx 'application/x-inkforge-project=inkforge.desktop;' "$share/applications/mimeinfo.cache" \
    || fail "the wizard is not the application of project files"

  (cd "$src" && "$root/usr/bin/inkforge-build" -o "$scratch/sample-$where" examples/sample.ifp 2>/dev/null) \
    || fail "the installed inkforge-build does not build the sample"
  [ -x "$scratch/sample-$where" ] || fail "no sample Inkfolio"
}

DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr >/dev/null
check_root "$scratch/installed" "cmake --install"

where="make package"
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/pkg/inkforge_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libx11-6 libasound2 libfontconfig1; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
dpkg-deb -x "$deb" "$scratch/deb"
check_root "$scratch/deb" "the .deb"
echo "install and package: ok"
