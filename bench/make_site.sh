#!/usr/bin/env bash
# Prepares the benchmarks' documentation site: every file of python3.11-doc's HTML tree copied
# into one folder, sub-folders flattened into the name (a/b.html -> a__b.html), about 67 MB in
# 1,065 files. Installs python3.11-doc through apt when it is missing.
#   bench/make_site.sh DIR     (DIR must not exist yet)
set -euo pipefail
dest=${1:?usage: bench/make_site.sh DIR}
html=/usr/share/doc/python3.11/html
if [ ! -d "$html" ]; then
  echo "Installing python3.11-doc (the HTML tree of the benchmark site)" >&2
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  # Other apt users may hold the lock for a while: wait for it rather than fail.
  apt=($SUDO apt-get -o DPkg::Lock::Timeout=600 -y -qq)
  "${apt[@]}" install --no-install-recommends python3.11-doc >/dev/null ||
    { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends python3.11-doc >/dev/null; }
fi
[ -e "$dest" ] && { echo "make_site.sh: $dest already exists" >&2; exit 1; }
mkdir -p "$dest"
# -L: the Debian tree links some files (scripts, style sheets) to other packages' copies.
(cd "$html" && find -L . -type f -print0) | while IFS= read -r -d '' f; do
  rel=${f#./}
  cp -L "$html/$rel" "$dest/${rel//\//__}"
done
