#!/usr/bin/env bash
# `cdainfo --disc --tsv`, the lines a script reads: standard output exactly, for each outcome a
# fill can have, from a saved document and from a stand-in for the web service on 127.0.0.1
# (a free port, stopped by its process id); titles that carry TABs, line breaks and escape
# sequences stay within their field; --force takes the nearest medium whatever lengths the
# others have; a run refused before the disc (a file of --from over 64 MiB too) still ends
# with its outcome line.
#   cdainfo_lines_test.sh CDAINFO LIBRARY SOURCE_DIR
set -u
cdainfo=$(readlink -f "$1") source=$(readlink -f "$3")
fixtures=$source/tests/fixtures/titles
# shellcheck source=service/stand_in.sh
source "$source/tests/service/stand_in.sh" "$fixtures"
fail=0
mkdir "$stage/plugin" "$stage/disc" "$stage/empty"
cp "$2" "$stage/plugin/"
library=$stage/plugin/$(basename "$2")
database=$stage/plugin/cdplayer.ini
cp "$source"/examples/track*.cda "$stage/disc/"

# lines DESCRIPTION STATUS EXPECTED -- ARGUMENT...: cdainfo --plugin "${plugin[@]}" --disc --tsv
# ARGUMENT... exits STATUS and prints exactly EXPECTED (its lines, TABs written \t); an
# EXPECTED ending in "..." needs only that start of the last line.
plugin=("$library")
lines() {
    local what=$1 want=$2 expected printed
    expected=$(printf '%b' "$3")
    shift 4
    timeout 60 "$cdainfo" --plugin "${plugin[@]}" --disc --tsv "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    printed=$(cat "$stage/out")
    if [ "${expected%...}" != "$expected" ]; then
        expected=${expected%...}
        [ "${printed:0:${#expected}}" = "$expected" ] && printed=$expected
    fi
    if [ "$got" != "$want" ] || [ "$printed" != "$expected" ]; then
        echo "FAIL: $what: exit $got (expected $want), printed:"
        cat -A "$stage/out"
        echo "expected:"
        printf '%s\n' "$expected" | cat -A
        echo "standard error:"
        cat "$stage/err"
        fail=1
    fi
}
service() { echo --musicbrainz --musicbrainz-url "$base/$1/ws/2"; }
first='release\tb7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03\tLights Along the Coast\tThe Lanterns\t2019-05-03\tGB\t1/1\t12\tmusicbrainz'
second='release\te41a9d62-7b08-4f3c-b5d2-90c6a1f8e347\tLights Along the Coast\tThe Lanterns\t2020-11-20\tUS\t1/1\t12\tmusicbrainz'

# Without --fill: what the titles came to.
lines "one release" 0 "$first\noutcome\t0\tchosen\t" -- $(service one) "$stage/disc"
lines "several releases" 3 "$first\n$second\noutcome\t3\tseveral\t" \
    -- $(service several) "$stage/disc"
lines "nothing for the disc" 4 \
    "outcome\t4\tnone\tthe document holds no release; refused. To add the disc to MusicBrainz, open its look-up address: https://musicbrainz.org/cdtoc/attach?id=ztGBmg.jqqb3WtT3h6jO1hTYXHE-&tracks=12&toc=1+12+232131+150+16737+35172+48525+72344+88094+109840+123527+151361+162211+180212+197865" \
    -- $(service none) "$stage/disc"
lines "an xmcd entry, which has no MBID" 0 \
    'release\t\tLights Along the Coast\tThe Lanterns\t2019\t\t1/1\t12\tfile\noutcome\t0\tchosen\t' \
    -- --from "$fixtures/lanterns.xmcd" "$stage/disc"

# With --fill: each outcome, the database named as cdainfo wrote it.
lines "a dry run" 0 "$first\noutcome\t0\twould-add\t$database" \
    -- --fill --dry-run $(service one) "$stage/disc"
[ ! -e "$database" ] || { echo "FAIL: the dry run wrote $database"; fail=1; }
lines "several releases, none written" 3 "$first\n$second\noutcome\t3\tseveral\t" \
    -- --fill $(service several) "$stage/disc"
[ ! -e "$database" ] || { echo "FAIL: several releases wrote $database"; fail=1; }
lines "the second chosen and written" 0 "$second\noutcome\t0\tadded\t$database" \
    -- --fill $(service several) --release e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347 "$stage/disc"
cp "$database" "$stage/written"
lines "a section there already" 5 "$first\noutcome\t5\texists\t$database" \
    -- --fill $(service one) "$stage/disc"
cmp -s "$stage/written" "$database" || { echo "FAIL: the section there was changed"; fail=1; }
lines "replaced" 0 "${first%musicbrainz}file\noutcome\t0\treplaced\t$database" \
    -- --fill --replace --from "$fixtures/discid-one-release.json" "$stage/disc"
lines "a dry run of a replacement" 0 "$first\noutcome\t0\twould-replace\t$database" \
    -- --fill --dry-run --replace $(service one) "$stage/disc"

# The service's answer kept (--save-answer) gives the same titles with --from, without a
# request; a disc the service does not know leaves no file; an answer that cannot be kept
# fails the run before the fill.
lines "several releases, the answer kept" 3 "$first\n$second\noutcome\t3\tseveral\t" \
    -- --fill $(service several) --save-answer "$stage/answer.json" "$stage/disc"
asked=$(wc -l <"$stage/log")
lines "the second taken from the kept answer" 0 "${second%musicbrainz}file\noutcome\t0\tchosen\t" \
    -- --from "$stage/answer.json" --release e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347 "$stage/disc"
[ "$(wc -l <"$stage/log")" = "$asked" ] || { echo "FAIL: --from asked the service"; fail=1; }
lines "an unknown disc: no answer kept" 4 "outcome\t4\tnone\t..." \
    -- $(service unknown) --save-answer "$stage/unknown.json" "$stage/disc"
[ ! -e "$stage/unknown.json" ] || { echo "FAIL: an answer kept for an unknown disc"; fail=1; }
cp "$database" "$stage/written"
lines "an answer that cannot be kept" 2 \
    "outcome\t2\tfailed\t$stage/empty/none/answer.json: cannot write the service's answer (No such file or directory)" \
    -- --fill --replace $(service one) --save-answer "$stage/empty/none/answer.json" "$stage/disc"
cmp -s "$stage/written" "$database" || { echo "FAIL: a run whose answer was not kept filled"; fail=1; }

# Titles that would break a line or act on a terminal stay in their fields.
lines "control characters in the titles" 0 \
    'release\tb7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03\tLights\\x1B[2J Along\tThe\\x07 Lanterns\t2019-05-03\tGB\t1/1\t12\tmusicbrainz\noutcome\t0\tchosen\t' \
    -- $(service controls) "$stage/disc"
printf 'Lights\tAlong\r\nthe Coast' >"$stage/tabbed-title"
python3 - "$fixtures/discid-one-release.json" "$stage/tabbed.json" "$stage/tabbed-title" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
document["releases"][0]["title"] = open(sys.argv[3], encoding="utf-8", newline="").read()
json.dump(document, open(sys.argv[2], "w", encoding="utf-8"))
PY
lines "a TAB and a line break in a title" 0 \
    'release\tb7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03\tLights\\x09Along\\x0D\\x0Athe Coast\tThe Lanterns\t2019-05-03\tGB\t1/1\t12\tfile\noutcome\t0\tchosen\t' \
    -- --from "$stage/tabbed.json" "$stage/disc"

# A field decodes to exactly its text: a backslash doubled, so that a title that reads like a
# code stays apart from the character; C1 controls and the line and paragraph separators, which
# some readers take for line breaks, written byte by byte.
python3 - "$fixtures/discid-one-release.json" "$stage/escaped.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
document["releases"][0]["title"] = "A\\x09B \u0085\u2028\u2029 \u00a0 C:\\"
json.dump(document, open(sys.argv[2], "w", encoding="utf-8"))
PY
lines "a backslash, C1 controls and separators in a title" 0 \
    'release\tb7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03\tA\\\\x09B \\xC2\\x85\\xE2\\x80\\xA8\\xE2\\x80\\xA9 \xC2\xA0 C:\\\\\tThe Lanterns\t2019-05-03\tGB\t1/1\t12\tfile\noutcome\t0\tchosen\t' \
    -- --from "$stage/escaped.json" "$stage/disc"
# The outcome's detail too: a name of the file of --from with a TAB and a backslash.
lines "a TAB and a backslash in the detail" 2 \
    'outcome\t2\tfailed\t'"$stage"'/no\\x09such\\\\file.json: No such file or directory' \
    -- --from "$stage/no"$'\t''such\file.json' "$stage/disc"

# --force takes the medium nearest the disc, however far off the others are: a release of two
# media, neither with the disc ID, the second with a track 4 s off, the first with lengths no
# disc can have, as large as a document may write them.
python3 - "$fixtures/discid-one-release.json" "$stage" <<'PY'
import copy, json, sys
release = json.load(open(sys.argv[1], encoding="utf-8"))["releases"][0]
disc = release["media"][0]
disc["discs"] = []
near = copy.deepcopy(disc)
near["position"] = 2
near["tracks"][5]["length"] += 4000
lengths = {
    "two-past-2-62": lambda i, length: length + (1 << 62) if i in (2, 7) else length,
    "every-largest": lambda i, length: (1 << 63) - 1,
}
for name, length_of in lengths.items():
    far = copy.deepcopy(disc)
    far["position"] = 1
    for i, track in enumerate(far["tracks"]):
        track["length"] = length_of(i, track["length"])
    release["media"] = [far, near]
    json.dump(release, open(f"{sys.argv[2]}/{name}.json", "w", encoding="utf-8"))
PY
nearest='release\tb7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03\tLights Along the Coast\tThe Lanterns\t2019-05-03\tGB\t2/2\t12\tfile'
unmatched='no medium holds the disc ID ztGBmg.jqqb3WtT3h6jO1hTYXHE- or has its 12 tracks with their lengths (within 3 s each); refused (--force takes it anyway)'
for document in two-past-2-62 every-largest; do
    lines "$document: the nearest medium, forced" 0 "$nearest\noutcome\t0\tchosen\t" \
        -- --force --from "$stage/$document.json" "$stage/disc"
    lines "$document: nothing matches" 4 "outcome\t4\tnone\t$unmatched" \
        -- --from "$stage/$document.json" "$stage/disc"
done

# No disc, and failures: the outcome line says why, as standard error does.
lines "no track files" 1 "outcome\t1\tunidentified\tno track files" \
    -- --fill $(service one) "$stage/empty"
lines "part of a disc" 1 \
    "outcome\t1\tunidentified\tnot the whole disc: one more track starts at 43:58.15, where these files end: either the last track's file is missing (copy it), or the disc is an enhanced CD whose data track starts there (then give --enhanced)" \
    -- --fill $(service one) "$stage"/disc/track0*.cda "$stage"/disc/track1[01].cda
# Port 1 of 127.0.0.1, where nothing listens; the rest of the line is the web library's words.
lines "the service unreachable" 2 \
    "outcome\t2\tfailed\thttp://127.0.0.1:1/ws/2/discid/ztGBmg.jqqb3WtT3h6jO1hTYXHE-?inc=recordings+artist-credits&cdstubs=no&fmt=json: ..." \
    -- --fill --musicbrainz --musicbrainz-url http://127.0.0.1:1/ws/2 "$stage/disc"
lines "a document that is none" 2 "outcome\t2\tfailed\t$stage/tabbed-title: neither a MusicBrainz JSON document nor an xmcd entry" \
    -- --fill --from "$stage/tabbed-title" "$stage/disc"
# A file of --from is refused from its size past 64 MiB, the document padded with blanks to
# exactly that is read; a refusal says the same on standard error as in its outcome line.
python3 - "$fixtures/discid-one-release.json" "$stage/at-the-limit.json" <<'PY'
import sys
document = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    out.write(document + b" " * ((64 << 20) - len(document)))
PY
lines "a document of exactly 64 MiB" 0 "${first%musicbrainz}file\noutcome\t0\tchosen\t" \
    -- --from "$stage/at-the-limit.json" "$stage/disc"
{ cat "$stage/at-the-limit.json" && printf ' '; } >"$stage/a-byte-over.json"
truncate -s 65M "$stage/sparse.json"
cp "$database" "$stage/written"
for document in a-byte-over sparse; do
    refusal="$stage/$document.json: larger than 64 MiB, the most cdainfo reads of a file of titles"
    lines "$document: larger than 64 MiB" 2 "outcome\t2\tfailed\t$refusal" \
        -- --fill --from "$stage/$document.json" "$stage/disc"
    [ "$(cat "$stage/err")" = "cdainfo: $refusal" ] ||
        { echo "FAIL: $document: standard error:"; cat "$stage/err"; fail=1; }
done
rm -f "$stage"/at-the-limit.json "$stage"/a-byte-over.json "$stage"/sparse.json
cmp -s "$stage/written" "$database" || { echo "FAIL: a refused document changed $database"; fail=1; }
plugin=("$stage/none.so")
lines "no plugin" 2 "outcome\t2\tfailed\t$stage/none.so: cannot load the plugin: no such file (No such file or directory)" \
    -- --fill $(service one) "$stage/disc"

# Usage: the lines are of the titles, and one form of output at a time.
refused() {
    local line=$1
    shift
    "$cdainfo" --plugin "$library" "$@" >"$stage/out" 2>"$stage/err"
    local got=$?
    [ "$got" = 2 ] && [ ! -s "$stage/out" ] && [ "$(cat "$stage/err")" = "cdainfo: $line" ] ||
        { echo "FAIL: $*: exit $got"; cat "$stage/out" "$stage/err"; fail=1; }
}
refused "--tsv goes with --from, --musicbrainz or --cddb (see cdainfo --help)" --disc --tsv "$stage/disc"
refused "--tsv and --json do not go together (see cdainfo --help)" \
    --disc --tsv --json --from "$fixtures/lanterns.xmcd" "$stage/disc"
exit $fail
