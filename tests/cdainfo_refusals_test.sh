#!/usr/bin/env bash
# What cdainfo refuses, with one line on standard error and exit status 2: a folder it cannot
# list, standard output it cannot write, and a --plugin that names no regular file.
#   cdainfo_refusals_test.sh CDAINFO LIBRARY EXAMPLES
# Root lists any folder whatever its mode, so as root the unlistable folder is tried as the
# user "nobody" (setpriv, util-linux), whose search rights stop at its mode 000.
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") examples=$(readlink -f "$3")
stage=$(mktemp -d)
chmod 755 "$stage"
trap 'chmod -R u+rwx "$stage"; rm -rf "$stage"' EXIT
fail=0
refused() {  # description expected-text-on-stderr command...
    local what=$1 text=$2; shift 2
    timeout 20 "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    if [ "$got" != 2 ]; then
        echo "FAIL: $what: exit $got, expected 2"; fail=1
    elif [ "$(wc -l <"$stage/err")" != 1 ] || ! grep -qF -- "$text" "$stage/err"; then
        echo "FAIL: $what: expected one line with \"$text\" on stderr, got:"; cat "$stage/err"; fail=1
    fi
}

mkdir "$stage/locked"
cp "$examples/track01.cda" "$stage/locked/"
chmod 000 "$stage/locked"
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
refused "a folder it cannot list" "$stage/locked: Permission denied" \
    "${as_user[@]}" "$cdainfo" --plugin "$library" "$stage/locked"
refused "standard output that cannot be written" "standard output: No space left on device" \
    sh -c '"$0" --plugin "$1" "$2" >/dev/full' "$cdainfo" "$library" "$examples"
refused "standard output that cannot be written (json)" "No space left on device" \
    sh -c '"$0" --plugin "$1" --json "$2" >/dev/full' "$cdainfo" "$library" "$examples/track01.cda"

mkfifo "$stage/fifo.so"
refused "a FIFO as plugin" "$stage/fifo.so: not a regular file" \
    "$cdainfo" --plugin "$stage/fifo.so" "$examples/track01.cda"
refused "a folder as plugin" "$stage: not a regular file" \
    "$cdainfo" --plugin "$stage" "$examples/track01.cda"
refused "an empty plugin path" "--plugin" "$cdainfo" --plugin "" "$examples/track01.cda"
# A name without a slash is a file in the current folder, not a library on the search path.
(cd "$stage" && refused "a bare name that is no file here" "libc.so.6" \
    "$cdainfo" --plugin libc.so.6 "$examples/track01.cda") || fail=1
cp "$library" "$stage/bare.so"
(cd "$stage" && timeout 20 "$cdainfo" --plugin bare.so "$examples/track01.cda" >/dev/null) ||
    { echo "FAIL: --plugin bare.so did not load ./bare.so"; fail=1; }
exit $fail
