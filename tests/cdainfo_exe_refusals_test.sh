#!/usr/bin/env bash
# cdainfo.exe's refusals that only Windows can show, under Wine: a plugin of the other word
# size (a DLL header whose machine field says so), a Linux plugin, no plugin beside it, and a
# file the plugin refuses. Each row: the exit status and the one line on standard error.
#   cdainfo_exe_refusals_test.sh win64|win32 WINEPREFIX CDAINFO.EXE LIBRARY.DLL EXAMPLES
set -u
arch=$1 prefix=$2 cdainfo=$(readlink -f "$3") library=$(readlink -f "$4") examples=$(readlink -f "$5")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$here/../scripts/wine-env.sh"
wine_env_setup "$prefix" || exit 1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
track="$examples/track01.cda"

# run STATUS LINE program arguments...: exit STATUS and standard error exactly "cdainfo: LINE"
# (an empty LINE: nothing on standard error; "-": not checked here); Windows line ends are
# dropped first.
run() {
    local want=$1 line=$2; shift 2
    wine_env_run "$arch" "$@" >"$stage/out.raw" 2>"$stage/err.raw"
    local got=$?
    tr -d '\r' <"$stage/out.raw" >"$stage/out"
    tr -d '\r' <"$stage/err.raw" >"$stage/err"
    if [ "$got" != "$want" ]; then
        echo "FAIL: $*: exit $got, expected $want; stderr:"; cat "$stage/err"; fail=1
    elif [ -z "$line" ] && [ -s "$stage/err" ]; then
        echo "FAIL: $*: expected nothing on stderr, got:"; cat "$stage/err"; fail=1
    elif [ -n "$line" ] && [ "$line" != - ] && [ "$(cat "$stage/err")" != "cdainfo: $line" ]; then
        echo "FAIL: $*: expected the one line"; echo "  cdainfo: $line"; echo "got:"; cat "$stage/err"; fail=1
    fi
}

# The headers alone: "MZ", the offset of "PE\0\0" at 0x3C, then the machine (0x14C i386,
# 0x8664 x86-64); and a 64-bit ELF object's identification.
pe() { { printf 'MZ%058d@\000\000\000PE\000\000' 0 | tr 0 '\000'; printf "$1"; printf '%0250d' 0 | tr 0 '\000'; } >"$2"; }
if [ "$arch" = win64 ]; then
    pe '\114\001' "$stage/other.dll"
    other="a 32-bit plugin; this cdainfo is 64-bit: use the 32-bit cdainfo.exe (cdainfo\\win32 in the package) or the 64-bit plugin (cdafields.wdx64)"
else
    pe '\144\206' "$stage/other.dll"
    other="a 64-bit plugin; this cdainfo is 32-bit: use the 64-bit cdainfo.exe (cdainfo\\win64 in the package) or the 32-bit plugin (cdafields.wdx)"
fi
printf '\177ELF\002\001\001\000%056d' 0 | tr 0 '\000' >"$stage/linux.so"

run 2 "$stage/other.dll: $other" "$cdainfo" --plugin "$stage/other.dll" "$track"
run 2 "$stage/other.dll: $other" "$cdainfo" --plugin="$stage/other.dll" --version
run 2 "$stage/linux.so: a Linux plugin, not a Windows DLL: use cdafields.wdx (32-bit) or cdafields.wdx64 (64-bit) from the Windows package" \
    "$cdainfo" --plugin "$stage/linux.so" "$track"
run 0 "" "$cdainfo" --plugin "$library" --version

# A file the plugin refuses: the report says FileError, standard error why.
head -c 15 "$track" >"$stage/short.cda"
run 1 "$stage/short.cda: too short to hold the record's signature (15 bytes; the signature takes the first 16)" \
    "$cdainfo" --plugin "$library" "$stage/short.cda"
grep -q '^  FileError$' "$stage/out" || { echo "FAIL: short.cda: report is not FileError"; cat "$stage/out"; fail=1; }
# The system's words for a missing file are Wine's own.
run 1 - \
    "$cdainfo" --plugin "$library" "$stage/missing.cda"
grep -q "^cdainfo: $stage/missing.cda: no such file (.\+)$" "$stage/err" ||
    { echo "FAIL: missing.cda: $(cat "$stage/err")"; fail=1; }

# Alone in a folder: no plugin found, the places named, --plugin pointed to.
cp "$cdainfo" "$stage/cdainfo.exe"
run 2 - "$stage/cdainfo.exe" --version
[ "$(sed -n 2p "$stage/out")" = "plugin: none found" ] || { echo "FAIL: --version alone: $(cat "$stage/out")"; fail=1; }
err=$(cat "$stage/err")
case "$err" in
    "cdainfo: no plugin found (looked for "*"\\cdafields.dll, "*"): name one with --plugin PATH") ;;
    *) echo "FAIL: cdainfo.exe alone said: $err"; fail=1 ;;
esac
exit $fail
