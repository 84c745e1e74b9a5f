#!/usr/bin/env bash
# inkforge-build against the equivalent shell pipeline on the documentation site (every file
# of python3.11-doc's HTML tree in one folder, made by bench/make_site.sh): Info-ZIP zip -9
# with the archive password, then cat of the viewer and the archive. Runs alternate, RUNS of
# each (default 5); prints the medians of wall and CPU time, their ratios (ours / pipeline;
# goal on one core <= 0.70, with two workers <= 0.45) and the peak memory of each (goal for
# the build < 64 MiB). The build runs with each thread count of JOBS (default "1 2": -j 1, -j 2).
#   bench/build_bench.sh [BUILD_DIR]        SITE=DIR reuses a site made by make_site.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$(cd "${1:-build}" && pwd)
prog=$build/wizard/inkforge-build
viewer=$build/viewer/inkfolio-viewer.padded
runs=${RUNS:-5}
jobs=(${JOBS:-1 2})
[ -x "$prog" ] && [ -f "$viewer" ] || { echo "build the target inkforge-build first" >&2; exit 1; }
need zip time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
site=${SITE:-}
if [ -z "$site" ]; then
  site=$work/site
  "$here/make_site.sh" "$site"
fi
files=$(find "$site" -maxdepth 1 -type f | wc -l)
bytes=$(find "$site" -maxdepth 1 -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
pages=("$site"/*.html)
page=$(basename "${pages[0]}")
printf 'Inkforge Wizard project\r\nBenchmark\r\n#\r\n#\r\n%s\r\n%s\r\n#\r\n#\r\n%s\r\n' \
  "$site" "$page" "$work/ours" >"$work/bench.ifp"

peer() {
  (cd "$site" && find . -maxdepth 1 -type f -print | zip -q -9 -P MQRV5T -j -@ "$work/peer.zip")
  cat "$viewer" "$work/peer.zip" >"$work/peer"
  rm -f "$work/peer.zip"
}
export -f peer
export site viewer work

for _ in $(seq "$runs"); do
  for j in "${jobs[@]}"; do timed "$work/ours$j.log" "$prog" -j "$j" "$work/bench.ifp"; done
  rm -f "$work/peer"
  timed "$work/peer.log" bash -c peer
done
# The build leaves its script INKFORGE.IFX in the folder only while it runs.
[ ! -e "$site/INKFORGE.IFX" ] || { echo "the build left INKFORGE.IFX behind" >&2; exit 1; }

pw=$(median "$work/peer.log" 1) pc=$(median "$work/peer.log" 2) pm=$(max "$work/peer.log" 3)
printf 'site: %d files, %d bytes; medians of %d alternating runs\n' "$files" "$bytes" "$runs"
printf 'zip -9 -P + cat        wall %7.3f s  cpu %7.3f s  peak %6d KiB  output %d bytes\n' \
  "$pw" "$pc" "$pm" "$(stat -c %s "$work/peer")"
for j in "${jobs[@]}"; do
  ow=$(median "$work/ours$j.log" 1) oc=$(median "$work/ours$j.log" 2) om=$(max "$work/ours$j.log" 3)
  printf 'inkforge-build -j %-3s wall %7.3f s  cpu %7.3f s  peak %6d KiB  output %d bytes\n' \
    "$j" "$ow" "$oc" "$om" "$(stat -c %s "$work/ours")"
  printf '  ratio / pipeline: wall %s, cpu %s\n' "$(ratio "$ow" "$pw")" "$(ratio "$oc" "$pc")"
done
