#!/bin/sh
# Pads the stripped viewer program with zero bytes to its fixed length L, so that the archive
# copy of every Inkfolio starts at L - 512. Fails when the program does not fit or when its last
# 512 bytes would hold the local header signature "PK" 3 4.
set -eu
in=$1 out=$2 length=$3
size=$(stat -c %s "$in")
max=$((length - 512))
if [ "$size" -gt "$max" ]; then
  echo "pad-viewer: the viewer program is $size bytes, more than $max (L - 512); raise INK_VIEWER_LENGTH" >&2
  exit 1
fi
cp "$in" "$out.tmp"
truncate -s "$length" "$out.tmp"
if tail -c 512 "$out.tmp" | od -An -tx1 -v | tr -s ' \n' '\n\n' | grep -v '^$' | paste -sd' ' |
   grep -q '50 4b 03 04'; then
  echo "pad-viewer: the last 512 bytes of the viewer hold the signature PK 3 4" >&2
  rm -f "$out.tmp"
  exit 1
fi
chmod 0755 "$out.tmp"
mv "$out.tmp" "$out"
