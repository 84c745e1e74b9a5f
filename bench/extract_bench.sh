#!/bin/bash
# Extraction time of our reader against Info-ZIP unzip -P on the same encrypted archives: a real
# HTML folder and a 50 MB text file. One run each; prints both times and their ratio.
#   bench/extract_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
prog=$build/bench/bench_extract_bench
[ -x "$prog" ] || { echo "build the target bench_extract_bench first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

html=/usr/share/doc/python3.11/html/library
[ -d "$html" ] || html=/usr/share/doc/fltk1.3-doc/HTML
(cd "$html" && zip -q -9 -j -P MQRV5T "$work/html.zip" ./*.html)

# 50 MB of text: numbered lines of varied words, so it compresses like prose, not like zeros.
python3 - "$work/big.txt" "$html" <<'PY'
import glob, os, random, re, sys
random.seed(1)
words = []
for f in sorted(glob.glob(os.path.join(sys.argv[2], '*.html')))[:40]:
    words += re.findall(r'[A-Za-z]{3,}', open(f, encoding='utf-8', errors='replace').read())
with open(sys.argv[1], 'w') as out:
    size, n = 0, 0
    while size < 50 * 1024 * 1024:
        line = '%d %s\n' % (n, ' '.join(random.choice(words) for _ in range(12)))
        out.write(line); size += len(line); n += 1
PY
(cd "$work" && zip -q -9 -j -P MQRV5T text.zip big.txt && rm big.txt)

for name in html text; do
  zip="$work/$name.zip"
  mkdir -p "$work/ours-$name" "$work/unzip-$name"
  # Both timed the same way, as whole processes (start-up included).
  start=$(date +%s.%N)
  read -r _ count < <("$prog" "$zip" "$work/ours-$name" MQRV5T)
  ours=$(echo "$(date +%s.%N) - $start" | bc -l)
  start=$(date +%s.%N)
  unzip -qq -o -P MQRV5T "$zip" -d "$work/unzip-$name"
  theirs=$(echo "$(date +%s.%N) - $start" | bc -l)
  diff -r "$work/ours-$name" "$work/unzip-$name" >/dev/null || echo "WARNING: outputs differ for $name" >&2
  printf '%-5s %8d bytes, %4d entries: ours %.3f s, unzip %.3f s, ratio ours/unzip %.2f\n' \
    "$name" "$(stat -c %s "$zip")" "$count" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
  rm -rf "$work/ours-$name" "$work/unzip-$name"
done
