#!/usr/bin/env bash
# Deflate encoder against zlib at level 9: a folder of real HTML pages with their images (the
# Python documentation as Debian ships it) and a 50 MB text file made from real texts.
#   bench/deflate_bench.sh [BUILD_DIR] [extra options for bench_deflate_bench, e.g. --repeat 3]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true

DOCS=/usr/share/doc/python3.11/html
if [ ! -d "$DOCS" ]; then
  echo "Installing python3-doc (HTML pages with images) for the benchmark" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends python3-doc >/dev/null
fi

cmake --build "$BUILD" -j2 --target bench_deflate_bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The pages folder as the wizard would see it: pages, style sheets, scripts and images
# (the reStructuredText sources are left out).
mkdir -p "$WORK/pages"
(cd "$DOCS" && tar --exclude=./_sources -chf - .) | tar -xf - -C "$WORK/pages"

# 50 MB of text: the licence texts and the pages' HTML, repeated until the size is reached.
TEXT="$WORK/text50m.txt"
SEED="$WORK/seed.txt"
cat /usr/share/common-licenses/* > "$SEED"
find "$DOCS" -name '*.html' -print0 | sort -z | xargs -0 cat >> "$SEED"
while [ "$(stat -c %s "$TEXT" 2>/dev/null || echo 0)" -lt 52428800 ]; do cat "$SEED" >> "$TEXT"; done
truncate -s 52428800 "$TEXT"

"$BUILD/bench/bench_deflate_bench" --level 9 "$@" "$WORK/pages" "$TEXT"
