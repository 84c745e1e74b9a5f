#!/usr/bin/env bash
# `make run`: with a display, starts the wizard (build folder $1); without one, says so and
# builds the sample Inkfolio of examples/ with inkforge-build instead, and says where it is.
# Run from the repository's root (the sample project's paths are relative to it).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

wizard=$build/wizard/inkforge
if [ -n "${DISPLAY:-}" ] && [ -x "$wizard" ]; then
  exec "$wizard"
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is not set), so the wizard cannot open its windows;" >&2
  echo "run: building the sample Inkfolio with inkforge-build instead." >&2
fi

builder=$build/wizard/inkforge-build
if [ ! -x "$builder" ]; then
  echo "run: $builder is missing; build it first (make build)" >&2
  exit 1
fi
out=$build/sample-inkfolio
"$builder" -o "$out" examples/sample.ifp
echo
echo "The sample Inkfolio is $out ($(stat -c %s "$out") bytes)."
echo "Run it on a desktop to see the pages of examples/site in your web browser:"
echo "  $out"
