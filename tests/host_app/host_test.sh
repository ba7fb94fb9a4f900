#!/usr/bin/env bash
# The Linux package inside a real file manager: Debian's doublecmd-gtk, with a private HOME and
# configuration in the build tree, under a virtual X server with a window manager. It unpacks
# dist/cdafields-VERSION-linux-x86_64.tar.gz where the README has it unpacked
# (~/.local/lib/cdafields, with the example disc's cdplayer.ini beside it), registers the plugin
# with an empty detection string, opens examples/ in the left panel and a disc the database
# does not hold in the right one, both in a column view of the plugin's fields, and checks what
# the host did:
#   (a) it mapped the installed cdafields.wdx (/proc/PID/maps);
#   (b) it asked the plugin for its detection string and saved it on exit (doublecmd.xml);
#   (c) it showed the example disc's values: the host's own "copy file details" command puts
#       the shown columns of every file on the clipboard, compared with expected_columns.tsv;
#   (d) it showed the other disc without titles, and, once the package's cdainfo had filled
#       the database beside the plugin from a saved MusicBrainz document, with the titles of
#       expected_filled_columns.tsv, at its next reading of the folder;
#   (e) the package's button, pasted into the toolbar from its file as a user does and
#       clicked, in folders of that disc in the right panel's further tabs, the web service a
#       stand-in on 127.0.0.1: one release, in a folder whose name holds blanks, quotes, "&",
#       "$", backquotes and letters beyond ASCII, shown in the panel without a key; two
#       releases, the second picked from the list; MusicBrainz without a release and the CDDB
#       service (the same stand-in) with an entry; the list cancelled, then the service gone,
#       neither writing a byte; a saved document beside the tracks, then a second click
#       declining to replace its titles; a folder without track files. Each time the test
#       waits for the dialog the script opens, by its title.
# It leaves build/host-test/screenshot.png, screenshot-filled.png and button-*.png to look at.
# The host is closed with its own exit key; only the processes started here are ended, by
# their ids, and every wait has a limit.
#   tests/host_app/host_test.sh [DIST]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(readlink -f "${1:-$root/dist}")
out=$root/build/host-test
home=$out/home
config=$home/.config/doublecmd
plugin_dir=$home/.local/lib/cdafields
new_disc=$out/new-disc
document=$root/tests/fixtures/titles/discid-one-release.json
# The folders of (e), each a tab of the right panel after new-disc's, in this order.
named_folder="$out/Café Ünïcødé – it's a \"disc\" & \$HOME \`id\`"
two_folder=$out/button-two
cddb_folder=$out/button-cddb
cancel_folder=$out/button-cancel
saved_folder=$out/button-saved
empty_folder=$out/button-empty
button_folders=("$named_folder" "$two_folder" "$cddb_folder" "$cancel_folder" "$saved_folder"
    "$empty_folder")
started=$(date +%s)
fail=0
failed() { echo "FAIL: $*"; fail=1; }
note() { echo "test-host: $* ($(($(date +%s) - started)) s)"; }

pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do  # the host, openbox, the X server, the service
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
for folder in "$named_folder" "$two_folder" "$cddb_folder" "$cancel_folder" "$saved_folder"; do
    python3 "$root/tests/support/track_files.py" "$folder" "$root/examples" 1
done
cp "$document" "$saved_folder/titles.json"
mkdir -p "$empty_folder"
echo "no tracks here" >"$empty_folder/notes.txt"
# The names go into XML escaped; the right panel's tab is repeated for each folder of (e).
python3 - "$here/doublecmd.xml.in" "$config/doublecmd.xml" "$root/examples/" "$new_disc/" \
    "$installed" "${button_folders[@]}" <<'PY'
import re, sys
from xml.sax.saxutils import escape
template, target, examples, new_disc, plugin, *folders = sys.argv[1:]
text = open(template, encoding="utf-8").read()
right = re.search(r"<Right>.*?(\s*<Tab>.*?</Tab>)", text, re.S).group(1)
tabs = "".join(right.replace("@NEW_DISC@", escape(folder + "/")) for folder in folders)
text = text.replace(right, right + tabs, 1)
for name, value in (("EXAMPLES", examples), ("NEW_DISC", new_disc), ("PLUGIN", plugin)):
    text = text.replace(f"@{name}@", escape(value))
open(target, "w", encoding="utf-8").write(text)
PY
cp "$here/shortcuts.scf" "$config/"

# The stand-in web service, whose answer the test switches through $out/scenario; the host
# and the programs it starts ask it, not MusicBrainz or the CDDB service. The contact is an
# e-mail address, so that the button asks the CDDB service for a disc MusicBrainz lacks.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
echo one >"$out/scenario"
python3 "$root/tests/service/stand_in_service.py" "$root/tests/fixtures/titles" "$out/port" \
    "$out/service.log" "$out/scenario" &
service=$!
pids+=($service)
poll 20 test -s "$out/port" || { echo "FAIL: the stand-in service did not start"; exit 1; }
export CDAFIELDS_MUSICBRAINZ_URL=http://127.0.0.1:$(cat "$out/port")/switch/ws/2
export CDAFIELDS_CDDB_URL=http://127.0.0.1:$(cat "$out/port")/switch/~cddb/cddb.cgi
export CDAFIELDS_CONTACT=test@example.org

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
window() { xdotool search --all --pid "$host" --onlyvisible --name 'Double Commander' 2>/dev/null | head -1; }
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

# (e) The package's button. Each folder of (e) holds (d)'s disc, which the database is made to
# lack again before a fill; the expected columns of a fill of the second release are (d)'s with
# its title.
reset_database() { cp "$root/examples/cdplayer.ini" "$database"; }
awk 'BEGIN { FS = OFS = "\t" } { $9 = "Remastered: Lights Along the Coast"; print }' \
    "$here/expected_filled_columns.tsv" >"$out/expected_second_release.tsv"
# The button file, as the package ships it, on the clipboard, and pasted into the empty toolbar
# with the toolbar's own menu (its items: Edit, Paste); the button is then the toolbar's first.
xclip -quiet -selection clipboard -i "$plugin_dir/doublecmd/fill_titles_button.txt" \
    >/dev/null 2>&1 &
clipboard_owner=$!
# The menu is a window of the host's own, one more than it shows before: the keys wait for
# it, since keys sent before it opens go to the panel, and the menu, opened after them, would
# then take the keys of every step after.
shown_windows() { xdotool search --all --pid "$host" --onlyvisible 2>/dev/null | wc -l; }
windows_before=$(shown_windows)
timeout 5 xdotool mousemove 300 57 click 3
menu_open() { [ "$(shown_windows)" -gt "$windows_before" ]; }
poll 30 menu_open || failed "the toolbar's menu did not open"
note "toolbar menu open ($windows_before windows before, $(shown_windows) now)"
timeout 5 xdotool key Down Down Return
kill "$clipboard_owner" 2>/dev/null
wait "$clipboard_owner" 2>/dev/null
# The mouse then goes where no tooltip or highlight shows in the screenshots.
click_button() { timeout 5 xdotool mousemove 13 57 click 1 mousemove 1270 57; }
# The host's visible dialog of the script (titled "cdafields: ..."), in $dialog and
# $dialog_title, once there is one.
find_dialog() {
    dialog=$(xdotool search --all --pid "$host" --onlyvisible --name '^cdafields: ' 2>/dev/null | head -1)
    [ -n "$dialog" ] && dialog_title=$(xdotool getwindowname "$dialog" 2>/dev/null)
}
# Waits up to a minute for the dialog titled $1, the step $2 awaits. Another dialog is said,
# shown in button-unexpected-dialog.png and closed, so that the steps after can go on.
await() {
    if ! poll 60 find_dialog; then
        failed "$2: no dialog \"$1\""
        return 1
    fi
    [ "$dialog_title" = "$1" ] && return 0
    failed "$2: the dialog \"$dialog_title\", not \"$1\""
    screenshot button-unexpected-dialog.png
    answer Escape
    return 1
}
# Keys to the dialog found last, and a wait until it has gone.
answer() {
    timeout 5 xdotool windowactivate --sync "$dialog" key --clearmodifiers "$@"
    gone_dialog() { ! xdotool getwindowname "$dialog" >/dev/null 2>&1; }
    poll 10 gone_dialog || failed "the dialog stayed after $*"
}
next_tab() { timeout 5 xdotool key --clearmodifiers ctrl+shift+F9; }

# One release, in the folder with the odd name: written, the panel read again by the script.
# The columns are first seen without titles, so that a fill cannot be shown by a first reading.
reset_database
next_tab
copy_columns "$out/expected_unfilled.tsv" "$out/columns-button-before.tsv" ||
    failed "the folder with the odd name showed other values before the button"
click_button
if await "cdafields: titles written" "one release"; then
    screenshot button-one-release.png
    answer Return
fi
copy_columns "$here/expected_filled_columns.tsv" "$out/columns-button-one.tsv" ||
    failed "after the button, the host showed other values than expected_filled_columns.tsv"
screenshot button-one-release-filled.png
note "button: one release, in the folder with the odd name"

# Two releases: the list, the second picked (the list's first line is chosen when it opens).
reset_database
echo two-editions >"$out/scenario"
next_tab
copy_columns "$out/expected_unfilled.tsv" "$out/columns-button-two-before.tsv" ||
    failed "the second folder showed other values before the button"
click_button
if await "cdafields: several releases" "two releases"; then
    screenshot button-release-list.png
    answer Down Return
fi
if await "cdafields: titles written" "the second release picked"; then
    answer Return
fi
copy_columns "$out/expected_second_release.tsv" "$out/columns-button-two.tsv" ||
    failed "after picking the second release, the host showed other values"
screenshot button-second-release.png
note "button: two releases, the second picked"

# MusicBrainz has no release for the disc, the CDDB service an entry: written, and the message
# names the CDDB service (button-cddb-entry.png; the button's own test reads its words). The
# entry holds the same titles as the one release of MusicBrainz.
reset_database
echo cddb-one >"$out/scenario"
next_tab
copy_columns "$out/expected_unfilled.tsv" "$out/columns-button-cddb-before.tsv" ||
    failed "the CDDB folder showed other values before the button"
click_button
if await "cdafields: titles written" "the CDDB service's entry"; then
    screenshot button-cddb-entry.png
    answer Return
fi
grep -q "cddb+read+folk+9e0c150c" "$out/service.log" ||
    failed "the button did not read the CDDB service's entry"
copy_columns "$here/expected_filled_columns.tsv" "$out/columns-button-cddb.tsv" ||
    failed "after the CDDB service's entry, the host showed other values"
note "button: MusicBrainz without a release, the CDDB service's entry"

# The list cancelled, then the service gone: nothing written either time. The second click
# runs only once the first script has ended (the host runs scripts one at a time, in its main
# thread), so the database is compared after both.
reset_database
echo two-editions >"$out/scenario"
next_tab
click_button
if await "cdafields: several releases" "the release list to cancel"; then
    answer Escape
fi
kill "$service" && wait "$service" 2>/dev/null
click_button
if await "cdafields: nothing written" "the service gone"; then
    screenshot button-service-gone.png
    answer Return
fi
cmp -s "$root/examples/cdplayer.ini" "$database" ||
    failed "cancelling the list or the service gone changed the database"
note "button: the list cancelled, the service gone"

# A saved document beside the tracks, which the button takes without asking the service (gone
# now); a second click finds the titles there and is declined (No is the default).
next_tab
click_button
if await "cdafields: titles written" "the saved document"; then
    answer Return
fi
grep -q '^\[1034A6C\]' "$database" || failed "the saved document's titles are not in the database"
cp "$database" "$out/database-saved"
click_button
if await "cdafields: replace the titles?" "the titles there already"; then
    screenshot button-replace-question.png
    answer Return
fi

# A folder without track files: nothing written, said so. The replacement declined before it
# has written nothing either.
next_tab
click_button
if await "cdafields: nothing written" "no track files"; then
    screenshot button-no-disc.png
    answer Return
fi
cmp -s "$out/database-saved" "$database" ||
    failed "declining the replacement or a folder without tracks changed the database"
note "button: a saved document, the replacement declined, a folder without tracks"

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

# The pasted button, as the host saved it: the package's, unchanged.
grep -qF '<Param>$HOME/.local/lib/cdafields/doublecmd/fill_titles.lua</Param>' \
    "$config/doublecmd.xml" || failed "the saved toolbar does not hold the package's button"

note "screenshots in $out: screenshot.png, screenshot-filled.png, button-*.png"
[ $fail = 0 ] && note "passed"
exit $fail
