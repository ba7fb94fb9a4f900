#!/usr/bin/env bash
# cdainfo's exit statuses and outputs, as a script relies on them.
set -u
cdainfo=$1 examples=$2
fail=0
check() {  # expected-status description command...
    local want=$1 what=$2; shift 2
    "$@" >/tmp/cdainfo-out.$$ 2>/tmp/cdainfo-err.$$
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: exit $got, expected $want"; cat /tmp/cdainfo-err.$$; fail=1
    fi
}
check 0 "valid tracks" "$cdainfo" "$examples/track01.cda" "$examples/track12.cda"
grep -q '^  CD Serial  *1034A6B$' /tmp/cdainfo-out.$$ || { echo "FAIL: no serial in table"; fail=1; }
check 1 "a folder with odd files" "$cdainfo" "$examples"
grep -q 'odd-bad-signature.cda' /tmp/cdainfo-out.$$ || { echo "FAIL: folder not listed"; fail=1; }
check 1 "a missing file" "$cdainfo" "$examples/no-such-track.cda"
[ ! -e "$examples/no-such-track.cda" ] || { echo "FAIL: cdainfo created a file"; fail=1; }
check 2 "no arguments" "$cdainfo"
[ "$(wc -l </tmp/cdainfo-err.$$)" = 1 ] || { echo "FAIL: usage error is not one line"; fail=1; }
check 2 "unknown option" "$cdainfo" --frobnicate x
check 2 "a plugin that is not there" "$cdainfo" --plugin /nonexistent/lib.so "$examples/track01.cda"
check 0 "detection text" "$cdainfo" --detect
[ "$(cat /tmp/cdainfo-out.$$)" = 'EXT="CDA" & SIZE=44' ] || { echo "FAIL: --detect"; fail=1; }
check 0 "json" "$cdainfo" --json "$examples/track02.cda"
if command -v python3 >/dev/null; then
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); f=d[0]["fields"]; assert len(f)==20, len(f); assert f[0]=={"field":"CD Serial","unit":None,"result":"String","value":"1034A6B"}, f[0]; assert f[2]["value"]==2' /tmp/cdainfo-out.$$ || { echo "FAIL: json"; fail=1; }
fi
rm -f /tmp/cdainfo-out.$$ /tmp/cdainfo-err.$$
exit $fail
