#!/usr/bin/env bash
# Starts the program from the build folder given as $1. Until the wizard window exists it
# says what was built.
set -euo pipefail
build=${1:-build}
echo "Built in $build:"
find "$build" -maxdepth 3 -type f -perm -u+x -name 'ink*' ! -name '*.so' ! -path '*/CMakeFiles/*' \
  ! -path '*/tests/*' | sort | sed 's/^/  /'
