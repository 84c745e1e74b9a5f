#!/bin/sh
# Directory reading against peers: our reader (central and scan), unzip -l, python zipfile.
# Usage: bench/zipdir.sh BUILD_DIR [entries] [entry size]
set -e
build=${1:-build}
"$build/bench/bench_zipdir" "${2:-20000}" "${3:-2000}"
tmp=${TMPDIR:-/tmp}
for f in "$tmp/bench_zipdir.zip" "$tmp/bench_zipdir_shifted.zip"; do
  echo "== $(basename "$f")"
  if command -v unzip >/dev/null; then
    /usr/bin/time -f "unzip -l      %e s" unzip -l "$f" >/dev/null 2>&1 || true
    /usr/bin/time -f "unzip -l      %e s" unzip -l "$f" 2>&1 >/dev/null | tail -1
  fi
  if command -v python3 >/dev/null; then
    python3 -c "import sys,time,zipfile
t=time.perf_counter(); n=len(zipfile.ZipFile(sys.argv[1]).infolist())
print('python zipfile %d entries %.2f ms' % (n, (time.perf_counter()-t)*1000))" "$f"
  fi
done
rm -f "$tmp/bench_zipdir.zip" "$tmp/bench_zipdir_shifted.zip"
