#!/usr/bin/env bash
# `cdainfo --disc --musicbrainz` against a stand-in for the web service on 127.0.0.1 (a free
# port, stopped by its process id): what it asks, what it takes from each kind of answer, how it
# fails, and a fill from the service. RUNNER runs cdainfo (empty on Linux; the Windows runner
# under Wine, whose processes reach the host's 127.0.0.1).
#   cdainfo_musicbrainz_test.sh CDAINFO LIBRARY SOURCE_DIR [RUNNER...]
set -u
cdainfo=$(readlink -f "$1") library=$(readlink -f "$2") source=$(readlink -f "$3")
shift 3
runner=("$@")
tracks=("$source"/examples/track*.cda)
# shellcheck source=service/stand_in.sh
source "$source/tests/service/stand_in.sh" "$source/tests/fixtures/titles"
fail=0
failed() { echo "FAIL: $*"; cat "$stage/out" "$stage/err"; fail=1; }
id=ztGBmg.jqqb3WtT3h6jO1hTYXHE-
toc=1+12+232131+150+16737+35172+48525+72344+88094+109840+123527+151361+162211+180212+197865

command=(timeout 120 "${runner[@]}" "$cdainfo" --plugin "$library" --disc --musicbrainz)
after=("${tracks[@]}")
# shellcheck source=expect_run.sh
source "$(dirname "$0")/expect_run.sh"
# Each run starts a new log of requests.
ask() { : >"$stage/log"; run "$@"; }
# The requests the last run made, one per line: the path and query, a tab, the User-Agent.
requests() { cut -f1 "$stage/log"; }

ask "one release by its disc ID" 0 "titles from +$base/one/ws/2/discid/$id" "matched by +disc ID" \
    "title 10 +The Lanterns & Ada Wren / Copper Sky$" \
    -- --musicbrainz-url "$base/one/ws/2" --contact "test@example.org"
[ "$(requests)" = "/one/ws/2/discid/$id?inc=recordings+artist-credits&cdstubs=no&fmt=json" ] ||
    failed "one release: asked $(requests)"
[ "$(cut -f2 "$stage/log")" = "cdafields/$(sed -n 's/^project(cdafields VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt") ( test@example.org )" ] ||
    failed "the User-Agent was $(cut -f2 "$stage/log")"

CDAFIELDS_MUSICBRAINZ_URL=$base/toc/ws/2 CDAFIELDS_CONTACT=env@example.org \
    ask "by its timings when no release has the ID, the address from the environment" 0 \
    "matched by +timings" -- 
[ "$(requests | wc -l)" = 2 ] && [ "$(requests | tail -1)" = \
    "/toc/ws/2/discid/$id?inc=recordings+artist-credits&cdstubs=no&fmt=json&toc=$toc" ] ||
    failed "the TOC lookup: asked $(requests)"
grep -q "( env@example.org )" "$stage/log" || failed "CDAFIELDS_CONTACT was not used"

ask "several releases" 3 "2 releases match" "pick one with --release MBID" \
    -- --musicbrainz-url "$base/several/ws/2"
ask "one of several chosen" 0 "MBID +e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347" \
    -- --musicbrainz-url "$base/several/ws/2" --release e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347
ask "the matching medium of two" 0 "medium +2 of 2" "title 1 +Harbour Lights$" \
    -- --musicbrainz-url "$base/multi/ws/2"
# A disc the service does not know: the next step is to add it, at the report's look-up address.
add="\. To add the disc to MusicBrainz, open its look-up address: https://musicbrainz\.org/cdtoc/attach\?id=$id&tracks=12&toc=${toc//+/\\+}$"
ask "nothing for the disc" 4 "holds no release; refused$add" -- --musicbrainz-url "$base/none/ws/2"
ask "nothing for the disc, forced" 4 "holds no release; --force has nothing to take$add" \
    -- --musicbrainz-url "$base/none/ws/2" --force
ask "a 503 tried again after its Retry-After" 0 "matched by +disc ID" \
    -- --musicbrainz-url "$base/busy/ws/2"
[ "$(requests | wc -l)" = 2 ] || failed "the 503: $(requests | wc -l) requests"
ask "a 503 twice" 2 "HTTP 503 again after a retry" -- --musicbrainz-url "$base/busy-again/ws/2"
[ "$(requests | wc -l)" = 2 ] || failed "the 503 twice: $(requests | wc -l) requests"
# A wait over a minute is not waited out: that the client says it shows the header was read.
ask "a 503 asking for a long wait" 2 "HTTP 503 and asks to wait 120 s" \
    -- --musicbrainz-url "$base/busy-long/ws/2"
[ "$(requests | wc -l)" = 1 ] || failed "the long wait: $(requests | wc -l) requests"
# A Retry-After given as an HTTP date: waited until (the stand-in refuses a retry before it),
# or refused like a long wait when it is more than a minute on.
ask "a 503 with a Retry-After date" 0 "matched by +disc ID" -- --musicbrainz-url "$base/busy-date/ws/2"
[ "$(requests | wc -l)" = 2 ] || failed "the 503 with a date: $(requests | wc -l) requests"
ask "a 503 with a Retry-After date an hour on" 2 "HTTP 503 and asks to wait until .* GMT; try again" \
    -- --musicbrainz-url "$base/busy-date-long/ws/2"
[ "$(requests | wc -l)" = 1 ] || failed "the date an hour on: $(requests | wc -l) requests"
# The whole lookup is bounded by four times --timeout: a wait with no room in it is not begun,
# and a request gets only what is left.
ask "a wait past the lookup's bound" 2 "asks to wait 5 s, past the end of the lookup's 4 s in all" \
    -- --musicbrainz-url "$base/busy-five/ws/2" --timeout 1
[ "$(requests | wc -l)" = 1 ] || failed "the wait past the bound: $(requests | wc -l) requests"
ask "a retry with less time left than --timeout" 2 "; it had the last [0-9]+ ms of the lookup's 8 s in all" \
    -- --musicbrainz-url "$base/busy-then-slow/ws/2" --timeout 2
# Wine's WinHTTP takes the answer whatever its headers' size, so only libcurl's refusal
# can be shown here; WinHTTP's own, ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, takes the same words.
case $cdainfo in
    *.exe) echo "skipped on Windows: a header line of 10 MB (Wine's WinHTTP keeps no limit)" ;;
    *) ask "a header line of 10 MB" 2 "/huge-header/ws/2/discid/.*: the answer's headers are too large" \
        -- --musicbrainz-url "$base/huge-header/ws/2" ;;
esac
ask "a slow answer" 2 "/slow/ws/2/discid/.*: .*[Tt]ime" \
    -- --musicbrainz-url "$base/slow/ws/2" --timeout 1
ask "an answer that comes too slowly as a whole" 2 "/dribble/ws/2/discid/.*: .*[Tt]ime" \
    -- --musicbrainz-url "$base/dribble/ws/2" --timeout 1
ask "a redirect, not followed" 2 "HTTP 301" -- --musicbrainz-url "$base/moved/ws/2"
[ "$(requests | wc -l)" = 1 ] || failed "the redirect: asked $(requests)"
ask "an HTML page" 2 "the answer is no web-service document" -- --musicbrainz-url "$base/html/ws/2"
ask "an answer cut short" 2 "/truncated/ws/2/discid/" -- --musicbrainz-url "$base/truncated/ws/2"
ask "an answer over 4 MiB, announced" 2 "larger than 4 MiB" \
    -- --musicbrainz-url "$base/oversized/ws/2"
ask "an answer over 4 MiB, not announced" 2 "larger than 4 MiB" \
    -- --musicbrainz-url "$base/oversized-unannounced/ws/2"

# Part of a disc is never looked up.
after=("${tracks[@]:0:11}")
ask "all but the last track" 1 "no disc ID: not the whole disc" -- --musicbrainz-url "$base/one/ws/2"
[ ! -s "$stage/log" ] || failed "part of a disc was looked up: $(requests)"
after=("${tracks[@]}")

# Usage: a bad address or contact is refused before anything is sent.
ask "an address of another scheme" 2 "--musicbrainz-url ftp://127.0.0.1/ws/2: it must start with https://" \
    -- --musicbrainz-url "ftp://127.0.0.1/ws/2"
# What the user gave is echoed as it is shown, control characters as their codes: an escape
# sequence in an address would act on the terminal.
ask "an address with an escape sequence" 2 \
    "^cdainfo: --musicbrainz-url http://127\.0\.0\.1/\\\\x1B\[2J/ws/2: it holds a blank or a control" \
    -- --musicbrainz-url $'http://127.0.0.1/\e[2J/ws/2'
CDAFIELDS_CONTACT=$'a\r\nX-Injected: 1' ask "a contact with a line break" 2 \
    "CDAFIELDS_CONTACT cannot go into the User-Agent" -- --musicbrainz-url "$base/one/ws/2"
[ ! -s "$stage/log" ] || failed "a refused run sent $(requests)"

# The whole road: the service's titles into the database the library reads, beside a copy of
# it on Linux; on Windows that is the Wine prefix's Windows folder, shared with other tests, so
# a database named with --db.
mkdir "$stage/plugin" && cp "$library" "$stage/plugin/"
library=$stage/plugin/$(basename "$library")
command=(timeout 120 "${runner[@]}" "$cdainfo" --plugin "$library" --disc --musicbrainz)
database=$stage/plugin/cdplayer.ini
fill=(--fill)
case $cdainfo in *.exe) fill+=(--db "$database") ;; esac
ask "a fill from the service" 0 "wrote +section added" "^    9=The Lanterns & Ada Wren / Copper Sky" \
    -- --musicbrainz-url "$base/one/ws/2" "${fill[@]}"
grep -q "^title=Lights Along the Coast" "$database" || failed "the fill wrote nothing"

# Titles with control characters: the tables show each as its code, on the title's own line
# (a CR LF cannot forge a line of cdainfo's), and the database gets one blank for each.
ask "titles with control characters" 0 'release +Lights\\x1B\[2J Along$' \
    'artist +The\\x07 Lanterns$' 'title 1 +Harbour\\x0D\\x0Awrote +section added$' \
    'title 2 +Cold\\x00Water$' 'title 3 +Slow\\x09Tide\\x7F$' "^    title=Lights \[2J Along$" \
    "^    artist=The  Lanterns$" "^    0=Harbour wrote +section added$" "^    1=Cold Water$" \
    "^    2=Slow Tide$" -- --musicbrainz-url "$base/controls/ws/2" "${fill[@]}" --replace
# A NUL in the old output made grep take it for binary: -a reads it as lines.
! grep -av '^  wrote  ' "$stage/out" | grep -aq '^ *wrote' || failed "a title forged a line"
tr -d '\r\n' <"$database" | LC_ALL=C grep -q '[[:cntrl:]]' &&
    failed "the database holds a control character: $(tr -d '\r\n' <"$database" | od -c | head)"
grep -q "^title=Lights \[2J Along" "$database" || failed "the titles with controls were not written"
ask "a --db with a line break is named with its code" 2 'plugin[/\\]a\\x0Ab([/\\]cdplayer\.ini)?: ' \
    -- --musicbrainz-url "$base/one/ws/2" --fill --db "$stage/plugin/a"$'\n'"b/cdplayer.ini"

exit $fail
