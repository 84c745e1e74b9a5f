#!/bin/bash
# Time of inkforge-build on a real HTML folder against the equivalent shell pipeline: Info-ZIP
# zip -9 with the archive password of the folder's own files, then cat of the viewer and the
# archive. One run each; prints both times and the ratio (ours / pipeline).
#   bench/build_bench.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
prog=$build/wizard/inkforge-build
viewer=$build/viewer/inkfolio-viewer.padded
[ -x "$prog" ] && [ -f "$viewer" ] || { echo "build the targets inkforge-build first" >&2; exit 1; }

# A real folder of pages: the Python library reference of Debian's python3.11-doc.
html=/usr/share/doc/python3.11/html/library
if [ ! -d "$html" ]; then
  apt-get install -y -qq --no-install-recommends python3.11-doc >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pages"
find "$html" -maxdepth 1 -type f -exec cp {} "$work/pages/" \;
files=$(find "$work/pages" -maxdepth 1 -type f | wc -l)
bytes=$(du -sb "$work/pages" | cut -f1)
page=$(cd "$work/pages" && ls *.html | head -1)
printf 'Inkforge Wizard project\r\nBenchmark\r\n#\r\n#\r\n%s\r\n%s\r\n#\r\n#\r\n%s\r\n' \
  "$work/pages" "$page" "$work/ours" > "$work/bench.ifp"

start=$(date +%s.%N)
"$prog" "$work/bench.ifp" 2>/dev/null
ours=$(echo "$(date +%s.%N) - $start" | bc -l)

start=$(date +%s.%N)
(cd "$work/pages" && find . -maxdepth 1 -type f -print | zip -q -9 -P MQRV5T -j -@ "$work/peer.zip")
cat "$viewer" "$work/peer.zip" > "$work/peer"
theirs=$(echo "$(date +%s.%N) - $start" | bc -l)

printf 'pages: %d files, %d bytes\n' "$files" "$bytes"
printf 'inkforge-build  %.3f s  output %d bytes\n' "$ours" "$(stat -c %s "$work/ours")"
printf 'zip -9 + cat    %.3f s  output %d bytes\n' "$theirs" "$(stat -c %s "$work/peer")"
printf 'ratio inkforge-build / pipeline: %.2f\n' "$(echo "$ours / $theirs" | bc -l)"
