#!/usr/bin/env bash
# `cdainfo --disc --tsv --from` that runs out of memory still ends with its outcome line: a
# document within the size limit (the example disc's titles padded to 60 MiB), under an
# address-space limit that the same run with the unpadded document fits in. A sanitizer's
# allocator aborts on a failed request by itself, so only a plain build can show it (make
# test-heap); under one the test is skipped (77).
#   cdainfo_memory_test.sh CDAINFO LIBRARY SOURCE_DIR
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") source=$(readlink -f "$3")
if ldd "$cdainfo" | grep -q 'libasan\.so'; then
    echo "skipped: a sanitizer's allocator aborts on a failed request; make test-heap runs this"
    exit 77
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fixture=$source/tests/fixtures/titles/discid-one-release.json
python3 - "$fixture" "$stage/large.json" <<'PY'
import sys
document = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    out.write(document + b" " * ((60 << 20) - len(document)))
PY

# within KIB DOCUMENT: the run under an address space of KIB KiB.
within() {
    (
        ulimit -v "$1"
        exec "$cdainfo" --plugin "$library" --disc --tsv --from "$2" "$source"/examples/track*.cda
    ) >"$stage/out" 2>"$stage/err"
}
limit=$((32 << 10))
until within "$limit" "$fixture"; do
    limit=$((limit + (16 << 10)))
    if [ "$limit" -gt $((4 << 20)) ]; then
        echo "FAIL: the example document is not taken under 4 GiB of address space:"
        cat "$stage/out" "$stage/err"
        exit 1
    fi
done

within "$limit" "$stage/large.json"
status=$?
expected=$(printf 'outcome\t2\tfailed\tout of memory')
if [ "$status" != 2 ] || [ "$(cat "$stage/out")" != "$expected" ] ||
    ! grep -qx 'cdainfo: out of memory' "$stage/err"; then
    echo "FAIL: 60 MiB of titles under $((limit >> 10)) MiB of address space: exit $status," \
        "standard output:"
    cat -A "$stage/out"
    echo "standard error:"
    cat "$stage/err"
    exit 1
fi
echo "out of memory under $((limit >> 10)) MiB of address space: said, with its outcome line"
