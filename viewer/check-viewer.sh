#!/bin/sh
# Refuses a viewer program that would not start on systems older than the one that built it:
# it must be linked statically as a whole (no program interpreter, no shared library) and ask
# for no glibc symbol version above FLOOR. Every problem found is reported.
#   check-viewer.sh PROGRAM FLOOR      (FLOOR like 2.27)
set -eu
prog=$1 floor=$2
me=check-viewer
if ! headers=$(LC_ALL=C readelf -lW "$prog" 2>&1) || ! dynamic=$(LC_ALL=C readelf -dW "$prog" 2>&1) ||
   ! versions=$(LC_ALL=C readelf -VW "$prog" 2>&1); then
  echo "$me: $prog is not a readable ELF program: $(printf '%s\n' "$headers" | head -1)" >&2
  exit 1
fi
failed=0
refuse() { echo "$me: $prog $*" >&2; failed=1; }

interp=$(printf '%s\n' "$headers" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
[ -z "$interp" ] || refuse "asks for the program interpreter $interp; the viewer must be linked statically"
needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | paste -sd' ')
[ -z "$needed" ] || refuse "needs the shared libraries $needed"
above=''
for v in $(printf '%s\n' "$versions" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -uV); do
  [ "$(printf '%s\n%s\n' "$floor" "$v" | sort -V | tail -1)" = "$floor" ] || above="$above GLIBC_$v"
done
[ -z "$above" ] || refuse "asks for$above, above the floor GLIBC_$floor"
exit $failed
