#!/usr/bin/env bash
# Writes the release archives from the built outputs (make native win32 win64 first):
#   OUT/cdafields-VERSION-windows.zip         cdafields.wdx (32-bit DLL), cdafields.wdx64
#                                             (64-bit DLL), pluginst.inf, the documents,
#                                             images/, examples/, cdainfo/win32|win64/cdainfo.exe
#                                             and cdainfo.txt (its manual page as plain text)
#   OUT/cdafields-VERSION-linux-x86_64.tar.gz cdafields.wdx (the .so), pluginst.inf, the
#                                             documents, images/, examples/, cdainfo,
#                                             cdainfo.1 (its manual page) and doublecmd/
#                                             (Double Commander's button for a disc's titles)
#   scripts/package.sh [OUT]                  OUT defaults to dist/
# Every binary is stripped on its way into the package; the build keeps its symbols.
# The archives hold their files at the top, where the host looks for pluginst.inf. The same
# tree gives byte-identical archives: fixed order, modes, owners and times (SOURCE_DATE_EPOCH,
# else the time of the last commit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/dist}
native=$root/build/native win32=$root/build/win32 win64=$root/build/win64
for built in "$native/libcdafields.so" "$native/cdainfo" "$native/cdainfo.1" \
             "$win32/cdafields.dll" "$win32/cdainfo.exe" "$win64/cdafields.dll" \
             "$win64/cdainfo.exe"; do
    [ -f "$built" ] || { echo "package: $built is missing (make native win32 win64)" >&2; exit 1; }
done
# The version CMake gave the build, as cdainfo reports it.
version=$("$native/cdainfo" --version | sed -n '1s/^cdainfo //p')
[ -n "$version" ] || { echo "package: no version from $native/cdainfo --version" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || { echo "package: set SOURCE_DATE_EPOCH (no git history here)" >&2; exit 1; }
export SOURCE_DATE_EPOCH=$epoch  # strip stamps Windows programs with it, not with the time now

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
umask 022
place() {  # source destination mode
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2"
    chmod "$3" "$2"
}
# The documents, the README's picture, and enough of examples/ to repeat the README's commands
# from the package alone: the whole example disc, the odd 16-byte file it explains, the saved
# answer of the web service that gives the disc's titles, and the database they make.
documents_into() {
    place "$root/packaging/pluginst.inf" "$1/pluginst.inf" 644
    for document in README.md LICENSE CHANGELOG.md images/columns.svg; do
        place "$root/$document" "$1/$document" 644
    done
    for example in "$root"/examples/track*.cda "$root"/examples/odd-16-bytes.cda \
        "$root"/examples/cdplayer.ini "$root"/examples/musicbrainz.json; do
        place "$example" "$1/examples/${example##*/}" 644
    done
}

windows=$stage/windows
place "$win32/cdafields.dll" "$windows/cdafields.wdx" 644
place "$win64/cdafields.dll" "$windows/cdafields.wdx64" 644
place "$win32/cdainfo.exe" "$windows/cdainfo/win32/cdainfo.exe" 755
place "$win64/cdainfo.exe" "$windows/cdainfo/win64/cdainfo.exe" 755
documents_into "$windows"
bash "$root/scripts/manual-text.sh" "$native/cdainfo.1" >"$windows/cdainfo.txt"
chmod 644 "$windows/cdainfo.txt"
# Statically linked, cdainfo.exe carries megabytes of symbols that no user needs.
i686-w64-mingw32-strip "$windows/cdainfo/win32/cdainfo.exe"
x86_64-w64-mingw32-strip "$windows/cdainfo/win64/cdainfo.exe"

linux=$stage/linux
place "$native/libcdafields.so" "$linux/cdafields.wdx" 644
place "$native/cdainfo" "$linux/cdainfo" 755
documents_into "$linux"
place "$native/cdainfo.1" "$linux/cdainfo.1" 644
# The button names its script where the README has the package unpacked; Double Commander
# expands $HOME.
place "$root/packaging/doublecmd/fill_titles.lua" "$linux/doublecmd/fill_titles.lua" 644
sed 's|@SCRIPT@|$HOME/.local/lib/cdafields/doublecmd/fill_titles.lua|' \
    "$root/packaging/doublecmd/fill_titles_button.txt.in" >"$linux/doublecmd/fill_titles_button.txt"
chmod 644 "$linux/doublecmd/fill_titles_button.txt"
# Symbols only the dynamic loader needs stay; the symbol table and any debug information go.
strip --strip-unneeded "$linux/cdafields.wdx" "$linux/cdainfo"

mkdir -p "$out"
out=$(cd "$out" && pwd)  # the archives are written from inside the staging folders
zip_name=$out/cdafields-$version-windows.zip
tar_name=$out/cdafields-$version-linux-x86_64.tar.gz
rm -f "$zip_name" "$tar_name"
# zip stores local times: one time zone, one time for every file, the names in one order, no
# folder entries and no extra attributes (owners, further time stamps).
find "$windows" -exec touch -h -d "@$epoch" {} +
(cd "$windows" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -9 "$zip_name" -@)
(cd "$linux" && LC_ALL=C find . -type f | sed 's|^\./||' | LC_ALL=C sort |
    tar --create --file=- --no-recursion --format=gnu --mtime="@$epoch" --owner=0 --group=0 \
        --numeric-owner --mode=go-w --files-from=- |
    gzip -n -9 >"$tar_name")
echo "$zip_name"
echo "$tar_name"
