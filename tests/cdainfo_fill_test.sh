#!/usr/bin/env bash
# `cdainfo --disc --fill` as a user runs it: into the database beside a copy of the library (the
# one the plugin reads), what it prints, what it refuses and with which exit status, and that
# the plugin then shows the titles. The safety of the write itself has its own test.
#   cdainfo_fill_test.sh CDAINFO LIBRARY SOURCE_DIR
set -u
cdainfo=$(readlink -f "$1") source=$(readlink -f "$3")
fixtures=$source/tests/fixtures/titles
tracks=("$source"/examples/track*.cda)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/plugin"
cp "$2" "$stage/plugin/"
library=$stage/plugin/$(basename "$2")
database=$stage/plugin/cdplayer.ini
fail=0
failed() { echo "FAIL: $*"; cat "$stage/out" "$stage/err"; fail=1; }

command=(timeout 30 "$cdainfo" --plugin "$library")
after=()
# shellcheck source=expect_run.sh
source "$(dirname "$0")/expect_run.sh"
same() { cmp -s "$1" "$2" || failed "$3: the database changed"; }

lanterns=(--from "$fixtures/discid-one-release.json")
run "--fill without titles" 2 "--fill needs the titles: --from FILE, --musicbrainz or --cddb" -- --disc --fill "${tracks[@]}"
run "--replace without --fill" 2 "--db, --replace and --dry-run go with --fill" \
    -- --disc --replace "${lanterns[@]}" "${tracks[@]}"

run "a dry run" 0 "database +$database" "section to be added, UTF-8; nothing written" \
    "^    \[1034A6B\]$" "^    artist=The Lanterns$" "^    numtracks=12$" \
    "^    9=The Lanterns & Ada Wren / Copper Sky$" "^    11=Home by Morning$" \
    -- --disc --fill --dry-run "${lanterns[@]}" "${tracks[@]}"
[ -z "$(ls "$stage/plugin" | grep -v "^$(basename "$library")$")" ] ||
    failed "a dry run left files: $(ls "$stage/plugin")"

run "the first fill" 0 "database +$database" "wrote +section added, UTF-8:" \
    -- --disc --fill "${lanterns[@]}" "${tracks[@]}"
run "the plugin shows the titles" 0 "\[track title\] +Slow Tide$" "\[artist\] +The Lanterns$" \
    "\[cd title\] +Lights Along the Coast$" "\[numtracks\] +12$" -- "$source/examples/track03.cda"
run "the disc's report shows it in the database" 0 \
    'database +"Lights Along the Coast" by The Lanterns' -- --disc "${tracks[@]}"

cp "$database" "$stage/first"
run "a second fill" 5 "the disc has a section \[1034A6B\] already.*--replace" \
    -- --disc --fill "${lanterns[@]}" "${tracks[@]}"
same "$stage/first" "$database" "a second fill"
run "a second fill's dry run says the same" 5 "\[1034A6B\] already" \
    -- --disc --fill --dry-run "${lanterns[@]}" "${tracks[@]}"

# Replacing keeps every other byte: the file now also has lines of another program.
printf '; kept\r\n[11111111]\r\nartist=Other' >"$stage/other"
{ cat "$stage/other"; printf '\r\n'; } >"$database"
run "--replace with an xmcd entry" 0 "wrote +section added" \
    -- --disc --fill --replace --from "$fixtures/lanterns.xmcd" "${tracks[@]}"
head -c "$(stat -c %s "$stage/other")" "$database" | cmp -s - "$stage/other" ||
    failed "the bytes before the section changed"
grep -q $'^numtracks=12\r$' "$database" || failed "the section does not take the file's CR LF"

# Nothing is written when the titles are not chosen.
cp "$database" "$stage/before"
run "several releases" 3 "pick one with --release" \
    -- --disc --fill --replace --from "$fixtures/toc-two-releases.json" "${tracks[@]}"
run "another disc's entry" 4 "refused" \
    -- --disc --fill --replace --from "$fixtures/lanterns-wrong-discid.xmcd" "${tracks[@]}"
same "$stage/before" "$database" "titles not chosen"

# Only a whole disc is filled; stray files beside one do not change the exit status.
cp "$database" "$stage/before"
run "part of the disc" 1 "no disc ID: not the whole disc: one more track starts at" \
    -- --disc --fill --replace "${lanterns[@]}" "${tracks[@]:0:11}"
same "$stage/before" "$database" "part of the disc"
mkdir "$stage/folder"
cp "${tracks[@]}" "$stage/folder/"
printf 'cover' >"$stage/folder/cover.jpg"
run "a folder with a stray file" 0 "wrote +section replaced" "1 file of the folders passed over" \
    -- --disc --fill --replace "${lanterns[@]}" "$stage/folder"

# A title longer than field 8 shows: written whole, and said so.
python3 - "$fixtures/discid-one-release.json" "$stage/long.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
document["releases"][0]["media"][0]["tracks"][2]["title"] = "L" * 300
json.dump(document, open(sys.argv[2], "w", encoding="utf-8"))
PY
run "a title past 259 bytes" 0 "^  cut +field 8 shows 2 cut at 259 bytes; the file keeps them whole$" \
    -- --disc --fill --replace --from "$stage/long.json" "${tracks[@]}"
grep -q "^2=L\{300\}"$'\r$' "$database" || failed "the long title is not written whole"

# --db: a UTF-16 file stays UTF-16, its mark first; JSON names the file.
printf '\xff\xfe[\0A\0]\0\r\0\n\0' >"$stage/utf16.ini"
run "--db into a UTF-16 file, as JSON" 0 "\"fill\": \{\"database\": \"$stage/utf16.ini\"" \
    '"dry_run": false, "outcome": "added", "encoding": "UTF-16LE"' \
    -- --disc --fill --json --db "$stage/utf16.ini" "${lanterns[@]}" "${tracks[@]}"
run "a dry run as JSON" 0 "\"fill\": \{\"database\": \"$stage/dry.ini\", \"dry_run\": true, \"outcome\": \"added\"" \
    -- --disc --fill --dry-run --json --db "$stage/dry.ini" "${lanterns[@]}" "${tracks[@]}"
[ ! -e "$stage/dry.ini" ] || failed "a dry run as JSON wrote $stage/dry.ini"
iconv -f UTF-16 -t UTF-8 "$stage/utf16.ini" | grep -q $'^0=Harbour Lights\r$' ||
    failed "the UTF-16 file does not hold the section in UTF-16"
# The package's example database is what a fill of the package's example answer writes into a
# new database, byte for byte (LF lines, as a new file gets on Linux).
run "--db, a new file from the example answer" 0 "wrote +section added, UTF-8" \
    -- --disc --fill --db "$stage/example.ini" --from "$source/examples/musicbrainz.json" \
    "${tracks[@]}"
cmp -s "$stage/example.ini" "$source/examples/cdplayer.ini" ||
    failed "examples/cdplayer.ini is not what a fill of examples/musicbrainz.json writes"
run "--db into a folder that is not there" 2 "$stage/none: no such folder" \
    -- --disc --fill --db "$stage/none/cdplayer.ini" "${lanterns[@]}" "${tracks[@]}"

# A database another program wrote, and a file name, with control characters: the plugin's
# table shows each as its code, and the line saying why a file failed stays one line.
printf '[1034A6B]\nartist=The\e[31m Lanterns\ntitle=Lights\a\n2=Slow\x7fTide\n' >"$database"
run "a database's control characters in the table" 0 '\[artist\] +The\\x1B\[31m Lanterns$' \
    '\[cd title\] +Lights\\x07$' '\[track title\] +Slow\\x7FTide$' -- "$source/examples/track03.cda"
run "a file name with a line break" 1 '^[^ ].*/a\\x0Ab\.cda$' \
    "^cdainfo: .*/a\\\\x0Ab\.cda: no such file" -- "$stage/a"$'\n'"b.cda"

exit $fail
