#!/bin/sh
# Builds an Inkfolio without the wizard: the padded viewer followed by an archive of a page
# folder whose seven-line Windows-1252 script INKFORGE.IFX is written here, every entry
# encrypted with the archive password (Info-ZIP zip stands in for our writer).
#
#   make-inkfolio.sh VIEWER PAGES OUT TITLE PROMPT PAGE INITTEXT PASSWORD FINISHED
#
# A value "-" stands for "not set" (the one-byte marker 0xA7). PROMPT, PASSWORD and FINISHED
# may be "-"; texts are UTF-8 and converted to Windows-1252. ZIPLEVEL (default -9) and
# ZIPPASSWORD (default the archive password) change how the archive is made, for tests.
set -eu
viewer=$1 pages=$2 out=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -p "$pages"/* "$work/" 2>/dev/null || true
line() {
  if [ "$1" = "-" ]; then printf '\247\r\n'; else printf '%s\r\n' "$1" | iconv -f UTF-8 -t WINDOWS-1252; fi
}
{
  printf 'Inkfolio Script 1.0\r\n'
  line "$1"; line "$2"; line "$3"; line "$4"; line "$5"; line "$6"
} > "$work/INKFORGE.IFX"
rm -f "$work.zip"
(cd "$work" && zip -q ${ZIPLEVEL:--9} -P "${ZIPPASSWORD:-MQRV5T}" -j "$work.zip" ./*)
cat "$viewer" "$work.zip" > "$out"
rm -f "$work.zip"
chmod 0755 "$out"
