#!/usr/bin/env bash
# The Windows test runner answers a program's own exit code and hands it its arguments as they
# were given: every verdict of the Windows tests rests on both.
#   windows_runner_test.sh RUN-WINDOWS-TESTS ARCH PREFIX PROGRAM.exe
set -u
runner=("$1" "$2" "$3") arch=$2 program=$4
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
odd='a b"c\d\ `e` $f'

# row STATUS CODE ARGUMENTS...: the program told to exit CODE exits STATUS and prints back CODE
# and each argument.
row() {
    local want=$1
    shift
    "${runner[@]}" "$program" "$@" >"$stage/out.raw" 2>"$stage/err"
    local got=$?
    tr -d '\r' <"$stage/out.raw" | grep -v '^run-windows-tests: ' >"$stage/out"
    printf '[%s]\n' "$@" >"$stage/expected"
    if [ "$got" != "$want" ]; then
        echo "FAIL: $*: status $got, expected $want"; cat "$stage/err"; fail=1
    fi
    if ! diff -u "$stage/expected" "$stage/out"; then
        echo "FAIL: $*: the arguments came back changed"; fail=1
    fi
}

# A program whose Unix process a signal ends before its own exit (as the kernel or a crash of
# the emulator ends it) fails, though Wine's server keeps 0 as its code.
killed() {
    "${runner[@]}" "$program" wait >"$stage/out" 2>"$stage/err" &
    local run=$! pid=
    for _ in $(seq 300); do
        pid=$(pgrep -f "^Z:.*exit_code_program\.exe wait\$" | head -n 1)
        [ -n "$pid" ] && grep -q '\[wait\]' "$stage/out" && break
        sleep 0.2
    done
    if [ -z "$pid" ]; then
        echo "FAIL: killed: the waiting program's process was not found"; fail=1
        wait "$run"
        return
    fi
    kill -KILL "$pid"
    wait "$run"
    local got=$?
    if [ "$got" = 0 ] || ! grep -q "ended by signal 9 before its own exit" "$stage/err"; then
        echo "FAIL: killed: status $got"; cat "$stage/err"; fail=1
    fi
}

row 5 5 "$odd" ""
# Each 32-bit process takes most of a minute: the row above shows the way across to a 32-bit
# program, the rest are the same on both.
if [ "$arch" = win64 ]; then
    row 0 0
    row 1 crash
    killed
fi
[ "$fail" = 0 ] && echo "the runner passes exit codes and arguments through"
exit "$fail"
