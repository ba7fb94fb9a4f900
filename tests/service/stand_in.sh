# Sourced by the tests that ask the stand-in web service:
#   source tests/service/stand_in.sh FIXTURES
# makes a scratch folder, $stage, and starts the service on a free port of 127.0.0.1 with the
# documents of FIXTURES: its address in $base, its log of requests in $stage/log. At exit the
# service is stopped by its process id and $stage removed.
# A proxy from the environment would take the requests elsewhere than 127.0.0.1.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
stage=$(mktemp -d)
server=
stop_stand_in() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$stage"
}
trap stop_stand_in EXIT
python3 "$(dirname "${BASH_SOURCE[0]}")/stand_in_service.py" "$1" "$stage/port" "$stage/log" &
server=$!
for _ in $(seq 100); do [ -s "$stage/port" ] && break; sleep 0.1; done
[ -s "$stage/port" ] || { echo "FAIL: the stand-in service did not start"; exit 1; }
base=http://127.0.0.1:$(cat "$stage/port")
