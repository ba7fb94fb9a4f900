#!/usr/bin/env bash
# cdainfo's table and JSON for examples/, with the example disc's cdplayer.ini beside a copy of
# the library, compared with the reviewed baselines in tests/golden/.
#   cdainfo_golden_test.sh CDAINFO LIBRARY SOURCE_DIR            compare
#   cdainfo_golden_test.sh CDAINFO LIBRARY SOURCE_DIR --update   rewrite the baselines (review the diff)
set -u
cdainfo=$1 library=$2 source=$3 update=${4:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$library" "$source/examples/cdplayer.ini" "$stage/"
plugin="$stage/$(basename "$library")"
cd "$source" || exit 1  # the report names files as given: examples/...
fail=0
for form in txt json; do
    flag=
    [ "$form" = json ] && flag=--json
    "$cdainfo" --plugin "$plugin" $flag examples/ >"$stage/out.$form"
    status=$?
    # The odd files and the two files that are no tracks answer FileError: exit 1.
    if [ "$status" != 1 ]; then
        echo "FAIL: cdainfo $flag exited $status, expected 1"
        fail=1
    fi
    golden=tests/golden/examples.$form
    if [ "$update" = --update ]; then
        cp "$stage/out.$form" "$golden"
    elif ! diff -u "$golden" "$stage/out.$form"; then
        echo "FAIL: the $form report differs from $golden"
        fail=1
    fi
done
exit $fail
