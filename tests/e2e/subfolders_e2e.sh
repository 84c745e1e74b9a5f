#!/bin/bash
# End to end under X: a nested site built by inkforge-build without and with --subfolders and
# run with a fake browser. Without, only the top-level files reach the browser; with, the whole
# tree but its hidden files and folders. Nothing is left behind either way. With DOC_TREE set
# to an HTML manual on the machine (python3.11-doc's, when installed, by default), the same
# for that real tree, whose check findings are printed.
#   subfolders_e2e.sh INKFORGE_BUILD PADDED_VIEWER
set -u
. "$(dirname "$0")/fake_browser.sh"
builder=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
mkdir -p "$root/tmp" "$root/out"
export TMPDIR=$root/tmp
cd "$root"

site=$root/site
mkdir -p "$site/images/icons" "$site/css" "$site/.git" "$site/deep/a/b/c"
printf '<html><link href="css/main.css" rel=stylesheet><img src="images/logo.png"></html>' > "$site/index.htm"
printf 'body { background: url(../images/icons/bg.png) }' > "$site/css/main.css"
printf 'PNG' > "$site/images/logo.png"
printf 'PNG' > "$site/images/icons/bg.png"
printf '<p>deep</p>' > "$site/deep/a/b/c/page.html"
printf 'secret' > "$site/.hidden"
printf 'secret' > "$site/images/.thumbs"
printf 'config' > "$site/.git/config"
ln -s /etc "$site/outside"          # a folder out: never entered
ln -s /etc/hostname "$site/images/host"  # a file out: named, not packed
ln -s ../index.htm "$site/deep/home.htm"  # a file inside: packed

# Runs the Inkfolio $1 with the fake browser until it ends; the files it saw are in tree.
run_inkfolio() {
  rm -f "$root/tree" "$root/seen"
  XDG_CONFIG_HOME=$root/config XDG_CONFIG_DIRS=$root/none XDG_DATA_HOME=$root/data \
    XDG_DATA_DIRS=$root/none timeout 120 "$1" || fail "run $1: exit status $?"
  [ -z "$(ls -A "$root/tmp")" ] || fail "run $1: left behind: $(ls -A "$root/tmp")"
}
project() {  # FOLDER DEFAULT TARGET [SUBFOLDERS]
  printf 'Inkforge Wizard project\r\nNested\r\n#\r\n#\r\n%s\r\n%s\r\n#\r\n#\r\n%s\r\n%s' "$1" "$2" "$3" \
    "${4:+$4$'\r\n'}" > "$root/p.ifp"
}
fake_browser "$root" 3.5

project "$site" index.htm "$root/out/flat"
"$builder" p.ifp 2> "$root/flat.err" || fail "flat build: $(cat "$root/flat.err")"
run_inkfolio "$root/out/flat"
tree=$(tr '\n' ' ' < "$root/tree")
[ "$tree" = "./.hidden ./index.htm " ] || fail "flat: files: $tree"

project "$site" index.htm "$root/out/nested" +
"$builder" p.ifp 2> "$root/nested.err" || fail "nested build: $(cat "$root/nested.err")"
grep -q "images/host is not packed" "$root/nested.err" || fail "nested build: the link out is not named"
! grep -q "/outside" "$root/nested.err" || fail "nested build: the folder out was entered"
run_inkfolio "$root/out/nested"
tree=$(tr '\n' ' ' < "$root/tree")
[ "$tree" = "./css/main.css ./deep/a/b/c/page.html ./deep/home.htm ./images/icons/bg.png ./images/logo.png ./index.htm " ] ||
  fail "nested: files: $tree"
# --subfolders does for one build what the tenth line does.
project "$site" index.htm "$root/out/option"
"$builder" --subfolders p.ifp 2> "$root/option.err" || fail "--subfolders build: $(cat "$root/option.err")"
[ "$(stat -c %s "$root/out/option")" = "$(stat -c %s "$root/out/nested")" ] || fail "--subfolders: another size"

# A real documentation tree.
doc=${DOC_TREE:-/usr/share/doc/python3.11-doc/html}
if [ -f "$doc/index.html" ]; then
  project "$doc" index.html "$root/out/doc" +
  "$builder" --check p.ifp > "$root/doc.check" 2> "$root/doc.check.err"
  echo "check of $doc: exit status $?, $(wc -l < "$root/doc.check") problems; the first ten:"
  head -n 10 "$root/doc.check"
  "$builder" p.ifp 2> "$root/doc.err" || fail "doc build: $(tail -n 3 "$root/doc.err")"
  run_inkfolio "$root/out/doc"
  # Every file of the tree but hidden ones and links leading out of it (Debian's manuals link
  # their shared scripts from /usr/share/javascript).
  real=$(realpath "$doc")
  (cd "$doc" && find -L . -type f ! -path '*/.*' | while IFS= read -r f; do
     case $(realpath "$f") in "$real"/*) printf '%s\n' "$f" ;; esac
   done | LC_ALL=C sort) > "$root/doc.expected"
  diff -q "$root/doc.expected" "$root/tree" > /dev/null ||
    fail "doc: the tree differs: $(diff "$root/doc.expected" "$root/tree" | head -n 5 | tr '\n' ' ')"
  echo "doc: $(wc -l < "$root/tree") files reached the browser"
else
  echo "no documentation tree at $doc: its run is skipped"
fi

[ $failures -eq 0 ] && echo "subfolders end to end: all passed"
exit $((failures > 0))
