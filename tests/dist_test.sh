#!/usr/bin/env bash
# The release archives as a user gets them (make dist first):
#   tests/dist_test.sh DIST
# their names and contents, pluginst.inf, the architecture of every binary, that the Linux
# binaries are stripped, the version resource of the DLLs and cdainfo.exe (read back under
# wine64 through the platform's version service) and the asInvoker manifest of both
# cdainfo.exe (as the loader finds it), that the unpacked cdainfo programs find the
# plugin beside them, that the README's sample output comes out of the package alone, and that
# packaging the same tree again gives the same bytes.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(readlink -f "${1:-$root/dist}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

version=$(sed -n 's/^project(cdafields VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip=$dist/cdafields-$version-windows.zip
tarball=$dist/cdafields-$version-linux-x86_64.tar.gz
[ -f "$zip" ] && [ -f "$tarball" ] || { failed "no $zip or $tarball"; exit 1; }

# The same tree, packaged again, gives the same bytes.
bash "$root/scripts/package.sh" "$work/again" >/dev/null || failed "packaging again"
for archive in "$zip" "$tarball"; do
    cmp -s "$archive" "$work/again/$(basename "$archive")" ||
        failed "packaging again changed $(basename "$archive")"
done
# A rebuild would change the Windows binaries if the linker stamped them with the time.
for built in "$root"/build/win32/cdafields.dll "$root"/build/win64/cdafields.dll; do
    objdump -p "$built" | grep -q 'Time/Date.*1970' || failed "$built carries its link time"
done

contents() {
    [ "$2" = "$3" ] || { failed "$1 holds:"; echo "$2"; echo "expected:"; echo "$3"; }
}
examples="examples/cdplayer.ini
examples/odd-16-bytes.cda
$(for n in 01 02 03 04 05 06 07 08 09 10 11 12; do echo "examples/track$n.cda"; done)"
contents "$(basename "$zip")" "$(unzip -Z1 "$zip")" "CHANGELOG.md
LICENSE
README.md
cdafields.wdx
cdafields.wdx64
cdainfo/win32/cdainfo.exe
cdainfo/win64/cdainfo.exe
$examples
pluginst.inf"
contents "$(basename "$tarball")" "$(tar tzf "$tarball")" "CHANGELOG.md
LICENSE
README.md
cdafields.wdx
cdainfo
doublecmd/fill_titles.lua
doublecmd/fill_titles_button.txt
$examples
pluginst.inf"
mkdir -p "$work/windows" "$work/linux"
unzip -q "$zip" -d "$work/windows"
tar xzf "$tarball" -C "$work/linux"

for folder in "$work/windows" "$work/linux"; do
    for document in README.md LICENSE CHANGELOG.md $examples; do
        cmp -s "$root/$document" "$folder/$document" || failed "$document differs in the package"
    done
    python3 - "$folder/pluginst.inf" <<'PY' || failed "$folder/pluginst.inf"
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.read(sys.argv[1])
assert ini.sections() == ["plugininstall"], ini.sections()
keys = dict(ini["plugininstall"])
assert sorted(keys) == ["defaultdir", "description", "file", "type"], keys
assert (keys["type"], keys["file"], keys["defaultdir"]) == ("wdx", "cdafields.wdx", "cdafields"), keys
assert keys["description"].strip() and "\n" not in keys["description"], keys
PY
done
# The CHANGELOG's first entry is this release.
first=$(grep -m1 '^## ' "$root/CHANGELOG.md")
case $first in "## $version "*) ;; *) failed "the CHANGELOG starts with \"$first\", not $version" ;; esac

architecture() {  # file expected-format
    local got
    got=$(objdump -f "$1" | sed -n 's/.*file format //p')
    [ "$got" = "$2" ] || failed "$1 is $got, expected $2"
}
architecture "$work/windows/cdafields.wdx" pei-i386
architecture "$work/windows/cdafields.wdx64" pei-x86-64
architecture "$work/windows/cdainfo/win32/cdainfo.exe" pei-i386
architecture "$work/windows/cdainfo/win64/cdainfo.exe" pei-x86-64
architecture "$work/linux/cdafields.wdx" elf64-x86-64
architecture "$work/linux/cdainfo" elf64-x86-64

# The Linux binaries carry no symbol table and no debug information; the build keeps its own.
sections() { readelf -S --wide "$1" | grep -oE '\.(symtab|debug_[a-z_]+)' | sort -u | tr '\n' ' '; }
for binary in "$work/linux/cdafields.wdx" "$work/linux/cdainfo"; do
    [ -z "$(sections "$binary")" ] || failed "$(basename "$binary") holds $(sections "$binary")"
done
case $(sections "$root/build/native/libcdafields.so") in
    *.symtab*) ;;
    *) failed "build/native/libcdafields.so lost its symbol table" ;;
esac

# The README's sample output, from the unpacked Linux package alone: its sample database beside
# the plugin, then the command the README shows, run in the package's folder.
sample=$(sed -n '/^\$ \.\/cdainfo examples\/track03\.cda$/,/^```$/p' "$work/linux/README.md" |
    sed '1d;$d')
[ -n "$sample" ] || failed "the README shows no \"\$ ./cdainfo examples/track03.cda\" sample"
cp "$work/linux/examples/cdplayer.ini" "$work/linux/cdplayer.ini"
(cd "$work/linux" && ./cdainfo examples/track03.cda) >"$work/out" 2>&1
if [ "$(cat "$work/out")" != "$sample" ]; then
    failed "the package's cdainfo does not print the README's sample"
    diff <(echo "$sample") "$work/out"
fi
rm "$work/linux/cdplayer.ini"

# The README's disc example, from the unpacked package: the whole example disc and its IDs.
(cd "$work/linux" && ./cdainfo --disc examples/) >"$work/out" 2>&1
grep -q "^  whole disc: the serial is the checksum of these 12 tracks$" "$work/out" &&
    grep -q "^  MusicBrainz   ztGBmg.jqqb3WtT3h6jO1hTYXHE-$" "$work/out" ||
    { failed "the package's examples are not the whole disc"; cat "$work/out"; }

# The unpacked Linux cdainfo loads the cdafields.wdx beside it.
(cd "$work" && linux/cdainfo "$root/examples/track01.cda") >"$work/out" 2>&1 &&
    grep -q '^  CD Serial  *1034A6B$' "$work/out" || { failed "unpacked cdainfo"; cat "$work/out"; }
"$work/linux/cdainfo" --version >"$work/out"
[ "$(cat "$work/out")" = "cdainfo $version
plugin: $work/linux/cdafields.wdx" ] || { failed "unpacked cdainfo --version"; cat "$work/out"; }

# Under wine64: the version resource of both DLLs and both cdainfo.exe, the manifest of both
# cdainfo.exe, and the 64-bit cdainfo.exe, which finds cdafields.wdx64 two folders up.
run_windows=("$root/scripts/run-windows-tests.sh" win64 "$root/build/wineprefix")
"${run_windows[@]}" "$root/build/win64/version_resource.exe" "$version" \
    "$work/windows/cdafields.wdx" cdafields.wdx "$work/windows/cdafields.wdx64" cdafields.wdx64 \
    "$work/windows/cdainfo/win32/cdainfo.exe" cdainfo.exe \
    "$work/windows/cdainfo/win64/cdainfo.exe" cdainfo.exe >"$work/out" 2>&1 ||
    { failed "the version resource or the manifest"; cat "$work/out"; }
# In the zip's folder it prints the README's sample as far as the track goes; the database
# lines depend on the Windows folder.
(cd "$work/windows" && "${run_windows[@]}" "$work/windows/cdainfo/win64/cdainfo.exe" \
    examples/track03.cda) 2>/dev/null | tr -d '\r' | grep -v '^run-windows-tests:' | head -17 \
    >"$work/out"
if [ "$(cat "$work/out")" != "$(echo "$sample" | head -17)" ]; then
    failed "the unpacked cdainfo.exe does not print the README's sample"
    diff <(echo "$sample" | head -17) "$work/out"
fi
[ $fail = 0 ] && echo "test-dist: $(basename "$zip") and $(basename "$tarball") are as they should be"
exit $fail
