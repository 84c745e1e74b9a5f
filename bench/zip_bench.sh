#!/usr/bin/env bash
# Archive writer benchmark: `inkzip create -9 -P MQRV5T` against Info-ZIP `zip -9 -P MQRV5T -j`
# on the documentation site (bench/make_site.sh), on 50 MB of text (the site's pages repeated)
# and on 50 MB of random bytes. Runs alternate, RUNS of each (default 5); prints the size
# ratio, the ratios of the median wall and CPU times (inkzip / zip) and the peak memory, then
# a progress trace of the text file. inkzip runs with each thread count of JOBS (default
# "1 2": -j 1 and -j 2).
#   bench/zip_bench.sh [BUILD_DIR]          SITE=DIR reuses a site made by make_site.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
BUILD=${1:-build}
INKZIP=$(realpath "$BUILD/tools/inkzip")
RUNS=${RUNS:-5}
JOBS=(${JOBS:-1 2})
[ -x "$INKZIP" ] || { echo "build inkzip first: cmake --build $BUILD --target inkzip" >&2; exit 1; }
need zip unzip time

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SITE=${SITE:-}
if [ -z "$SITE" ]; then
  SITE=$WORK/site
  "$here/make_site.sh" "$SITE"
fi
mkdir "$WORK/text" "$WORK/random"
while [ "$(stat -c %s "$WORK/text/big.txt" 2>/dev/null || echo 0)" -lt 52428800 ]; do
  cat "$SITE"/*.html >>"$WORK/text/big.txt"
done
truncate -s 52428800 "$WORK/text/big.txt"
head -c 52428800 /dev/urandom >"$WORK/random/big.bin"

compare() {
  local label=$1 dir=$2 files j
  files=$(find "$dir" -maxdepth 1 -type f | wc -l)
  rm -f "$WORK"/ours*.log "$WORK/zip.log"
  for _ in $(seq "$RUNS"); do
    rm -f "$WORK/zip.zip"
    for j in "${JOBS[@]}"; do
      rm -f "$WORK/ours.zip"
      timed "$WORK/ours$j.log" "$INKZIP" create -9 -P MQRV5T -j "$j" --root "$dir" "$WORK/ours.zip" '*'
    done
    timed "$WORK/zip.log" bash -c 'cd "$1" && find . -maxdepth 1 -type f -print | zip -q -9 -P MQRV5T -j -@ "$2"' \
      _ "$dir" "$WORK/zip.zip"
  done
  unzip -tqq -P MQRV5T "$WORK/ours.zip" >/dev/null
  local si sz ow oc om zw zc zm
  si=$(stat -c %s "$WORK/ours.zip") sz=$(stat -c %s "$WORK/zip.zip")
  zw=$(median "$WORK/zip.log" 1) zc=$(median "$WORK/zip.log" 2) zm=$(max "$WORK/zip.log" 3)
  for j in "${JOBS[@]}"; do
    ow=$(median "$WORK/ours$j.log" 1) oc=$(median "$WORK/ours$j.log" 2) om=$(max "$WORK/ours$j.log" 3)
    printf '%-16s %5d files | inkzip -j %-2s %10d B %6.2f s cpu %6.2f s %6d KiB | zip %10d B %6.2f s cpu %6.2f s %6d KiB | size %s  wall %s  cpu %s\n' \
      "$label" "$files" "$j" "$si" "$ow" "$oc" "$om" "$sz" "$zw" "$zc" "$zm" \
      "$(awk -v a="$si" -v b="$sz" 'BEGIN { printf "%.4f", a / b }')" "$(ratio "$ow" "$zw")" "$(ratio "$oc" "$zc")"
  done
}

echo "inkzip create -9 -P MQRV5T  vs  zip -9 -P MQRV5T -j   (medians of $RUNS alternating runs; ratios inkzip / zip)"
compare "site" "$SITE"
compare "50 MB text" "$WORK/text"
compare "50 MB random" "$WORK/random"

echo
echo "Progress trace of the 50 MB text (inkzip create --progress): every 10th step"
rm -f "$WORK/ours.zip"
"$INKZIP" create -9 -P MQRV5T --progress --root "$WORK/text" "$WORK/ours.zip" '*' 2>"$WORK/trace.txt"
grep '%$' "$WORK/trace.txt" | awk 'NR % 10 == 1 || /100%/'
grep '%$' "$WORK/trace.txt" | awk '
  { t = $1; p = $3 + 0; if (NR > 1) { gap = t - pt; if (gap > max) max = gap; if (p - pp > maxstep) maxstep = p - pp }
    pt = t; pp = p; n++ }
  END { printf "%d progress steps, largest percent jump %d, longest pause between steps %.3f s\n", n, maxstep, max }'
