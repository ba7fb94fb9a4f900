#!/usr/bin/env bash
# cdainfo --json always prints one document that a strict parser accepts: bytes that are not
# UTF-8, in a file name or in a database title, come out as U+FFFD; --detect joins the document.
#   cdainfo_json_test.sh CDAINFO LIBRARY EXAMPLES
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") examples=$(readlink -f "$3")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
# The example disc's database, its title in Latin-1 and a track title cut inside a UTF-8
# character; the library reads it from its own folder.
cp "$library" "$stage/plugin.so"
sed -e 's/^title=.*/title=Caf\xe9 Lights/' -e 's/^0=.*/0=Tide \xc3/' \
    "$examples/cdplayer.ini" >"$stage/cdplayer.ini"
cp "$examples/track01.cda" "$stage/$(printf 'track\xff01.cda')"
cp "$examples/track02.cda" "$stage/ok.cda"

json() {  # expected-status python-check cdainfo-arguments...
    local want=$1 check=$2; shift 2
    "$cdainfo" --plugin "$stage/plugin.so" --json "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    [ "$got" = "$want" ] || { echo "FAIL: cdainfo --json $*: exit $got, expected $want"; fail=1; }
    # Strict: bytes decoded as UTF-8 without replacement, then RFC 8259 JSON.
    python3 - "$stage/out" "$check" <<'PY' || { echo "FAIL: cdainfo --json $*"; cat "$stage/out"; fail=1; }
import json, sys
d = json.loads(open(sys.argv[1], "rb").read().decode("utf-8", "strict"))
def value(report, unit):
    return next(f["value"] for f in report["fields"] if f["unit"] == unit)
exec(sys.argv[2])
PY
}

json 0 'r = d[0]
assert r["file"].endswith("track\ufffd01.cda"), r["file"]
assert value(r, "cd title") == "Caf\ufffd Lights", value(r, "cd title")
assert value(r, "track title") == "Tide \ufffd", value(r, "track title")
assert value(r, "artist") == "The Lanterns"' "$stage/$(printf 'track\xff01.cda')"
json 0 'assert d == {"detect": "EXT=\"CDA\" & SIZE=44", "files": []}, d' --detect
json 0 'assert d["detect"] == "EXT=\"CDA\" & SIZE=44"
assert d["files"][0]["file"].endswith("/ok.cda"), d["files"][0]["file"]
assert d["files"][0]["fields"][2]["value"] == 2, d' --detect "$stage/ok.cda"

# The table keeps the bytes as they are.
"$cdainfo" --plugin "$stage/plugin.so" "$stage/$(printf 'track\xff01.cda')" >"$stage/table"
grep -q "$(printf 'track\xff01.cda')" "$stage/table" || { echo "FAIL: table changed the file name"; fail=1; }
grep -q "$(printf 'Caf\xe9 Lights')" "$stage/table" || { echo "FAIL: table changed the title"; fail=1; }
exit $fail
