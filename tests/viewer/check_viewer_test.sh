#!/bin/bash
# The build's check of the viewer program (viewer/check-viewer.sh) on small programs: a
# dynamically linked one is refused with every reason, a statically linked one passes, and a
# file that is not a program, or none at all, is refused rather than passed.
#   check_viewer_test.sh CHECK HELLO_DYNAMIC HELLO_STATIC
set -u
check=$1 dynamic=$2 static=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'not a program\n' > "$work/text"
failures=0

# file | floor | exit status | what stderr must hold (";" between several; "!" before a text it
# must not hold)
while IFS='|' read -r file floor want texts; do
  "$check" "$file" "$floor" 2> "$work/err"
  status=$?
  [ "$status" = "$want" ] || { echo "FAIL: $file (floor $floor): status $status, want $want" >&2; failures=$((failures + 1)); }
  IFS=';' read -ra parts <<< "$texts"
  for text in "${parts[@]}"; do
    case $text in
      !*) ! grep -qF -- "${text#!}" "$work/err" ||
            { echo "FAIL: $file (floor $floor): says \"${text#!}\"" >&2; failures=$((failures + 1)); } ;;
      *) grep -qF -- "$text" "$work/err" ||
            { echo "FAIL: $file (floor $floor): no \"$text\" in: $(cat "$work/err")" >&2; failures=$((failures + 1)); } ;;
    esac
  done
  [ "$want" != 0 ] || [ ! -s "$work/err" ] || { echo "FAIL: $file: says $(cat "$work/err")" >&2; failures=$((failures + 1)); }
done <<CASES
$dynamic|2.27|1|asks for the program interpreter /lib64/ld-linux-x86-64.so.2;needs the shared libraries libc.so.6;asks for GLIBC_2.34, above the floor GLIBC_2.27
$dynamic|2.4|1|asks for GLIBC_2.34, above the floor GLIBC_2.4
$dynamic|2.40|1|asks for the program interpreter;needs the shared libraries libc.so.6;!above the floor
$static|2.27|0|
$work/text|2.27|1|is not a readable ELF program
$work/missing|2.27|1|is not a readable ELF program
CASES

[ $failures -eq 0 ] && echo "check-viewer: every case as expected"
exit $((failures > 0))
