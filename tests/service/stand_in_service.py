#!/usr/bin/env python3
"""A stand-in for the MusicBrainz web service and a CDDB service, on 127.0.0.1 only, for
cdainfo's tests.

    stand_in_service.py FIXTURES PORT_FILE LOG_FILE [SCENARIO_FILE]

Listens on a free port of 127.0.0.1, writes the port to PORT_FILE once it listens, and logs
each request (path with query, then the User-Agent, tab-separated) to LOG_FILE. The first part
of the path names the scenario, so that one server serves every test: a client is pointed at
http://127.0.0.1:PORT/SCENARIO/ws/2, or at http://127.0.0.1:PORT/SCENARIO/~cddb/cddb.cgi for
the CDDB service. The scenario "switch" is the one named in SCENARIO_FILE when the request
comes, for a client whose address is set once (a file manager and the programs it starts).
Runs until it is killed.

The CDDB service knows the example disc (freedb ID 9e0c150c) alone: a query of another ID
answers 202. Of every scenario, a hello whose user is empty or whose host has no dot answers
409, and a proto other than 6 answers 500. Its scenarios, each a `cddb query` answer and the
entries that `cddb read` gives (any other read answers 401):
    cddb-one          200: one exact match, the disc's entry (folk)
    cddb-several      210: the disc's entry (folk), the same titles again (misc, counted
                      once) and a remastered edition of other titles (rock)
    cddb-colliding    200: an entry of the disc's ID whose track 3 starts 41 s later: another
                      record's
    cddb-inexact      211: an entry of another freedb ID
    cddb-none         202: no match
    cddb-latin1       200: the disc's entry with non-ASCII titles in ISO-8859-1
    cddb-utf8         200: the disc's entry with non-ASCII titles in UTF-8
    cddb-many         211: 12 matches of other titles, the first the disc's own
    cddb-html         an HTML page for the query
    cddb-cut          210: a list of matches cut before its "."
    cddb-no-number    a status line without a number
    cddb-empty-entry  200, then a read answering 210 with an empty entry
"""
import copy
import email.utils
import json
import math
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qs

fixtures, port_file, log_file = sys.argv[1:4]
scenario_file = sys.argv[4] if len(sys.argv) > 4 else None


def load(name):
    with open(f"{fixtures}/{name}", encoding="utf-8") as f:
        return json.load(f)


ONE = load("discid-one-release.json")
TWO = load("toc-two-releases.json")
NOT_FOUND = {"error": "Not Found", "help": "For usage, please see: https://musicbrainz.org/development/mmd"}


def two_disc_release():
    """The example disc as the second medium of a release of two."""
    answer = copy.deepcopy(ONE)
    release = answer["releases"][0]
    first = copy.deepcopy(release["media"][0])
    first["discs"], first["title"] = [], "Demos"
    for track in first["tracks"]:
        track["title"] += " (demo)"
    release["media"][0]["position"] = 2
    release["media"].insert(0, first)
    return answer


def with_control_characters():
    """The example disc's release with titles that carry what a terminal acts on."""
    answer = copy.deepcopy(ONE)
    release = answer["releases"][0]
    release["title"] = "Lights\x1b[2J Along"
    credit = copy.deepcopy(release["artist-credit"])
    release["artist-credit"][0]["name"] = "The\x07 Lanterns"
    tracks = release["media"][0]["tracks"]
    for track in tracks:  # the release's artist stays each track's
        if track["artist-credit"] == credit:
            track["artist-credit"] = release["artist-credit"]
    tracks[0]["title"] = "Harbour\r\nwrote         section added"
    tracks[1]["title"] = "Cold\x00Water"
    tracks[2]["title"] = "Slow\tTide\x7f"
    return answer


def two_editions():
    """Two releases matched by the timings, the second with a title of its own."""
    answer = copy.deepcopy(TWO)
    answer["releases"][1]["title"] = "Remastered: Lights Along the Coast"
    return answer


def one_by_timings():
    answer = copy.deepcopy(TWO)
    answer["releases"] = answer["releases"][:1]
    answer["release-count"] = 1
    return answer


CDDB_DISC = "9e0c150c"
with open(f"{fixtures}/lanterns.xmcd", encoding="utf-8") as f:
    LANTERNS = f.read()


def lanterns(dtitle=None, discid=None, titles=None, shift_track3=0):
    """The example disc's entry, with the changes asked for."""
    lines = LANTERNS.splitlines()
    if discid:
        lines = [line for line in lines if not line.startswith("DISCID=")]
        at = next(i for i, line in enumerate(lines) if line.startswith("DTITLE="))
        lines.insert(at, f"DISCID={discid}")
    if dtitle:
        lines = [f"DTITLE={dtitle}" if line.startswith("DTITLE=") else line for line in lines]
    for key, value in (titles or {}).items():
        lines = [line for line in lines if not line.startswith(key + "=")]
        lines.insert(lines.index("EXTD="), f"{key}={value}")
    if shift_track3:
        third = [i for i, line in enumerate(lines) if line.startswith("#\t")][2]
        lines[third] = f"#\t{int(lines[third][2:]) + shift_track3}"
    return "\n".join(lines) + "\n"


NON_ASCII = {"TTITLE0": "Caf\u00e9 \u00c6gir", "TTITLE1": "Fj\u00f6rd Lights"}
OTHER_DISC = "9e0c160c"
CDDB_CATEGORIES = ["blues", "classical", "country", "data", "folk", "jazz", "misc", "newage",
                   "reggae", "rock", "soundtrack"]
# scenario: (the query's code, [(category, discid, the entry's bytes)])
CDDB = {
    "cddb-one": ("200", [("folk", CDDB_DISC, lanterns())]),
    "cddb-several": ("210", [
        ("folk", CDDB_DISC, lanterns()),
        ("misc", CDDB_DISC, lanterns()),
        ("rock", CDDB_DISC, lanterns(dtitle="The Lanterns / Lights Along the Coast (Remastered)",
                                     titles={"TTITLE0": "Harbour Lights (Remastered)"})),
    ]),
    "cddb-colliding": ("200", [
        ("rock", CDDB_DISC, lanterns(dtitle="The Others / Another Record", shift_track3=3075)),
    ]),
    "cddb-inexact": ("211", [("misc", OTHER_DISC,
                              lanterns(dtitle="The Others / Near Miss", discid=OTHER_DISC))]),
    "cddb-none": ("202", []),
    "cddb-latin1": ("200", [("folk", CDDB_DISC, lanterns(titles=NON_ASCII).encode("latin-1"))]),
    "cddb-utf8": ("200", [("folk", CDDB_DISC, lanterns(titles=NON_ASCII))]),
    "cddb-many": ("211", [
        (CDDB_CATEGORIES[i % 11], f"{0x9e0c150c + (i << 16):08x}",
         lanterns(dtitle=f"The Lanterns / Take {i}", discid=f"{0x9e0c150c + (i << 16):08x}"))
        for i in range(12)
    ]),
    "cddb-empty-entry": ("200", [("folk", CDDB_DISC, "")]),
}
# scenario: the whole answer to any query
CDDB_MALFORMED = {
    "cddb-html": "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n",
    "cddb-cut": f"210 Found exact matches, list follows (until terminating `.')\r\n"
                f"folk {CDDB_DISC} The Lanterns / Lights Along the Coast\r\n",
    "cddb-no-number": f"Found exact match folk {CDDB_DISC} The Lanterns / Lights\r\n",
}


def protocol_lines(text):
    """Lines ended by CR LF, a line beginning with "." stuffed with another."""
    data = text if isinstance(text, bytes) else text.encode("utf-8")
    return b"".join((b"." + line if line.startswith(b".") else line) + b"\r\n"
                    for line in data.splitlines())


def dtitle(entry):
    data = entry if isinstance(entry, bytes) else entry.encode("utf-8")
    return next((line[7:] for line in data.splitlines() if line.startswith(b"DTITLE=")), b"")


def cddb_answer(scenario, query):
    """The body of the CDDB service's answer to the request of QUERY (parsed)."""
    hello = query.get("hello", [""])[0].split(" ")
    if len(hello) != 4 or not hello[0] or "." not in hello[1]:
        return b"409 No handshake\r\n"
    if query.get("proto", [""])[0] != "6":
        return b"500 Unsupported protocol level\r\n"
    words = query.get("cmd", [""])[0].split()
    if scenario in CDDB_MALFORMED:
        return CDDB_MALFORMED[scenario].encode("utf-8")
    code, entries = CDDB.get(scenario, ("202", []))
    if words[:2] == ["cddb", "query"] and len(words) >= 4:
        if words[2] != CDDB_DISC or code == "202":
            return b"202 No match found\r\n"
        matches = [f"{c} {d} ".encode("ascii") + dtitle(e) for c, d, e in entries]
        if code == "200":
            return b"200 " + matches[0] + b"\r\n"
        status = "Found exact matches" if code == "210" else "Found inexact matches"
        return (f"{code} {status}, list follows (until terminating `.')\r\n".encode("ascii") +
                b"".join(match + b"\r\n" for match in matches) + b".\r\n")
    if words[:2] == ["cddb", "read"] and len(words) == 4:
        for category, discid, entry in entries:
            if [category, discid] == words[2:]:
                return (f"210 {category} {discid} CD database entry follows (until terminating "
                        f"`.')\r\n".encode("ascii") + protocol_lines(entry) + b".\r\n")
        return f"401 {words[2]} {words[3]} No such CD entry in database\r\n".encode("ascii")
    return b"500 Unrecognized command\r\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    busy_seen = set()
    retry_dates = {}  # scenario: the date its 503 asked to be retried at, in seconds

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json", headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with open(log_file, "a", encoding="utf-8") as log:
            log.write(f"{self.path}\t{self.headers.get('User-Agent', '')}\n")
        parts = urlsplit(self.path)
        scenario = parts.path.split("/")[1]
        query = parse_qs(parts.query)
        by_toc = "toc" in query
        cddb = parts.path == f"/{scenario}/~cddb/cddb.cgi"
        if not cddb and not parts.path.startswith(f"/{scenario}/ws/2/discid/"):
            return self.send(400, {"error": "not a disc lookup"})
        if scenario == "switch" and scenario_file:
            with open(scenario_file, encoding="utf-8") as f:
                scenario = f.read().strip()
        if cddb:
            kind = "text/html" if scenario == "cddb-html" else "text/plain; charset=UTF-8"
            return self.send(200, cddb_answer(scenario, query), kind)
        if scenario == "one":
            return self.send(200, ONE)
        if scenario == "toc":
            return self.send(200, one_by_timings()) if by_toc else self.send(404, NOT_FOUND)
        if scenario == "several":
            return self.send(200, TWO) if by_toc else self.send(404, NOT_FOUND)
        if scenario == "two-editions":
            return self.send(200, two_editions()) if by_toc else self.send(404, NOT_FOUND)
        if scenario == "controls":
            return self.send(200, with_control_characters())
        if scenario == "multi":
            return self.send(200, two_disc_release())
        if scenario == "none":
            if by_toc:
                return self.send(200, {"release-count": 0, "release-offset": 0, "releases": []})
            return self.send(404, NOT_FOUND)
        if scenario == "busy":  # one 503, then the answer
            if scenario not in Handler.busy_seen:
                Handler.busy_seen.add(scenario)
                return self.send(503, b"slow down", "text/plain", [("Retry-After", "1")])
            return self.send(200, ONE)
        if scenario == "busy-date":  # a 503 asking for a date a few seconds on
            if scenario not in Handler.retry_dates:
                date = math.ceil(time.time()) + 4
                Handler.retry_dates[scenario] = date
                return self.send(503, b"slow down", "text/plain",
                                 [("Retry-After", email.utils.formatdate(date, usegmt=True))])
            # A client that waited at least until the date is answered; its clock may read the
            # date to the second only, hence the second of slack. One that took the default
            # 2 s is refused.
            if time.time() < Handler.retry_dates[scenario] - 1:
                return self.send(500, b"retried before the date", "text/plain")
            return self.send(200, ONE)
        if scenario == "busy-date-long":
            date = email.utils.formatdate(time.time() + 3600, usegmt=True)
            return self.send(503, b"slow down", "text/plain", [("Retry-After", date)])
        if scenario == "busy-five":  # a wait a short lookup bound has no room for
            if scenario not in Handler.busy_seen:
                Handler.busy_seen.add(scenario)
                return self.send(503, b"slow down", "text/plain", [("Retry-After", "5")])
            return self.send(200, ONE)
        if scenario == "busy-then-slow":  # a wait, then an answer slower than what is left
            if scenario not in Handler.busy_seen:
                Handler.busy_seen.add(scenario)
                return self.send(503, b"slow down", "text/plain", [("Retry-After", "7")])
            time.sleep(3)
            return self.send(200, ONE)
        if scenario == "huge-header":  # one header line of 10 MB
            try:
                self.send(200, ONE, headers=[("X-Filler", "a" * (10 * 1024 * 1024))])
            except (BrokenPipeError, ConnectionResetError):
                pass
            return None
        if scenario == "busy-long":
            return self.send(503, b"slow down", "text/plain", [("Retry-After", "120")])
        if scenario == "busy-again":
            return self.send(503, b"slow down", "text/plain")
        if scenario == "slow":
            time.sleep(4)
            return self.send(200, ONE)
        if scenario == "dribble":  # each piece in time, the whole answer not
            data = json.dumps(ONE).encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            pieces = 16
            step = len(data) // pieces + 1
            try:
                for start in range(0, len(data), step):
                    self.wfile.write(data[start:start + step])
                    self.wfile.flush()
                    time.sleep(0.25)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return None
        if scenario == "moved":  # to an answer that a client following redirects would take
            target = self.path.replace("/moved/", "/one/", 1)
            return self.send(301, b"", "text/plain", [("Location", target)])
        if scenario == "html":
            return self.send(200, b"<!DOCTYPE html><html><body>Maintenance</body></html>", "text/html")
        if scenario == "truncated":  # a whole document, but less than was announced
            data = json.dumps(ONE).encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data) + 1000))
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return None
        if scenario in ("oversized", "oversized-unannounced"):
            filler = b" " * (5 * 1024 * 1024)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            if scenario == "oversized":
                self.send_header("Content-Length", str(len(filler) + 2))
            else:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            try:
                self.wfile.write(b"{" + filler + b"}")
            except (BrokenPipeError, ConnectionResetError):
                pass
            return None
        return self.send(404, NOT_FOUND)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that gave up (the time-out, the cap) is what some scenarios test


server = Server(("127.0.0.1", 0), Handler)
with open(port_file + ".part", "w", encoding="utf-8") as f:
    f.write(str(server.server_address[1]))
# Renamed once complete, so that a reader never sees half a number.
os.rename(port_file + ".part", port_file)
server.serve_forever()
