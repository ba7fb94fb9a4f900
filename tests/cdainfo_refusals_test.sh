#!/usr/bin/env bash
# Every refusal of cdainfo, one row each: the exit status, and the one line on standard error
# that says what and why. Usage errors, a missing or unusable plugin, a folder it cannot list
# or that holds no files, output it cannot write (status 2, or 0 for the empty folder), and
# each reason a file gives FileError (status 1, the report unchanged).
#   cdainfo_refusals_test.sh CDAINFO LIBRARY EXAMPLES
# Root reads and lists anything whatever its mode, so as root the permission rows run as the
# user "nobody" (setpriv, util-linux), whose rights stop at the mode.
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") examples=$(readlink -f "$3")
stage=$(mktemp -d)
chmod 755 "$stage"
trap 'chmod -R u+rwx "$stage"; rm -rf "$stage"' EXIT
fail=0
track="$examples/track01.cda"

# expect STATUS LINE command...: exit STATUS and standard error exactly "cdainfo: LINE"; an
# empty LINE means nothing on standard error. A LINE ending in "..." needs only that start.
expect() {
    local want=$1 line=$2; shift 2
    timeout 20 "$@" >"$stage/out" 2>"$stage/err"
    local got=$? err
    err=$(cat "$stage/err")
    if [ "$got" != "$want" ]; then
        echo "FAIL: $*: exit $got, expected $want; stderr:"; cat "$stage/err"; fail=1
    elif [ -z "$line" ]; then
        [ ! -s "$stage/err" ] || { echo "FAIL: $*: expected nothing on stderr, got:"; cat "$stage/err"; fail=1; }
    elif [ "$(wc -l <"$stage/err")" != 1 ] ||
         { [ "${line%...}" = "$line" ] && [ "$err" != "cdainfo: $line" ]; } ||
         [[ "$err" != "cdainfo: ${line%...}"* ]]; then
        echo "FAIL: $*: expected the one line"
        echo "  cdainfo: $line"
        echo "got:"; cat "$stage/err"; fail=1
    fi
}
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)

# The command line.
see=" (see cdainfo --help)"
expect 2 "no file or folder named$see" "$cdainfo" --plugin "$library"
expect 2 "unknown option --frobnicate$see" "$cdainfo" --frobnicate "$track"
expect 2 "--help takes nothing else, not $track$see" "$cdainfo" --help "$track"
expect 2 "--help takes nothing else, not --plugin$see" "$cdainfo" --plugin "$library" --help
expect 2 "--version takes nothing but --plugin, not $track$see" "$cdainfo" --version "$track"
expect 2 "--version takes nothing but --plugin, not --json$see" "$cdainfo" --json --version
expect 2 "--help and --version do not go together$see" "$cdainfo" --help --version
expect 2 "--plugin needs a path$see" "$cdainfo" "$track" --plugin
expect 2 "--plugin needs a path, not an empty one$see" "$cdainfo" --plugin "" "$track"
expect 2 "--plugin needs a path, not an empty one$see" "$cdainfo" --plugin= "$track"
expect 2 "--plugin given twice: $library and x.so$see" "$cdainfo" --plugin "$library" --plugin=x.so "$track"
expect 0 "" "$cdainfo" --plugin="$library" "$track"
expect 0 "" "$cdainfo" --help
expect 0 "" "$cdainfo" "--plugin=$library" --version
grep -qx "plugin: $library" "$stage/out" || { echo "FAIL: --plugin=PATH --version: $(cat "$stage/out")"; fail=1; }

# No plugin where cdainfo looks: the places, and --plugin. --version still tells the version.
mkdir -p "$stage/alone/bin"
cp "$cdainfo" "$stage/alone/bin/cdainfo"
none="no plugin found (looked for $stage/alone/bin/libcdafields.so, $stage/alone/bin/cdafields.wdx, $stage/alone/lib/cdafields/cdafields.wdx): name one with --plugin PATH"
expect 2 "$none" "$stage/alone/bin/cdainfo" "$track"
expect 2 "$none" "$stage/alone/bin/cdainfo" --version
[ "$(sed -n 2p "$stage/out")" = "plugin: none found" ] && grep -q '^cdainfo [0-9]' "$stage/out" ||
    { echo "FAIL: --version without a plugin printed:"; cat "$stage/out"; fail=1; }
# The package's name beside it is found, and named as found.
cp "$library" "$stage/alone/bin/cdafields.wdx"
expect 0 "" "$stage/alone/bin/cdainfo" --version
grep -qx "plugin: $stage/alone/bin/cdafields.wdx" "$stage/out" || { echo "FAIL: --version: $(cat "$stage/out")"; fail=1; }

# A plugin that cannot be loaded: every line names the file.
mkfifo "$stage/fifo.so"
cp "$library" "$stage/locked.so"
chmod 000 "$stage/locked.so"
libc=$(ldd "$cdainfo" | awk '$1 ~ /^libc\.so/ { print $3 }')
# The headers alone: a 32-bit ELF object, and a 32-bit and a 64-bit Windows DLL ("MZ", the
# offset of "PE\0\0" at 0x3C, then the machine: 0x14C i386, 0x8664 x86-64).
printf '\177ELF\001\001\001\000%044d' 0 | tr 0 '\000' >"$stage/elf32.so"
pe() { { printf 'MZ%058d@\000\000\000PE\000\000' 0 | tr 0 '\000'; printf "$1"; printf '%0250d' 0 | tr 0 '\000'; } >"$2"; }
pe '\114\001' "$stage/dll32.dll"
pe '\144\206' "$stage/dll64.dll"
cannot="cannot load the plugin"
expect 2 "/nonexistent/lib.so: $cannot: no such file (No such file or directory)" \
    "$cdainfo" --plugin /nonexistent/lib.so "$track"
expect 2 "/nonexistent/lib.so: $cannot: no such file (No such file or directory)" \
    "$cdainfo" --plugin /nonexistent/lib.so --version
expect 2 "$stage/fifo.so: $cannot: not a regular file (a FIFO)" "$cdainfo" --plugin "$stage/fifo.so" "$track"
expect 2 "$stage: $cannot: not a regular file (a folder)" "$cdainfo" --plugin "$stage" "$track"
expect 2 "$stage/locked.so: $cannot: permission denied (Permission denied)" \
    "${as_user[@]}" "$cdainfo" --plugin "$stage/locked.so" "$track"
expect 2 "$track: $cannot (..." "$cdainfo" --plugin "$track" "$track"
expect 2 "$libc: not a content plugin: it does not export ContentGetDetectString" \
    "$cdainfo" --plugin "$libc" "$track"
expect 2 "$stage/elf32.so: a 32-bit plugin; this cdainfo is 64-bit and loads only 64-bit plugins" \
    "$cdainfo" --plugin "$stage/elf32.so" "$track"
for dll in dll32 dll64; do
    expect 2 "$stage/$dll.dll: a Windows DLL, not a Linux plugin: use cdafields.wdx from the Linux package" \
        "$cdainfo" --plugin "$stage/$dll.dll" "$track"
done
# A name without a slash is the file in the current folder, not a library on the search path.
(cd "$stage" && expect 2 "./libc.so.6: $cannot: no such file (No such file or directory)" \
    "$cdainfo" --plugin libc.so.6 "$track"; exit $fail) || fail=1
cp "$library" "$stage/bare.so"
(cd "$stage" && expect 0 "" "$cdainfo" --plugin bare.so "$track"; exit $fail) || fail=1

# Folders and standard output.
mkdir -p "$stage/empty" "$stage/only-folders/sub" "$stage/unlisted"
cp "$track" "$stage/unlisted/"
chmod 000 "$stage/unlisted"
expect 0 "$stage/empty: no files in this folder (it is empty)" "$cdainfo" --plugin "$library" "$stage/empty"
expect 0 "$stage/only-folders: no files in this folder (only subfolders, which cdainfo does not read)" \
    "$cdainfo" --plugin "$library" "$stage/only-folders"
expect 2 "$stage/unlisted: cannot list the folder (Permission denied)" \
    "${as_user[@]}" "$cdainfo" --plugin "$library" "$stage/unlisted"
expect 2 "cannot write to standard output: No space left on device" \
    sh -c '"$0" --plugin "$1" "$2" >/dev/full' "$cdainfo" "$library" "$examples"
expect 2 "cannot write to standard output: No space left on device" \
    sh -c '"$0" --plugin "$1" --json "$2" >/dev/full' "$cdainfo" "$library" "$track"

# Why a file gives FileError. The report stays as it was ("FileError"), the status 1.
head -c 44 "$track" >"$stage/good.cda"
: >"$stage/empty.cda"
head -c 15 "$track" >"$stage/15-bytes.cda"
head -c 16 "$track" >"$stage/16-bytes.cda"
head -c 43 "$track" >"$stage/43-bytes.cda"
{ printf 'RIFX'; tail -c 40 "$track"; } >"$stage/riffx.cda"
cp "$track" "$stage/unreadable.cda"
chmod 000 "$stage/unreadable.cda"
cp "$track" "$stage/held.cda"
cp "$track" "$stage/track?1.cda"
mkfifo "$stage/fifo.cda"
signature="the signature takes the first 16"
file_error() {  # LINE FILE [cdainfo prefix...]
    local line=$1 file=$2; shift 2
    expect 1 "$file: $line" "$@" "$cdainfo" --plugin "$library" "$file"
    grep -q '^  FileError$' "$stage/out" || { echo "FAIL: $file: report is not FileError"; cat "$stage/out"; fail=1; }
}
file_error "no such file (No such file or directory)" "$stage/missing.cda"
file_error "no such file (Not a directory)" "$stage/good.cda/track01.cda"
file_error "not a regular file (a FIFO)" "$stage/fifo.cda"
file_error "permission denied (Permission denied)" "$stage/unreadable.cda" "${as_user[@]}"
file_error "too short to hold the record's signature (0 bytes; $signature)" "$stage/empty.cda"
file_error "too short to hold the record's signature (15 bytes; $signature)" "$stage/15-bytes.cda"
file_error "not a track record (it does not start with \"RIFF\", a size and \"CDDAfmt \")" "$stage/riffx.cda"
file_error "a name with a wildcard (* or ? never names one file, so the plugin reads none)" "$stage/track?1.cda"
expect 1 '"": an empty name (it names no file)' "$cdainfo" --plugin "$library" ""
# An exclusive lock held elsewhere (here by this shell, on its own open of the file) refuses
# the plugin's shared one.
exec 8<"$stage/held.cda"
flock -x 8
file_error "held by another program (another program holds an exclusive lock on it)" "$stage/held.cda"
exec 8<&-
# What reads is no refusal: a short file whose signature is whole answers zeros.
for ok in good 16-bytes 43-bytes; do
    expect 0 "" "$cdainfo" --plugin "$library" "$stage/$ok.cda"
done
# One line per refused file, after the report, in the order of the report.
expect 1 "$stage/missing.cda: no such file (No such file or directory)" \
    "$cdainfo" --plugin "$library" "$stage/good.cda" "$stage/missing.cda"
"$cdainfo" --plugin "$library" "$stage/missing.cda" "$stage/good.cda" "$stage/riffx.cda" \
    >/dev/null 2>"$stage/err"
[ "$(cut -d: -f2 "$stage/err" | tr -d ' ' | tr '\n' ' ')" = "$stage/missing.cda $stage/riffx.cda " ] ||
    { echo "FAIL: the lines for two refused files:"; cat "$stage/err"; fail=1; }
exit $fail
