#!/usr/bin/env bash
# cdainfo starts without the web and hash libraries: it links neither libcurl nor libcrypto,
# its plain report loads nothing but what it and the plugin link, and on a system that has
# neither library the report runs while --disc and then --musicbrainz each refuse in one line
# naming the library and its package. That system is a folder holding cdainfo, the plugin, the
# example disc and the libraries they link, run as the root of a private mount namespace
# (unshare, util-linux), which needs root; as another user only the first checks run.
#   cdainfo_without_libraries_test.sh CDAINFO LIBRARY EXAMPLES
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") examples=$(readlink -f "$3")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
failed() { echo "FAIL: $*"; cat "$stage/out" "$stage/err"; fail=1; }

# The paths of the libraries a binary links, the loader included, as ldd resolves them.
linked() {
    ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'
}

linked "$cdainfo" >"$stage/out"
: >"$stage/err"
if grep -E 'lib(curl|ssl|crypto)' "$stage/out" >/dev/null; then
    failed "cdainfo links the web or hash library"
fi

# Which libraries a run initialises, by the loader's own account.
initialised() {
    LD_DEBUG=libs "$@" 2>&1 >/dev/null | sed -n 's/.*calling init: //p' | xargs -rn1 basename |
        sort -u
}
{ linked "$cdainfo"; linked "$library"; echo "$library"; } | xargs -n1 basename | sort -u \
    >"$stage/linked"
initialised "$cdainfo" --plugin "$library" "$examples/track01.cda" >"$stage/plain"
comm -23 "$stage/plain" "$stage/linked" >"$stage/out"
[ ! -s "$stage/out" ] || failed "the plain report loads more than cdainfo and the plugin link:"
# The same account shows a library loaded later, or the check above would prove nothing.
initialised "$cdainfo" --plugin "$library" --disc "$examples"/track*.cda >"$stage/out"
grep -q '^libcrypto\.so\.3$' "$stage/out" || failed "--disc loads no libcrypto.so.3; it loads:"

if [ "$(id -u)" != 0 ]; then
    echo "the runs on a system without the libraries need root (a private mount namespace)"
    [ "$fail" = 0 ] && exit 77
    exit 1
fi

# The system: the loader finds libraries only in the folders it searches by default, since
# the root holds no cache of them.
root=$stage/root
mkdir -p "$root/proc" "$root/disc"
install_libraries() {
    local path
    for path in $(linked "$1"); do
        mkdir -p "$root$(dirname "$path")"
        cp -L "$path" "$root$path"
    done
}
install_libraries "$cdainfo"
install_libraries "$library"
cp "$cdainfo" "$root/cdainfo"
cp "$library" "$root/plugin.so"
cp "$examples"/track*.cda "$root/disc/"
# The system's own /proc, which sanitizer builds read; no variable of this environment.
in_root() { env -i unshare --mount --root="$root" --mount-proc /cdainfo --plugin=/plugin.so "$@"; }

# expect DESCRIPTION STATUS LINE ARGUMENT...: exit STATUS and standard error the one line
# "cdainfo: LINE".
expect() {
    local what=$1 want=$2 line=$3; shift 3
    in_root "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    if [ "$got" != "$want" ]; then
        failed "$what: exit $got, expected $want"
    elif [ "$(cat "$stage/err")" != "cdainfo: $line" ]; then
        echo "FAIL: $what: expected the one line"
        echo "  cdainfo: $line"
        echo "got:"; cat "$stage/err"; fail=1
    fi
}

in_root /disc/track01.cda >"$stage/out" 2>"$stage/err"
status=$?
[ "$status" = 0 ] || failed "the plain report without the libraries: exit $status"
grep -qE '^  CD Serial +1034A6B$' "$stage/out" || failed "the plain report without the libraries"

missing="cannot open shared object file: No such file or directory"
expect "--disc without libcrypto" 2 \
    "--disc needs libcrypto, which cannot be loaded (libcrypto.so.3: $missing); install the package that holds it (libssl3 on Debian 12)" \
    --disc /disc

# With libcrypto, found where the system keeps the C library.
crypto=$(dirname "$(linked "$cdainfo" | grep -m1 '/libc\.so\.6$')")/libcrypto.so.3
[ -f "$crypto" ] || { echo "FAIL: no $crypto on this system"; exit 1; }
install_libraries "$crypto"
mkdir -p "$root$(dirname "$crypto")"
cp -L "$crypto" "$root$crypto"
in_root --disc /disc >"$stage/out" 2>"$stage/err"
status=$?
[ "$status" = 0 ] || failed "--disc with libcrypto alone: exit $status"
grep -qF "  MusicBrainz   ztGBmg.jqqb3WtT3h6jO1hTYXHE-" "$stage/out" ||
    failed "--disc with libcrypto alone: no disc ID"
# The address is never asked: the library is missing before any request.
expect "--musicbrainz without libcurl" 2 \
    "--musicbrainz needs libcurl, which cannot be loaded (libcurl.so.4: $missing); install the package that holds it (libcurl4 on Debian 12)" \
    --disc --musicbrainz --musicbrainz-url http://127.0.0.1:9/ws/2 /disc

exit "$fail"
