#!/usr/bin/env bash
# The release archives as a user gets them (make dist first):
#   tests/dist_test.sh DIST
# their names and contents, pluginst.inf, the architecture of every binary, that the Linux
# binaries are stripped, the version resource of the DLLs and cdainfo.exe (read back under
# wine64 through the platform's version service) and the asInvoker manifest of both
# cdainfo.exe (as the loader finds it), that the unpacked cdainfo programs find the
# plugin beside them, and that packaging the same tree again gives the same bytes. The
# README as a user reads it: at most 300 lines, its links and picture in both packages, its
# commands run from the unpacked packages (tests/dist/readme_check.py) with the output it
# shows, its picture drawn again from what the packaged cdainfo reads of the packaged examples.
# The manual page: man reads the Linux package's cdainfo.1, and the Windows package's
# cdainfo.txt is that page rendered again, whatever the environment.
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
examples/musicbrainz.json
examples/odd-16-bytes.cda
$(for n in 01 02 03 04 05 06 07 08 09 10 11 12; do echo "examples/track$n.cda"; done)"
contents "$(basename "$zip")" "$(unzip -Z1 "$zip")" "CHANGELOG.md
LICENSE
README.md
cdafields.wdx
cdafields.wdx64
cdainfo.txt
cdainfo/win32/cdainfo.exe
cdainfo/win64/cdainfo.exe
$examples
images/columns.svg
pluginst.inf"
contents "$(basename "$tarball")" "$(tar tzf "$tarball")" "CHANGELOG.md
LICENSE
README.md
cdafields.wdx
cdainfo
cdainfo.1
doublecmd/fill_titles.lua
doublecmd/fill_titles_button.txt
$examples
images/columns.svg
pluginst.inf"
mkdir -p "$work/windows" "$work/linux"
unzip -q "$zip" -d "$work/windows"
tar xzf "$tarball" -C "$work/linux"

for folder in "$work/windows" "$work/linux"; do
    for document in README.md LICENSE CHANGELOG.md images/columns.svg $examples; do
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
# The CHANGELOG's first entry is this release, with its date: the package is the release.
first=$(grep -m1 '^## ' "$root/CHANGELOG.md")
echo "$first" | grep -qxE "## ${version//./\\.} \([0-9]{4}-[0-9]{2}-[0-9]{2}\)" ||
    failed "the CHANGELOG starts with \"$first\", not \"## $version (YYYY-MM-DD)\""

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

# The README speaks to the package's user: short, every link and picture in both packages, and
# every command of it, from unpacking the tarball on, as it says, with the output it shows (the
# titles --fill wrote among the track's fields).
lines=$(wc -l <"$root/README.md")
[ "$lines" -le 300 ] || failed "the README has $lines lines, more than 300"
python3 "$root/tests/dist/readme_check.py" links "$root/README.md" "$work/windows" "$work/linux" ||
    failed "the README's links"
mkdir "$work/user"
python3 "$root/tests/dist/readme_check.py" run "$root/README.md" "$tarball" "$version" \
    "$work/user" || failed "the README's commands in the unpacked Linux package"
bash "$root/tests/readme_picture_test.sh" "$work/linux/cdainfo" "$work/linux/cdafields.wdx" \
    "$work/linux/examples" "$work/linux/images/columns.svg" ||
    failed "the README's picture is not the packaged examples as the packaged cdainfo reads them"

# The manual page, as man shows it from the unpacked Linux package, with the version; and the
# Windows package's text, which is the same page rendered again in another environment: the
# rendering takes nothing from it. Plain ASCII in 78 columns, CRLF line ends.
(cd "$work/linux" && MANPAGER=cat MANWIDTH=80 man ./cdainfo.1) >"$work/man" 2>"$work/man.err" ||
    failed "man ./cdainfo.1 in the unpacked Linux package"
[ -s "$work/man.err" ] && { failed "man ./cdainfo.1 warns:"; cat "$work/man.err"; }
for wanted in "^EXIT STATUS$" "^ *--fill " "^ *--musicbrainz-url URL$" "^cdafields $version  "; do
    grep -q -- "$wanted" "$work/man" || failed "man ./cdainfo.1 shows no line matching \"$wanted\""
done
env -i PATH="$PATH" HOME="$work" TZ=Pacific/Kiritimati LANG=de_DE.UTF-8 COLUMNS=40 \
    MANWIDTH=40 SOURCE_DATE_EPOCH=1 bash "$root/scripts/manual-text.sh" "$work/linux/cdainfo.1" \
    >"$work/cdainfo.txt" 2>"$work/render.err" || failed "rendering the packaged cdainfo.1"
[ -s "$work/render.err" ] && { failed "rendering cdainfo.1 warns:"; cat "$work/render.err"; }
cmp -s "$work/cdainfo.txt" "$work/windows/cdainfo.txt" ||
    failed "the zip's cdainfo.txt is not the packaged cdainfo.1 rendered again"
LC_ALL=C awk '/[^\t -~\r]/ || !/\r$/ || length > 79 { bad = 1 } END { exit bad }' \
    "$work/windows/cdainfo.txt" || failed "cdainfo.txt is not ASCII in 78 columns with CRLF"
grep -q "^EXIT STATUS"$'\r'"$" "$work/windows/cdainfo.txt" ||
    failed "cdainfo.txt has no EXIT STATUS"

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
# In the zip's folder it prints what the Linux package's cdainfo prints of the README's track,
# as far as the track goes; the database lines depend on the Windows folder. Then the README's
# Windows commands, which write nothing.
sample=$(cd "$work/linux" && ./cdainfo examples/track03.cda 2>/dev/null | head -17)
[ "$(echo "$sample" | wc -l)" = 17 ] || failed "the unpacked Linux cdainfo prints no track"
(cd "$work/windows" && "${run_windows[@]}" "$work/windows/cdainfo/win64/cdainfo.exe" \
    examples/track03.cda) 2>/dev/null | tr -d '\r' | grep -v '^run-windows-tests:' | head -17 \
    >"$work/out"
if [ "$(cat "$work/out")" != "$(echo "$sample" | head -17)" ]; then
    failed "the unpacked cdainfo.exe does not print the Linux package's fields of the track"
    diff <(echo "$sample" | head -17) "$work/out"
fi
windows_commands=$(python3 "$root/tests/dist/readme_check.py" windows "$root/README.md")
[ -n "$windows_commands" ] || failed "the README shows no Windows commands"
while read -r program arguments; do
    # shellcheck disable=SC2086  # the README's words, none with a blank inside
    (cd "$work/windows" && "${run_windows[@]}" "$work/windows/${program//\\//}" $arguments) \
        >"$work/out" 2>&1 </dev/null ||
        { failed "the README's \"$program $arguments\""; cat "$work/out"; }
done <<<"$windows_commands"
[ $fail = 0 ] && echo "test-dist: $(basename "$zip") and $(basename "$tarball") are as they should be"
exit $fail
