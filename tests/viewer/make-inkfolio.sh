#!/bin/sh
# Builds an Inkfolio without the wizard: the padded viewer followed by an archive of a page
# folder whose seven-line Windows-1252 script INKFORGE.IFX is written here, every entry
# encrypted with the archive password (Info-ZIP zip stands in for our writer).
#
#   make-inkfolio.sh VIEWER PAGES OUT TITLE PROMPT PAGE INITTEXT PASSWORD FINISHED
#
# A value "-" stands for "not set" (the one-byte marker 0xA7). PROMPT, PASSWORD and FINISHED
# may be "-"; texts are UTF-8 and converted to Windows-1252. ZIPLEVEL (default -9) and
# ZIPPASSWORD (default the archive password) change how the archive is made, for tests;
# UTF8FLAG=1 sets general-purpose bit 11 (names are UTF-8) on the entries with non-ASCII
# names, which Info-ZIP stores as UTF-8 without it.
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
if [ "${UTF8FLAG:-0}" = 1 ]; then
  python3 - "$work.zip" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
# (signature, offset of the flags, of the name length, of the name)
for sig, flags, length, name in ((b'PK\x03\x04', 6, 26, 30), (b'PK\x01\x02', 8, 28, 46)):
    i = b.find(sig)
    while i >= 0:
        n = struct.unpack_from('<H', b, i + length)[0]
        if any(c >= 0x80 for c in b[i + name:i + name + n]):
            struct.pack_into('<H', b, i + flags, struct.unpack_from('<H', b, i + flags)[0] | 0x0800)
        i = b.find(sig, i + 4)
open(sys.argv[1], 'wb').write(b)
PY
fi
cat "$viewer" "$work.zip" > "$out"
rm -f "$work.zip"
chmod 0755 "$out"
