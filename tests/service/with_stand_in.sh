#!/usr/bin/env bash
# Runs PROGRAM with the stand-in service listening on 127.0.0.1 (a free port, stopped by its
# process id): its address in CDAFIELDS_STAND_IN_URL, its log of requests in
# CDAFIELDS_STAND_IN_LOG.
#   with_stand_in.sh FIXTURES PROGRAM [ARGUMENT...]
set -u
# A proxy from the environment would take the requests elsewhere than 127.0.0.1.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
fixtures=$(readlink -f "$1")
shift
stage=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$stage"
}
trap cleanup EXIT
python3 "$(dirname "$0")/stand_in_service.py" "$fixtures" "$stage/port" "$stage/log" &
server=$!
for _ in $(seq 100); do [ -s "$stage/port" ] && break; sleep 0.1; done
[ -s "$stage/port" ] || { echo "FAIL: the stand-in service did not start"; exit 1; }
CDAFIELDS_STAND_IN_URL=http://127.0.0.1:$(cat "$stage/port") CDAFIELDS_STAND_IN_LOG=$stage/log "$@"
status=$?
exit "$status"
