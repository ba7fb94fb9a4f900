#!/usr/bin/env python3
"""A stand-in for the MusicBrainz web service, on 127.0.0.1 only, for cdainfo's tests.

    stand_in_service.py FIXTURES PORT_FILE LOG_FILE [SCENARIO_FILE]

Listens on a free port of 127.0.0.1, writes the port to PORT_FILE once it listens, and logs
each request (path with query, then the User-Agent, tab-separated) to LOG_FILE. The first part
of the path names the scenario, so that one server serves every test: a client is pointed at
http://127.0.0.1:PORT/SCENARIO/ws/2. The scenario "switch" is the one named in SCENARIO_FILE
when the request comes, for a client whose address is set once (a file manager and the
programs it starts). Runs until it is killed.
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
        if not parts.path.startswith(f"/{scenario}/ws/2/discid/"):
            return self.send(400, {"error": "not a disc lookup"})
        if scenario == "switch" and scenario_file:
            with open(scenario_file, encoding="utf-8") as f:
                scenario = f.read().strip()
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
