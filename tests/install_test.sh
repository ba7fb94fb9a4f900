#!/usr/bin/env bash
# make install into a scratch PREFIX, then the installed cdainfo without --plugin: it finds
# PREFIX/lib/cdafields/cdafields.wdx, which reads the cdplayer.ini put beside it. The manual
# page is in PREFIX/share/man/man1, with the project's version.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail=0
make -C "$root" --no-print-directory install PREFIX="$prefix" >"$prefix.log" 2>&1 ||
    { echo "FAIL: make install"; cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"
cp "$root/examples/cdplayer.ini" "$prefix/lib/cdafields/"
(cd / && "$prefix/bin/cdainfo" "$root/examples/track01.cda") >"$prefix/out" 2>&1 ||
    { echo "FAIL: the installed cdainfo"; cat "$prefix/out"; fail=1; }
grep -q '^  CD Serial  *1034A6B$' "$prefix/out" || { echo "FAIL: no serial"; fail=1; }
grep -q '^  cdplayer,ini entries \[cd title\]  *Lights Along the Coast$' "$prefix/out" ||
    { echo "FAIL: no disc title from the installed cdplayer.ini"; fail=1; }
"$prefix/bin/cdainfo" --version | grep -qx "plugin: $prefix/lib/cdafields/cdafields.wdx" ||
    { echo "FAIL: cdainfo --version does not name the installed plugin"; fail=1; }
version=$(sed -n 's/^project(cdafields VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
page=$prefix/share/man/man1/cdainfo.1
[ -f "$page" ] || { echo "FAIL: make install wrote no $page"; fail=1; }
[ -f "$page" ] && ! grep -q "^\.TH CDAINFO 1 \"\" \"cdafields $version\"" "$page" &&
    { echo "FAIL: $page does not carry the version $version"; fail=1; }
# Double Commander's button names the installed script, which finds cdainfo three folders up.
doublecmd=$prefix/share/cdafields/doublecmd
grep -qxF "    <Param>$doublecmd/fill_titles.lua</Param>" "$doublecmd/fill_titles_button.txt" ||
    { echo "FAIL: the installed button does not name $doublecmd/fill_titles.lua"; fail=1; }
cmp -s "$root/packaging/doublecmd/fill_titles.lua" "$doublecmd/fill_titles.lua" ||
    { echo "FAIL: the button's script is not installed"; fail=1; }
[ -x "$doublecmd/../../../bin/cdainfo" ] || { echo "FAIL: no cdainfo where the script looks"; fail=1; }
[ $fail = 0 ] && echo "test-install: $prefix/bin/cdainfo found its plugin; its manual page and the button are there"
exit $fail
