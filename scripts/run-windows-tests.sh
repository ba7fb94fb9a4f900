#!/usr/bin/env bash
# Runs one Windows test program under Wine, in a prefix created on first use and then reused.
#   scripts/run-windows-tests.sh win64|win32 PREFIX PROGRAM.exe [ARGUMENTS...]
# win64 programs run with wine64. win32 programs run with the 32-bit wine through qemu-i386,
# which this script registers with the kernel's binfmt_misc when it is missing (needs root);
# starting one such process takes most of a minute, so each test program is one process.
# The status is the program's exit code as Wine recorded it (see scripts/wine-run.c), or a
# failure when a signal ended it before its own exit (scripts/wine-reap.c).
set -euo pipefail
arch=$1 prefix=$2 program=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$here/wine-env.sh"

wine_env_setup "$prefix"
prefix=$WINEPREFIX
echo "run-windows-tests: $(basename "$program") ($arch) under $(wine_env_loader_name "$arch") in $prefix"
start=$(date +%s)
status=0
wine_env_run "$arch" "$program" "$@" || status=$?
echo "run-windows-tests: $(basename "$program") ($arch) exited $status after $(($(date +%s) - start)) s"
exit $status
