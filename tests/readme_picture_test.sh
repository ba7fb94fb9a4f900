#!/usr/bin/env bash
# The README's picture is what cdainfo reads of the example disc: drawn again by
# scripts/columns-picture.py from CDAINFO's report on EXAMPLES' twelve tracks, with EXAMPLES'
# database beside a copy of the plugin, it must be PICTURE byte for byte. make test runs it on
# the build, the package check on the unpacked Linux package.
#   readme_picture_test.sh CDAINFO PLUGIN EXAMPLES PICTURE            compare
#   readme_picture_test.sh CDAINFO PLUGIN EXAMPLES PICTURE --update   draw PICTURE again
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cdainfo=$(readlink -f "$1") plugin=$2 examples=$(readlink -f "$3") picture=$4 update=${5:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$plugin" "$examples/cdplayer.ini" "$stage/"
tracks=()
for n in 01 02 03 04 05 06 07 08 09 10 11 12; do tracks+=("$examples/track$n.cda"); done
"$cdainfo" --plugin "$stage/$(basename "$plugin")" --json "${tracks[@]}" >"$stage/report.json" ||
    { echo "FAIL: cdainfo --json on the example tracks exited $?"; exit 1; }
python3 "$root/scripts/columns-picture.py" <"$stage/report.json" >"$stage/columns.svg" ||
    { echo "FAIL: columns-picture.py"; exit 1; }
if [ "$update" = --update ]; then
    cp "$stage/columns.svg" "$picture"
elif ! diff -u "$picture" "$stage/columns.svg"; then
    echo "FAIL: $picture is not the picture of what cdainfo reads of $examples"
    exit 1
fi
