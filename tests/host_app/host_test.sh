#!/usr/bin/env bash
# The Linux package inside a real file manager: Debian's doublecmd-gtk, with a private HOME and
# configuration in the build tree, under a virtual X server with a window manager. It unpacks
# dist/cdafields-VERSION-linux-x86_64.tar.gz into a plugin folder (with the example disc's
# cdplayer.ini beside it), registers it with an empty detection string, opens examples/ in the
# left panel and a disc the database does not hold in the right one, both in a column view of
# the plugin's fields, and checks what the host did:
#   (a) it mapped the installed cdafields.wdx (/proc/PID/maps);
#   (b) it asked the plugin for its detection string and saved it on exit (doublecmd.xml);
#   (c) it showed the example disc's values: the host's own "copy file details" command puts
#       the shown columns of every file on the clipboard, compared with expected_columns.tsv;
#   (d) it showed the other disc without titles, and, once the package's cdainfo had filled
#       the database beside the plugin from a saved MusicBrainz document, with the titles of
#       expected_filled_columns.tsv, at its next reading of the folder.
# It leaves build/host-test/screenshot.png and screenshot-filled.png to look at. The host is
# closed with its own exit key; only the processes started here are ended, by their ids, and
# every wait has a limit.
#   tests/host_app/host_test.sh [DIST]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(readlink -f "${1:-$root/dist}")
out=$root/build/host-test
home=$out/home
config=$home/.config/doublecmd
plugin_dir=$home/plugins/cdafields
new_disc=$out/new-disc
document=$root/tests/fixtures/titles/discid-one-release.json
started=$(date +%s)
fail=0
failed() { echo "FAIL: $*"; fail=1; }
note() { echo "test-host: $* ($(($(date +%s) - started)) s)"; }

pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do  # the host, then openbox, then the X server
        kill "${pids[i]}" 2>/dev/null && echo "test-host: ended process ${pids[i]}"
    done
    wait "${pids[@]}" 2>/dev/null
}
trap cleanup EXIT

# Waits up to $1 seconds, in steps of a quarter second, for the command after it to succeed.
poll() {
    local limit=$(($1 * 4)) i
    shift
    for ((i = 0; i < limit; ++i)); do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

tarball=$(ls "$dist"/cdafields-*-linux-x86_64.tar.gz 2>/dev/null | head -1)
[ -n "$tarball" ] || { echo "FAIL: no Linux package in $dist (make dist)"; exit 1; }
rm -rf "$out"
mkdir -p "$config" "$plugin_dir"
tar xzf "$tarball" -C "$plugin_dir"
cp "$root/examples/cdplayer.ini" "$plugin_dir/"
installed=$plugin_dir/cdafields.wdx
# The example disc with its last track starting a frame later, in a folder of its own: another
# disc, with its own serial, that the database does not hold. Its timings are the example
# disc's within a frame, so the saved document matches it by them.
python3 "$root/tests/support/track_files.py" "$new_disc" "$root/examples" 1
sed -e "s|@EXAMPLES@|$root/examples/|g" -e "s|@NEW_DISC@|$new_disc/|g" \
    -e "s|@PLUGIN@|$installed|g" "$here/doublecmd.xml.in" >"$config/doublecmd.xml"
cp "$here/shortcuts.scf" "$config/"

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
poll 20 test -s "$out/display" || { echo "FAIL: Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$out/display")
export HOME=$home LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
note "X server on $DISPLAY"

(cd "$home" && exec doublecmd --no-splash --config-dir="$config") >"$out/doublecmd.log" 2>&1 &
host=$!
pids+=($host)
window() { xdotool search --pid "$host" --onlyvisible --name 'Double Commander' 2>/dev/null | head -1; }
shown() { [ -n "$(window)" ]; }
poll 60 shown || { echo "FAIL: no host window"; tail "$out/doublecmd.log"; exit 1; }
note "host window shown"

# (a) The host loaded the installed package's library.
poll 30 grep -qF "$installed" "/proc/$host/maps" || failed "the host did not map $installed"

# Every file of the focused panel marked, then the host's own copy of its shown columns to the
# clipboard, into $2, until it equals $1. The host fills its columns in the background, for
# the rows on screen (the screen is tall enough for every file here), so the copy is repeated
# until the values are in, for at most 30 s. The keys before the marking (a key sequence, or
# none) go with each attempt.
copy_columns() {
    local expected=$1 copy=$2 attempt
    shift 2
    copied() {
        { timeout 5 xclip -o -selection clipboard 2>/dev/null; echo; } >"$copy"
        cmp -s "$expected" "$copy"
    }
    for attempt in $(seq 1 10); do
        timeout 5 xdotool key --clearmodifiers "$@" ctrl+a ctrl+shift+F12
        poll 3 copied && break
    done
    note "columns copied into ${copy##*/} (attempt $attempt)"
    diff -u "$expected" "$copy"
}
screenshot() {
    timeout 20 xwd -root -silent | convert xwd:- "$out/$1" || failed "no $1"
}

# (c) The example disc, in the left panel.
timeout 10 xdotool windowactivate --sync "$(window)"
copy_columns "$here/expected_columns.tsv" "$out/columns.tsv" ||
    failed "the host showed other values than expected_columns.tsv"
screenshot screenshot.png

# (d) The other disc, in the right panel, given most of the width so that its titles show in
# the screenshot: first its values without a title, as the database does not hold it; then
# filled by the package's cdainfo (which loads the plugin beside it, and so writes the database
# the host's plugin reads), and the folder read again (the host keeps a file's values until
# then: without that reading it still shows no title).
awk 'BEGIN { FS = OFS = "\t" } { $7 = $8 = $9 = ""; print }' \
    "$here/expected_filled_columns.tsv" >"$out/expected_unfilled.tsv"
timeout 5 xdotool key --clearmodifiers ctrl+shift+F11 ctrl+shift+F10
copy_columns "$out/expected_unfilled.tsv" "$out/columns-unfilled.tsv" ||
    failed "the host showed other values for the disc not in the database"
database=$plugin_dir/cdplayer.ini
(cd "$out" && timeout 30 "$plugin_dir/cdainfo" --disc --fill --from "$document" "$new_disc") \
    >"$out/fill.log" 2>&1
status=$?
note "cdainfo --disc --fill exited $status"
[ $status = 0 ] || { failed "the fill exited $status"; cat "$out/fill.log"; }
grep -qF "$database" "$out/fill.log" || failed "the fill did not name $database"
cmp -s -n "$(stat -c %s "$root/examples/cdplayer.ini")" "$root/examples/cdplayer.ini" \
    "$database" || failed "the fill changed the example disc's part of the database"
copy_columns "$here/expected_filled_columns.tsv" "$out/columns-filled.tsv" ctrl+r ||
    failed "the host showed other values than expected_filled_columns.tsv after the fill"
screenshot screenshot-filled.png

# The host's own exit key; it writes its configuration as it closes.
timeout 5 xdotool key --clearmodifiers alt+x
gone() { ! kill -0 "$host" 2>/dev/null; }
if poll 30 gone; then
    wait "$host" 2>/dev/null
    note "host closed itself"
else
    failed "the host did not close on Alt+X"
fi

# (b) The detection string the host got from the plugin, as it saved it (XML-escaped).
detect=$(sed -n "/<Path>${installed//\//\\/}<\/Path>/{n;p}" "$config/doublecmd.xml" | sed 's/^ *//')
[ "$detect" = '<DetectString>EXT="CDA" &amp; SIZE=44</DetectString>' ] ||
    failed "saved detection string: $detect"

note "screenshots in $out/screenshot.png and screenshot-filled.png"
[ $fail = 0 ] && note "passed"
exit $fail
