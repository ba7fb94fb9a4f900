#!/usr/bin/env bash
# `cdainfo --disc --cddb` against the stand-in service's CDDB side on 127.0.0.1: the requests as
# sent, what is taken of each answer and what is refused, the timing rule that keeps another
# disc's entry out, MusicBrainz first and the CDDB service after it, and a fill from an entry
# read back through the plugin. RUNNER runs cdainfo (empty on Linux; the Windows runner under
# Wine, whose processes reach the host's 127.0.0.1).
#   cdainfo_cddb_test.sh CDAINFO LIBRARY SOURCE_DIR [RUNNER...]
set -u
unset CDAFIELDS_CONTACT CDAFIELDS_CDDB_URL CDAFIELDS_MUSICBRAINZ_URL
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") source=$(readlink -f "$3")
shift 3
runner=("$@")
tracks=("$source"/examples/track*.cda)
# shellcheck source=service/stand_in.sh
source "$source/tests/service/stand_in.sh" "$source/tests/fixtures/titles"
fail=0
failed() { echo "FAIL: $*"; cat "$stage/out" "$stage/err"; fail=1; }
version=$(sed -n 's/^project(cdafields VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
id=9e0c150c
offsets=150+16737+35172+48525+72344+88094+109840+123527+151361+162211+180212+197865
hello="hello=test+example.org+cdafields+$version&proto=6"

command=(timeout 120 "${runner[@]}" "$cdainfo" --plugin "$library" --disc)
after=("${tracks[@]}")
# shellcheck source=expect_run.sh
source "$(dirname "$0")/expect_run.sh"
ask() { : >"$stage/log"; run "$@"; }
# Standard output without the lines of the Windows runner.
output() { grep -v '^run-windows-tests: ' "$stage/out"; }
requests() { cut -f1 "$stage/log"; }
cddb() { echo --cddb --contact test@example.org --cddb-url "$base/$1/~cddb/cddb.cgi"; }

# One exact match: the query with the disc's freedb ID, its offsets and its length in seconds,
# then the entry read; both with the contact's halves in hello and proto=6.
ask "one exact match" 0 "titles from +$base/cddb-one/~cddb/cddb\.cgi \(CDDB lookup\)$" \
    "matched by +freedb ID" "entry +folk/$id" "title 10 +The Lanterns & Ada Wren / Copper Sky$" \
    -- $(cddb cddb-one)
expected="/cddb-one/~cddb/cddb.cgi?cmd=cddb+query+$id+12+$offsets+3095&$hello
/cddb-one/~cddb/cddb.cgi?cmd=cddb+read+folk+$id&$hello"
[ "$(requests)" = "$expected" ] || failed "one exact match: asked $(requests)"

# Several entries: the same titles in two categories count once; one is taken by its
# CATEGORY/DISCID.
ask "several exact matches" 3 "2 releases match" "1\. \"Lights Along the Coast\".*entry folk/$id" \
    "2\. \"Lights Along the Coast \(Remastered\)\".*entry rock/$id" \
    "pick one with --release CATEGORY/DISCID" -- $(cddb cddb-several)
[ "$(requests | wc -l)" = 4 ] || failed "several: $(requests | wc -l) requests"
ask "one of several entries chosen" 0 "entry +rock/$id" "title 1 +Harbour Lights \(Remastered\)$" \
    -- $(cddb cddb-several) --release "rock/$id"
ask "an entry no match names" 4 "no entry is jazz/$id" -- $(cddb cddb-several) --release "jazz/$id"

# Never a wrong disc: an entry of the disc's ID whose third track starts 41 s later is another
# record's; an inexact match is another ID's. Each is listed, and only --force takes one.
ask "a colliding ID" 4 "not this disc rock/$id \"Another Record\" by The Others: .*track 3 starts 41 s" \
    "no match" -- $(cddb cddb-colliding)
ask "a colliding ID, forced" 0 "matched by +forced" "release +Another Record$" \
    -- $(cddb cddb-colliding) --force
ask "an inexact match" 4 "not this disc misc/9e0c160c \"Near Miss\".*9e0c160c is not the disc's $id" \
    -- $(cddb cddb-inexact)
ask "no match" 4 "the CDDB service has no entry" -- $(cddb cddb-none)
[ "$(requests | wc -l)" = 1 ] || failed "no match: $(requests | wc -l) requests"
ask "more than ten matches: ten read" 0 "matched by +freedb ID" "release +Take 0$" \
    -- $(cddb cddb-many)
[ "$(requests | grep -c 'cmd=cddb+read')" = 10 ] || failed "many: $(requests | grep -c read) reads"

# Titles past ASCII, in UTF-8 as proto=6 asks, or in ISO-8859-1 from a server that ignores it:
# the document, always UTF-8, holds them as the entry meant them.
for encoding in utf8 latin1; do
    ask "an entry in $encoding" 0 -- $(cddb "cddb-$encoding") --json
    output | python3 -c '
import json, sys
tracks = json.load(sys.stdin)["titles"]["tracks"]
assert [t["title"] for t in tracks[:2]] == ["Caf\u00e9 \u00c6gir", "Fj\u00f6rd Lights"], tracks
' || failed "an entry in $encoding: other titles"
done

# The hello refused: the server's 409 names the contact.
ask "a contact the server refuses" 2 "the server refused the contact address test@localhost" \
    -- --cddb --contact test@localhost --cddb-url "$base/cddb-one/~cddb/cddb.cgi"
# No e-mail address, or none of the shape, is refused before anything is sent.
ask "no contact" 2 "^cdainfo: --cddb needs your e-mail address" \
    -- --cddb --cddb-url "$base/cddb-one/~cddb/cddb.cgi"
[ ! -s "$stage/log" ] || failed "a run without a contact sent $(requests)"
CDAFIELDS_CONTACT=https://example.org ask "a contact that is no e-mail address" 2 \
    "CDAFIELDS_CONTACT https://example.org is no e-mail address for --cddb" \
    -- --cddb --cddb-url "$base/cddb-one/~cddb/cddb.cgi"
[ ! -s "$stage/log" ] || failed "a run without an e-mail address sent $(requests)"
ask "an enhanced CD" 2 "--cddb cannot ask for an enhanced CD" -- $(cddb cddb-one) --enhanced
[ ! -s "$stage/log" ] || failed "an enhanced CD was asked of the CDDB service: $(requests)"

# MusicBrainz first; the CDDB service only for a disc MusicBrainz has no release for.
both() { echo --musicbrainz --musicbrainz-url "$base/$1/ws/2" $(cddb "$2"); }
ask "MusicBrainz without a release, then CDDB" 0 "matched by +freedb ID" "entry +folk/$id" \
    -- $(both none cddb-one)
[ "$(requests | sed 's/?.*//' | tr '\n' ' ')" = "/none/ws/2/discid/ztGBmg.jqqb3WtT3h6jO1hTYXHE- /none/ws/2/discid/ztGBmg.jqqb3WtT3h6jO1hTYXHE- /cddb-one/~cddb/cddb.cgi /cddb-one/~cddb/cddb.cgi " ] ||
    failed "MusicBrainz then CDDB: asked $(requests)"
ask "MusicBrainz with a release: no CDDB" 0 "matched by +disc ID" -- $(both one cddb-one)
! requests | grep -q cddb || failed "the CDDB service was asked after MusicBrainz matched"
ask "neither has the disc" 4 "no match +the CDDB service has no entry for the disc's freedb ID $id; MusicBrainz: the document holds no release" \
    -- $(both none cddb-none)
# Tracks 1 to 11 make an enhanced CD, its data track where track 12 starts.
after=("${tracks[@]:0:11}")
ask "an enhanced CD asks MusicBrainz alone" 4 "holds no release" -- $(both none cddb-one) --enhanced
[ "$(requests | wc -l)" = 2 ] && ! requests | grep -q cddb ||
    failed "an enhanced CD: asked $(requests)"
after=("${tracks[@]}")

# Lines for a script: the entry's ID in the second field, the source in the ninth.
ask "lines" 0 -- $(cddb cddb-one) --tsv
printf 'release\tfolk/%s\tLights Along the Coast\tThe Lanterns\t2019\t\t1/1\t12\tcddb\noutcome\t0\tchosen\t\n' \
    "$id" | cmp -s - <(output) || failed "the lines of an entry"
ask "a document" 4 -- $(cddb cddb-colliding) --json
output | python3 -c '
import json, sys
titles = json.load(sys.stdin)["titles"]
assert titles["source"] == "cddb" and titles["verdict"] == "none", titles
assert [r["entry"] for r in titles["not_matching"]] == ["rock/9e0c150c"], titles
assert "track 3 starts 41 s" in titles["not_matching"][0]["why"], titles
' || failed "the document of a colliding ID"

# The entry taken is kept for --from, which the same rule takes.
ask "the entry kept" 0 "matched by +freedb ID" -- $(cddb cddb-several) --release "rock/$id" \
    --save-answer "$stage/kept.xmcd"
command=(timeout 120 "${runner[@]}" "$cdainfo" --plugin "$library" --disc)
ask "the kept entry read again" 0 "\(xmcd entry\)" "title 1 +Harbour Lights \(Remastered\)$" \
    -- --from "$stage/kept.xmcd"

# Answers that are not the protocol's: refused with words, nothing written.
mkdir "$stage/plugin" && cp "$library" "$stage/plugin/"
library=$stage/plugin/$(basename "$library")
command=(timeout 120 "${runner[@]}" "$cdainfo" --plugin "$library" --disc)
database=$stage/plugin/cdplayer.ini
fill=(--fill)
case $cdainfo in *.exe) fill+=(--db "$database") ;; esac
for malformed in "cddb-html:its first line is no 3-digit code" \
    "cddb-cut:its list of matches ends before its \".\"" \
    "cddb-no-number:its first line is no 3-digit code" "cddb-empty-entry:its entry is empty"; do
    ask "${malformed%%:*}" 2 "the answer is not the CDDB protocol's: ${malformed#*:}" \
        -- $(cddb "${malformed%%:*}") "${fill[@]}"
    [ ! -e "$database" ] || { failed "${malformed%%:*}: the database was written"; rm -f "$database"; }
done

# The whole road: an entry into the database, read back through the plugin as a host would.
ask "a fill from the CDDB service" 0 "wrote +section added" -- $(cddb cddb-one) "${fill[@]}"
grep -q "^title=Lights Along the Coast" "$database" || failed "the fill wrote nothing"
case $cdainfo in
    *.exe) ;;  # the Windows plugin reads the Windows folder's database, not this one
    *) "$cdainfo" --plugin "$library" "$source/examples/track10.cda" >"$stage/out" 2>"$stage/err"
       grep -qE "Copper Sky" "$stage/out" || failed "the plugin does not read the entry's title back" ;;
esac

exit $fail
