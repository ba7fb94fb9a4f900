#!/usr/bin/env bash
# `cdainfo --disc --from FILE` over the example disc, with the saved documents and xmcd entries
# of tests/fixtures/titles: what it takes, what it asks to choose, what it refuses, and the
# exit status of each.
#   cdainfo_from_test.sh CDAINFO LIBRARY SOURCE_DIR
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") source=$(readlink -f "$3")
fixtures=$source/tests/fixtures/titles
tracks=("$source"/examples/track*.cda)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0

command=(timeout 20 "$cdainfo" --plugin "$library" --disc)
after=("${tracks[@]}")
# shellcheck source=expect_run.sh
source "$(dirname "$0")/expect_run.sh"

first=b7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03
second=e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347
run "a disc-ID lookup of one release" 0 "matched by +disc ID" "release +Lights Along the Coast" \
    "artist +The Lanterns" "date +2019-05-03" "country +GB" "MBID +$first" "medium +1 of 1" \
    "title 1 +Harbour Lights$" "title 10 +The Lanterns & Ada Wren / Copper Sky$" \
    "title 12 +Home by Morning$" -- --from "$fixtures/discid-one-release.json"
run "two releases by their timings" 3 "2 releases match" "1\. .*2019-05-03, GB.*MBID $first" \
    "2\. .*2020-11-20, US.*MBID $second" "--release MBID" \
    -- --from "$fixtures/toc-two-releases.json"
run "one of two chosen" 0 "matched by +timings" "MBID +$second" "country +US" \
    -- --from "$fixtures/toc-two-releases.json" --release "$second"
run "a release the file does not hold" 4 "no release has the MBID 0000" \
    -- --from "$fixtures/toc-two-releases.json" --release 0000
run "an xmcd entry naming the disc on its second DISCID line" 0 "matched by +freedb ID" \
    "release +Lights Along the Coast" "date +2019$" "title 4 +The Long Way Round$" \
    "title 10 +The Lanterns & Ada Wren / Copper Sky$" -- --from "$fixtures/lanterns.xmcd"
run "an xmcd entry of another disc" 4 "9e0c150d.*freedb ID 9e0c150c" "--force" \
    -- --from "$fixtures/lanterns-wrong-discid.xmcd"
run "an xmcd entry of another disc, forced" 0 "matched by +forced" "title 1 +Harbour Lights$" \
    -- --from "$fixtures/lanterns-wrong-discid.xmcd" --force
# An entry with a title too few: its DISCID is the disc's, its titles are not.
sed '/^TTITLE11=/d' "$fixtures/lanterns.xmcd" >"$stage/eleven.xmcd"
run "an entry short of a title" 4 \
    "the entry's DISCID names the disc's freedb ID 9e0c150c, but the entry has 11 track titles for the disc's 12 tracks" \
    -- --from "$stage/eleven.xmcd"
# An entry of the disc's freedb ID is the disc's only when its timings are: another record
# whose ID collides (track 3 starting 41 s later), or an entry that states no timings, is not.
sed 's/^#\t35172$/#\t38247/' "$fixtures/lanterns.xmcd" >"$stage/colliding.xmcd"
run "an entry of the disc's ID whose timings are another record's" 4 \
    "the entry's DISCID names the disc's freedb ID 9e0c150c, but track 3 starts 41 s from where the disc's does; refused \\(--force takes it anyway\\)$" \
    -- --from "$stage/colliding.xmcd"
run "the same, forced" 0 "matched by +forced" "title 3 +Slow Tide$" -- --from "$stage/colliding.xmcd" --force
sed '/^#\t[0-9]*$/d' "$fixtures/lanterns.xmcd" >"$stage/untimed.xmcd"
run "an entry without its offsets" 4 "but the entry states no track frame offsets" \
    -- --from "$stage/untimed.xmcd"
# Tracks 1 to 11 as an enhanced CD whose data track starts where track 12 does.
after=("${tracks[@]:0:11}")
run "an enhanced CD cannot check DISCID" 4 "enhanced CD's freedb ID cannot be had" \
    "--force would take nothing: no medium has the disc's 11 tracks" \
    -- --from "$fixtures/lanterns.xmcd" --enhanced
run "the same, forced" 4 "--force takes nothing: no medium has the disc's 11 tracks" \
    -- --from "$fixtures/lanterns.xmcd" --enhanced --force
run "an entry of as many titles, forced" 0 "matched by +forced" \
    -- --from "$stage/eleven.xmcd" --enhanced --force
after=("${tracks[@]}")

# Files of two discs: the titles are of one, and the message says how to give only its files.
after=("${tracks[@]}" "$source/examples/odd-minute-130.cda")
run "the files of two discs" 2 \
    "^cdainfo: --from takes the titles of one disc; the files make 2: put each disc's track files in a folder of its own and give that folder, or name the files of one disc$" \
    -- --from "$fixtures/discid-one-release.json"
after=("${tracks[@]}")

# A release lookup of two discs, the example disc the second: its medium is taken.
python3 - "$fixtures/discid-one-release.json" "$stage/two-discs.json" <<'PY'
import copy, json, sys
release = json.load(open(sys.argv[1], encoding="utf-8"))["releases"][0]
first = copy.deepcopy(release["media"][0])
first["discs"], first["title"] = [], "Demos"
for track in first["tracks"]:
    track["title"] += " (demo)"
    track["length"] += 20000
release["media"][0]["position"] = 2
release["media"].insert(0, first)
json.dump(release, open(sys.argv[2], "w", encoding="utf-8"))
PY
run "the matching medium of a two-disc release" 0 "medium +2 of 2, 12 tracks$" "title 1 +Harbour Lights$" \
    -- --from "$stage/two-discs.json"

# Three media, none the disc's: --force takes the one of 12 tracks whose lengths are nearest,
# never one of another number of tracks.
python3 - "$fixtures/discid-one-release.json" "$stage/far-near.json" "$stage/ten.json" <<'PY'
import copy, json, sys
release = json.load(open(sys.argv[1], encoding="utf-8"))["releases"][0]
disc = release["media"][0]
def medium(position, title, count, longer):
    m = copy.deepcopy(disc)
    m["discs"], m["title"], m["tracks"], m["track-count"] = [], title, m["tracks"][:count], count
    m["position"] = position
    for track in m["tracks"]:
        track["length"] += longer
    return m
release["media"] = [medium(1, "Ten", 10, 0), medium(2, "Far", 12, 20000), medium(3, "Near", 12, 5000)]
json.dump(release, open(sys.argv[2], "w", encoding="utf-8"))
release["media"] = [medium(1, "Ten", 10, 0)]
json.dump(release, open(sys.argv[3], "w", encoding="utf-8"))
PY
run "the nearest medium, forced" 0 "matched by +forced" "medium +3 of 3 \(Near\), 12 tracks$" \
    -- --from "$stage/far-near.json" --force
run "no medium of the disc's tracks, forced" 4 \
    "--force takes nothing: no medium has the disc's 12 tracks" -- --from "$stage/ten.json" --force

# An older entry in Latin-1 comes out as UTF-8.
sed '/^TTITLE5=/d' "$fixtures/lanterns.xmcd" >"$stage/latin1.xmcd"
printf 'TTITLE5=Caf\xe9 \xc6gir\n' >>"$stage/latin1.xmcd"
run "a Latin-1 entry" 0 "$(printf 'title 6 +Caf\xc3\xa9 \xc3\x86gir$')" -- --from "$stage/latin1.xmcd"

# An answer of the service for a disc it does not know, and files that are no titles.
printf '{"error": "Not Found", "help": "see the documentation"}\n' >"$stage/404.json"
toc=1\\+12\\+232131\\+150\\+16737\\+35172\\+48525\\+72344\\+88094\\+109840\\+123527\\+151361\\+162211\\+180212\\+197865
run "the service's not-found answer" 4 \
    "^  no match      the document is the web service's answer that it has no release for that disc; refused\. To add the disc to MusicBrainz, open its look-up address: https://musicbrainz\.org/cdtoc/attach\?id=ztGBmg\.jqqb3WtT3h6jO1hTYXHE-&tracks=12&toc=$toc$" \
    -- --from "$stage/404.json"
printf '{"releases": [' >"$stage/cut.json"
run "malformed JSON" 2 "cut.json: malformed JSON: it ends before the document is complete$" \
    -- --from "$stage/cut.json"
printf '{\n  "releases": [\n    {"id": tru}\n  ]\n}\n' >"$stage/broken.json"
run "malformed JSON, where" 2 "broken.json: malformed JSON: broken at line 3, column 15 \(byte 33\)$" \
    -- --from "$stage/broken.json"
run "a missing file" 2 "missing.json" -- --from "$stage/missing.json"
run "a folder" 2 "not a regular file" -- --from "$stage"
for arguments in "--from $fixtures/lanterns.xmcd" "--disc --release $first" "--disc --force"; do
    # shellcheck disable=SC2086  # the arguments are words
    timeout 20 "$cdainfo" --plugin "$library" $arguments "${tracks[0]}" >/dev/null 2>"$stage/err"
    status=$?
    if [ "$status" != 2 ] || ! grep -qE "go(es)? with" "$stage/err"; then
        echo "FAIL: $arguments: exit $status, expected 2 and a usage line"; cat "$stage/err"; fail=1
    fi
done

# One JSON document holding the disc and the titles.
timeout 20 "$cdainfo" --plugin "$library" --disc --json --from "$fixtures/discid-one-release.json" \
    "${tracks[@]}" >"$stage/doc.json" || { echo "FAIL: --json exited $?"; fail=1; }
python3 - "$stage/doc.json" "$first" <<'PY' || fail=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
titles = doc["titles"]
release = titles["releases"][0]
want = {"verdict": "chosen", "format": "MusicBrainz disc ID lookup"}
for key, value in want.items():
    assert titles[key] == value, (key, titles[key])
assert release["mbid"] == sys.argv[2] and release["matched_by"] == "disc ID", release
assert [t["shown"] for t in titles["tracks"]][9] == "The Lanterns & Ada Wren / Copper Sky"
assert len(titles["tracks"]) == 12 and doc["discs"][0]["musicbrainz_id"] == "ztGBmg.jqqb3WtT3h6jO1hTYXHE-"
PY

[ "$fail" = 0 ] && echo "cdainfo --from: every case as expected"
exit "$fail"
