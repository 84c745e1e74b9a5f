# Shared by the benchmark scripts (sourced): tools they need, and whole-process timing of
# contenders in alternating runs, summarised as medians.

# need PACKAGE...: installs the Debian packages that are missing.
need() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]} for the benchmark" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# timed LOG CMD...: runs CMD (its output dropped) and appends "wall cpu peak_kib" to LOG: the
# elapsed seconds, user + system seconds, and the largest resident set of the process or of
# any of its children. A failing command ends the benchmark.
timed() {
  local log=$1
  shift
  if ! /usr/bin/time -f '%e %U %S %M' -o "$log.run" "$@" >/dev/null 2>"$log.err"; then
    echo "benchmark command failed: $*" >&2
    cat "$log.err" >&2
    exit 1
  fi
  awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$log.run" >>"$log"
  rm -f "$log.run" "$log.err"
}

# median LOG COLUMN: the median of one column of a log (1 wall, 2 cpu, 3 peak).
median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# max LOG COLUMN
max() { awk -v c="$2" '$c > m { m = $c } END { print m }' "$1"; }

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
