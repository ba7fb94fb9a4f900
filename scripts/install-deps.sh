#!/usr/bin/env bash
# Installs what the build and the tests need, and nothing that is already there.
#   scripts/install-deps.sh run       CMake, g++, libcrypto (cdainfo's disc IDs), nlohmann/json
#                                     (its --from documents; header-only, so the Windows builds
#                                     use the same headers) and libcurl (its --musicbrainz
#                                     lookups): enough for the plugin and cdainfo
#   scripts/install-deps.sh dist      the above plus zip, mingw-w64 (posix thread model),
#                                     GoogleTest's sources (the Windows builds configure their
#                                     tests, though make dist builds none), groff (cdainfo.txt,
#                                     the manual page as text) and man-db (make test-dist reads
#                                     the packaged page with man): what make dist needs
#   scripts/install-deps.sh native    the above plus GoogleTest, Google Benchmark, clang (libFuzzer),
#                                     libdiscid (the disc IDs' oracle in the tests) and Lua 5.1
#                                     (the test of the Double Commander button's script)
#   scripts/install-deps.sh windows   the above plus mingw-w64 (posix thread model), Wine (64- and
#                                     32-bit) and qemu-user, which runs the 32-bit Wine
#   scripts/install-deps.sh host      the file manager the host test runs the plugin in, the Lua
#                                     library it runs the package's button script with, a
#                                     virtual X server, a window manager and the tools that
#                                     drive it and take its picture
set -euo pipefail
want=${1:-native}

pkgs=(cmake make g++ libssl-dev nlohmann-json3-dev libcurl4-openssl-dev)
mingw=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
       binutils-mingw-w64-x86-64)
if [ "$want" = dist ]; then
  pkgs+=(zip googletest "${mingw[@]}" groff-base man-db)
elif [ "$want" != run ]; then
  pkgs+=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev zip libdiscid-dev
         lua5.1)
fi
if [ "$want" = windows ]; then
  pkgs+=("${mingw[@]}" wine wine64 wine32:i386 qemu-user)
fi
if [ "$want" = host ]; then
  pkgs+=(doublecmd-gtk liblua5.1-0 xvfb openbox x11-utils x11-apps xdotool xclip imagemagick)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
  echo "install-deps: missing packages and not root; install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
