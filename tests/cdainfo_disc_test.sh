#!/usr/bin/env bash
# cdainfo --disc as a person and a script see it: the example disc's IDs and its database
# entry, the serial's proof that the files make the whole disc, one line for each fault and
# never an ID with it, the enhanced CD, one JSON document, and the exit statuses.
#   cdainfo_disc_test.sh CDAINFO LIBRARY EXAMPLES
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") examples=$(readlink -f "$3")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
# The library reads the database from its own folder: one copy with the example disc's
# database beside it, one without.
mkdir "$stage/with" "$stage/without" "$stage/gap" "$stage/empty" "$stage/strays"
cp "$library" "$stage/with/plugin.so"
cp "$library" "$stage/without/plugin.so"
cp "$examples/cdplayer.ini" "$stage/with/"
cp "$examples"/track0[1235].cda "$stage/gap/"
# Files a host would not ask about beside the disc: passed over, whatever their names.
cp "$examples"/track*.cda "$stage/strays/"
mv "$stage/strays/track12.cda" "$stage/strays/TRACK12.CDA"  # the extension in any letter case
printf 'not a track' >"$stage/strays/cover.jpg"
printf 'short' >"$stage/strays/track13.CDA"
head -c 44 /dev/zero >"$stage/strays/desktop.ini"

# The example disc's IDs, as libdiscid gives them for its table of contents.
mbid=ztGBmg.jqqb3WtT3h6jO1hTYXHE- freedb=9e0c150c
toc=1+12+232131+150+16737+35172+48525+72344+88094+109840+123527+151361+162211+180212+197865
# Tracks 1 to 11 with --enhanced: the lead-out is track 12's start, 197865, less 11400.
enhanced_mbid=z5paGMj6Sr2OoqtkOKjUYciNY_4-

disc() {  # description expected-status plugin-folder cdainfo-arguments...
    local what=$1 want=$2 plugin=$3; shift 3
    "$cdainfo" --plugin "$stage/$plugin/plugin.so" --disc "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    [ "$got" = "$want" ] || { echo "FAIL: $what: exit $got, expected $want"; cat "$stage/out" "$stage/err"; fail=1; }
}
has() {  # description fixed-text
    grep -qF -- "$2" "$stage/out" || { echo "FAIL: $1: no \"$2\" in:"; cat "$stage/out"; fail=1; }
}
lacks() {  # description fixed-text
    ! grep -qF -- "$2" "$stage/out" || { echo "FAIL: $1: \"$2\" in:"; cat "$stage/out"; fail=1; }
}

disc "the example disc alone" 0 with "$examples"/track*.cda
has "MusicBrainz ID" "  MusicBrainz   $mbid"
has "freedb ID" "  freedb        $freedb"
has "attach address" "  look up       https://musicbrainz.org/cdtoc/attach?id=$mbid&tracks=12&toc=$toc"
has "table of contents" "  TOC           first 1, last 12, lead-out 232131, offsets 150 16737 35172"
has "track lines" "  track 12      start 43:58.15 (sector 197715)  length 07:36.66 ( 34266 frames)  "
has "total time" "  total time    51:33.06 (231981 frames)"
has "database" '  database      "Lights Along the Coast" by The Lanterns'
has "the serial's proof" "  whole disc: the serial is the checksum of these 12 tracks"

disc "stray files in the folder" 0 with "$stage/strays"
has "the disc" "  MusicBrainz   $mbid"
has "one count line" "3 files of the folders passed over: not named *.cda or not 44 bytes long"
[ "$(wc -l <"$stage/err")" = 0 ] || { echo "FAIL: stray files said on standard error"; fail=1; }

# Part of a disc: no ID, one line saying why, exit 1. Files left behind come before a data
# track among the causes of a first track other than 1.
for row in "a lone first track|track01|not the whole disc: the serial is not the checksum of this track alone" \
    "the first two tracks|track0[12]|not the whole disc: the serial is not the checksum of these 2 tracks alone" \
    "the first three tracks|track0[123]|not the whole disc: tracks are missing after track 3" \
    "all but the last track|track0* track1[01]|not the whole disc: one more track starts at 43:58.15, where these files end: either the last track's file is missing (copy it), or the disc is an enhanced CD whose data track starts there (then give --enhanced)" \
    "all but the first track|track0[2-9]* track1*|the first track is 2, not 1: the file of track 1 is missing (copy it beside these), or track 1 is a data track, which has no track file" \
    "the last three tracks|track1*|the first track is 10, not 1: the files of tracks 1 to 9 are missing (copy them beside these), or track 1 is a data track, which has no track file, and those of tracks 2 to 9 are missing"; do
    IFS='|' read -r what glob words <<<"$row"
    # shellcheck disable=SC2086
    disc "$what" 1 with $(cd "$examples" && printf "$examples/%s " $glob.cda)
    has "$what" "disc 1034A6B: no disc ID: $words"
    lacks "$what: no ID" "MusicBrainz"
done

disc "the examples folder with its odd files" 1 with "$examples"
has "the example disc still" "  MusicBrainz   $mbid"
has "past 100 minutes" "disc 1234ABCD: no disc ID: the lead-out at 130:02.00 is past 100 minutes"
has "the system's reason" "odd-bad-signature.cda: not a track record (it does not start with"
lacks "16 bytes: no track file" "odd-16-bytes.cda"
[ "$(grep -c MusicBrainz "$stage/out")" = 1 ] || { echo "FAIL: an ID beside a fault"; fail=1; }

disc "a missing track" 1 with "$stage/gap"
has "missing track" "disc 1034A6B: no disc ID: track 4 is missing"
lacks "no ID with a fault" "MusicBrainz"
[ "$(wc -l <"$stage/out")" = 1 ] || { echo "FAIL: a fault takes more than one line"; fail=1; }

disc "a copy of track 5 beside the disc" 1 with "$examples"/track*.cda "$stage/gap/track05.cda"
has "two files" "disc 1034A6B: no disc ID: track 5 is claimed by two files, "
lacks "no ID with a fault" "MusicBrainz"

# One file by other names (the folder and a file of it through "./", a link) is one track.
ln -s "$stage/strays/track05.cda" "$stage/link-to-track05.cda"
for other in "$stage/strays/./track01.cda" "$stage/strays/../strays/TRACK12.CDA" \
    "$stage/link-to-track05.cda"; do
    disc "the folder and $other" 0 with "$stage/strays" "$other"
    has "$other: one file" "  MusicBrainz   $mbid"
    lacks "$other: no claim" "claimed by two files"
done

# Tracks 1 to 11 of the example disc as an enhanced CD, its data track where track 12 starts.
disc "an enhanced CD" 0 with --enhanced "$examples"/track0*.cda "$examples"/track1[01].cda
has "the enhanced lead-out's ID" "  MusicBrainz   $enhanced_mbid"
has "the enhanced lead-out" "lead-out 186465 (--enhanced)"
has "the data track" "  whole disc: the serial is the checksum of these 11 tracks and a data track starting at 43:58.15"
has "no freedb ID" "  freedb        none: the data track starts at 43:58.15, but an enhanced CD's freedb ID also counts where it ends"
disc "--enhanced for a disc without a data track" 1 with --enhanced "$examples"/track*.cda
has "refused" "disc 1034A6B: no disc ID: --enhanced does not apply: the serial is the checksum of these 12 tracks alone"
lacks "no ID" "MusicBrainz"

disc "not in the database" 0 without "$examples"/track01.cda "$examples"/track*.cda
has "no entry" "  database      not in the database"
has "a file named twice counts once" "  MusicBrainz   $mbid"

disc "an empty folder" 1 with "$stage/empty"
has "nothing found" "no track files"

"$cdainfo" --plugin "$stage/with/plugin.so" --enhanced "$examples/track01.cda" >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: --enhanced without --disc is not a usage error"; fail=1; }
"$cdainfo" --help | grep -qF -- "with --disc: 0 every disc identified (with --fill: the section written), 1 a file" ||
    { echo "FAIL: --help lists no exit statuses of --disc"; fail=1; }

# One strict JSON document, faults and problems included.
disc "JSON" 1 with --json "$examples"
python3 - "$stage/out" "$mbid" "$freedb" <<'PY' || { echo "FAIL: JSON"; cat "$stage/out"; fail=1; }
import json, sys
d = json.loads(open(sys.argv[1], "rb").read().decode("utf-8", "strict"))
discs = {x["serial"]: x for x in d["discs"]}
good = discs["1034A6B"]
assert good["fault"] is None and good["whole"] is True and good["musicbrainz_id"] == sys.argv[2], good
assert good["freedb_id"] == sys.argv[3] and good["enhanced"] is False, good
assert good["toc"]["lead_out"] == 232131 and len(good["toc"]["offsets"]) == 12, good["toc"]
assert good["first_track"] == 1 and good["last_track"] == 12, good
assert [t["track"] for t in good["tracks"]] == list(range(1, 13))
assert good["tracks"][1] == {"track": 2, "file": good["tracks"][1]["file"], "start_sector": 16587,
    "start": "03:43.12", "length_frames": 18435, "length": "04:05.60"}, good["tracks"][1]
assert good["database"] == {"title": "Lights Along the Coast", "artist": "The Lanterns"}
assert good["attach_url"].startswith("https://musicbrainz.org/cdtoc/attach?id=" + sys.argv[2])
bad = discs["1234ABCD"]
assert set(bad) == {"serial", "fault", "whole"} and "past 100 minutes" in bad["fault"], bad
assert bad["whole"] is False, bad
assert len(d["problems"]) == 1 and d["passed_over"] == 4, (d["problems"], d["passed_over"])
assert all(set(p) == {"file", "problem"} for p in d["problems"])
PY

exit $fail
