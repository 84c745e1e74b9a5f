#!/usr/bin/env bash
# Archive writer benchmark: `inkzip create -9 -P MQRV5T` against Info-ZIP `zip -9 -P MQRV5T -j`
# on a real HTML folder (the Python library reference of python3-doc) and on a 50 MB text file.
# Prints the size and time ratios (inkzip / zip; targets: size <= 1.01, time <= 1.25) and a
# progress trace of the large file. Usage: bench/zip_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail

BUILD=${1:-build}
INKZIP=$(realpath "$BUILD/tools/inkzip")
HTML=/usr/share/doc/python3-doc/html/library
RUNS=${RUNS:-3}

if [ ! -x "$INKZIP" ]; then
  echo "build inkzip first: cmake --build $BUILD --target inkzip" >&2
  exit 1
fi
if [ ! -d "$HTML" ] || ! command -v zip >/dev/null || ! command -v bc >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends python3-doc zip unzip bc >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The folder's files (subfolders not entered, like the wizard), and 50 MB of real text made of
# the same pages repeated.
mkdir "$WORK/pages"
find "$HTML" -maxdepth 1 -type f -exec cp {} "$WORK/pages/" \;
mkdir "$WORK/big"
while [ "$(stat -c %s "$WORK/big/big.txt" 2>/dev/null || echo 0)" -lt 52428800 ]; do
  cat "$WORK"/pages/*.html >>"$WORK/big/big.txt"
done
truncate -s 52428800 "$WORK/big/big.txt"

now() { date +%s.%N; }
# best_time CMD...: the fastest of $RUNS runs, in seconds (the archive is removed before each).
best_time() {
  local best="" t0 t1 d
  for _ in $(seq "$RUNS"); do
    rm -f "$WORK/out.zip"
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then best=$d; fi
  done
  echo "$best"
}

compare() {
  local label=$1 dir=$2
  local files=("$dir"/*)
  local ti tz si sz
  ti=$(best_time "$INKZIP" create -9 -P MQRV5T --root "$dir" "$WORK/out.zip" '*.*')
  si=$(stat -c %s "$WORK/out.zip")
  unzip -tqq -P MQRV5T "$WORK/out.zip" >/dev/null
  tz=$(best_time zip -q -9 -P MQRV5T -j "$WORK/out.zip" "${files[@]}")
  sz=$(stat -c %s "$WORK/out.zip")
  printf '%-22s inkzip %10d B %7.3f s | zip %10d B %7.3f s | size ratio %.4f  time ratio %.3f\n' \
    "$label" "$si" "$ti" "$sz" "$tz" "$(echo "$si / $sz" | bc -l)" "$(echo "$ti / $tz" | bc -l)"
}

echo "inkzip create -9 -P MQRV5T  vs  zip -9 -P MQRV5T -j   (best of $RUNS runs)"
compare "HTML folder ($(ls "$WORK/pages" | wc -l) files)" "$WORK/pages"
compare "50 MB text file" "$WORK/big"

echo
echo "Progress trace of the 50 MB file (inkzip create --progress): every 10th step"
rm -f "$WORK/out.zip"
"$INKZIP" create -9 -P MQRV5T --progress --root "$WORK/big" "$WORK/out.zip" '*.*' 2>"$WORK/trace.txt"
grep '%$' "$WORK/trace.txt" | awk 'NR % 10 == 1 || /100%/'
grep '%$' "$WORK/trace.txt" | awk '
  { t = $1; p = $3 + 0; if (NR > 1) { gap = t - pt; if (gap > max) max = gap; if (p - pp > maxstep) maxstep = p - pp }
    pt = t; pp = p; n++ }
  END { printf "%d progress steps, largest percent jump %d, longest pause between steps %.3f s\n", n, maxstep, max }'
