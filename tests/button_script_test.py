#!/usr/bin/env python3
"""The Double Commander button's script (packaging/doublecmd/fill_titles.lua), run by Lua in a
stand-in for the file manager (tests/button/stand_in_host.lua), with the built cdainfo and a
stand-in for the web service on 127.0.0.1: one click asks the service once, however many runs
of cdainfo it takes; the fields of the lines are decoded before they are shown; what cdainfo
says on standard error is never taken for a line of the outcome; a release without an MBID is
never passed as --release ''.

    button_script_test.py CDAINFO LIBRARY SOURCE_DIR LUA
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

cdainfo, library, source, lua = sys.argv[1:5]
fixtures = os.path.join(source, "tests", "fixtures", "titles")
second = "e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347"
failures = []


def check(condition, message, *shown):
    if not condition:
        failures.append("\n".join((message,) + tuple(str(s) for s in shown)))
    return condition


def read(path):
    return open(path, encoding="utf-8").read() if os.path.exists(path) else ""


with tempfile.TemporaryDirectory() as stage:
    lib = os.path.join(stage, "lib")
    os.makedirs(os.path.join(lib, "doublecmd"))
    script = os.path.join(lib, "doublecmd", "fill_titles.lua")
    shutil.copy(os.path.join(source, "packaging", "doublecmd", "fill_titles.lua"), script)
    plugin = os.path.join(lib, os.path.basename(library))
    shutil.copy(library, plugin)
    database = os.path.join(lib, "cdplayer.ini")
    runs_log = os.path.join(stage, "runs")
    # The cdainfo the script finds beside its folder: the built one with the copied plugin,
    # each run's arguments noted, and after it a line on standard error that reads like an
    # outcome.
    wrapper = os.path.join(lib, "cdainfo")
    with open(wrapper, "w", encoding="utf-8") as out:
        out.write("#!/bin/sh\n"
                  f"printf '%s\\037' \"$@\" >>'{runs_log}'\n"
                  f"echo >>'{runs_log}'\n"
                  f"'{cdainfo}' --plugin '{plugin}' \"$@\"\n"
                  "status=$?\n"
                  "printf 'outcome\\t0\\tadded\\tforged\\n' >&2\n"
                  "exit $status\n")
    os.chmod(wrapper, 0o755)

    def disc(name, document=None):
        folder = os.path.join(stage, name)
        os.mkdir(folder)
        for n in range(1, 13):
            shutil.copy(os.path.join(source, "examples", "track%02d.cda" % n), folder)
        if document is not None:
            with open(os.path.join(folder, "titles.json"), "w", encoding="utf-8") as out:
                json.dump(document, out)
        return folder

    # A title with what a line cannot hold or would misread: it must show as it is.
    odd_title = "A\\x09B\tC:\\ \u0085\u2028end"
    escaped = json.load(open(os.path.join(fixtures, "discid-one-release.json"), encoding="utf-8"))
    escaped["releases"][0]["title"] = odd_title
    without_ids = json.load(open(os.path.join(fixtures, "toc-two-releases.json"),
                                 encoding="utf-8"))
    for release in without_ids["releases"]:
        release.pop("id")
    from_service = disc("from the service")
    saved = disc("saved", escaped)
    no_ids = disc("no ids", without_ids)

    scenario = os.path.join(stage, "scenario")
    requests_log = os.path.join(stage, "requests")
    port = os.path.join(stage, "port")
    service = subprocess.Popen([sys.executable, os.path.join(source, "tests", "service",
                                                            "stand_in_service.py"),
                                fixtures, port, requests_log, scenario])
    try:
        for _ in range(100):
            if os.path.exists(port):
                break
            time.sleep(0.1)
        address = "http://127.0.0.1:%s/switch/ws/2" % read(port)
        cddb_address = "http://127.0.0.1:%s/switch/~cddb/cddb.cgi" % read(port)

        def click(folder, answers, scenario_name="several", contact=None):
            """One click in `folder`: the dialogs shown, cdainfo's runs, the requests sent."""
            with open(scenario, "w", encoding="utf-8") as out:
                out.write(scenario_name)
            for log in (runs_log, requests_log, os.path.join(stage, "dialogs")):
                if os.path.exists(log):
                    os.remove(log)
            env = dict(os.environ, BUTTON_LOG=os.path.join(stage, "dialogs"),
                       BUTTON_ANSWERS=answers, CDAFIELDS_MUSICBRAINZ_URL=address,
                       CDAFIELDS_CDDB_URL=cddb_address)
            env.pop("CDAFIELDS_CONTACT", None)
            if contact is not None:
                env["CDAFIELDS_CONTACT"] = contact
            result = subprocess.run(
                [lua, os.path.join(source, "tests", "button", "stand_in_host.lua"), script,
                 folder], env=env, capture_output=True, text=True, timeout=120)
            check(result.returncode == 0, f"{folder}: the script failed", result.stderr)
            dialogs = []
            for entry in read(os.path.join(stage, "dialogs")).split("\n.\n")[:-1]:
                kind_title, _, text = entry.partition("\n")
                kind, _, title = kind_title.partition("\t")
                dialogs.append((kind, title, text))
            runs = [line.split("\037")[:-1] for line in read(runs_log).splitlines()]
            return dialogs, runs, read(requests_log).splitlines()

        def last_box(dialogs):
            boxes = [d for d in dialogs if d[0] == "box"]
            return boxes[-1] if boxes else ("box", "none", "")

        # Several releases, the second picked: two runs, one lookup (by the disc ID, then by
        # the table of contents), the answer kept for the second run and removed after.
        dialogs, runs, requests = click(from_service, "2")
        kind, title, text = last_box(dialogs)
        check(title == "cdafields: titles written" and second in text and database in text,
              "several releases, the second picked: not written", dialogs)
        check(len(requests) == 2, "several releases: not one lookup", requests)
        if check(len(runs) == 2, "several releases: not two runs", runs):
            first, again = runs
            check(first[first.index("--timeout") + 1] == "5" if "--timeout" in first else False,
                  "the first run gives no --timeout 5", first)
            kept = first[first.index("--save-answer") + 1] if "--save-answer" in first else None
            check(kept is not None and again[again.index("--from") + 1] == kept
                  if "--from" in again else False,
                  "the second run does not read the first run's answer", runs)
            check(again[again.index("--release") + 1] == second if "--release" in again
                  else False, "the second run does not name the release picked", again)
            check(kept is None or not os.path.exists(kept), "the kept answer is left", kept)

        # Again: the section is there; a replacement agreed is a third run, still one lookup.
        dialogs, runs, requests = click(from_service, "2,yes")
        check([d[1] for d in dialogs if d[0] != "command"] == ["cdafields: several releases",
                                          "cdafields: replace the titles?",
                                          "cdafields: titles written"],
              "several releases, then a replacement: other dialogs", dialogs)
        check("(section replaced)" in last_box(dialogs)[2], "not replaced", dialogs)
        check(len(requests) == 2 and len(runs) == 3,
              "a replacement: not one lookup for three runs", requests, runs)
        check(all("--from" in run for run in runs[1:]) and "--replace" in runs[-1],
              "a replacement: the runs after the first do not read the kept answer", runs)

        # A saved document: its title shown as it is, every escape of the line undone.
        dialogs, runs, requests = click(saved, "yes")
        kind, title, text = last_box(dialogs)
        check(title == "cdafields: titles written" and '"%s" by The Lanterns' % odd_title in text,
              "a saved document: the title is not shown as it is", repr(text))
        check(not requests, "a saved document: the service was asked", requests)

        # Releases without an MBID: the one picked cannot be named, and is never passed empty.
        dialogs, runs, requests = click(no_ids, "1")
        kind, title, text = last_box(dialogs)
        check(title == "cdafields: nothing written" and "no MBID" in text,
              "a release without an MBID picked: not said", dialogs)
        check(len(runs) == 1 and not any("--release" in run for run in runs),
              "a release without an MBID was passed on", runs)

        # With an e-mail address in CDAFIELDS_CONTACT, a disc MusicBrainz does not know is
        # asked of the CDDB service in the same run, and the message names that source, also
        # after the replacement read the entry kept (the earlier clicks wrote the disc's
        # section).
        cddb_folder = disc("from the CDDB service")
        dialogs, runs, requests = click(cddb_folder, "yes", "cddb-one", "test@example.org")
        kind, title, text = last_box(dialogs)
        check(title == "cdafields: titles written" and "from the CDDB service" in text and
              "CDDB entry folk/9e0c150c" in text, "one CDDB entry: not written", dialogs)
        check(len(runs) == 2 and "--cddb" in runs[0] and "--musicbrainz" in runs[0],
              "one CDDB entry: the first run does not ask both services", runs)
        check([r.split("?")[0].split("/")[-1] for r in requests] ==
              ["discid/ztGBmg.jqqb3WtT3h6jO1hTYXHE-".split("/")[-1]] * 2 + ["cddb.cgi"] * 2,
              "one CDDB entry: MusicBrainz then the CDDB service not asked once each", requests)
        # Several entries, the second picked: the CDDB service alone is asked again for it,
        # and the replacement reads the entry that run kept.
        dialogs, runs, requests = click(cddb_folder, "2,yes", "cddb-several", "test@example.org")
        kind, title, text = last_box(dialogs)
        check(title == "cdafields: titles written" and "(Remastered)" in text and
              "from the CDDB service" in text and "(section replaced)" in text,
              "several CDDB entries, the second picked: not written", dialogs)
        if check(len(runs) == 3, "several CDDB entries: not three runs", runs):
            check("--cddb" in runs[1] and "--musicbrainz" not in runs[1] and
                  runs[1][runs[1].index("--release") + 1] == "rock/9e0c150c"
                  if "--release" in runs[1] else False,
                  "the entry picked is not asked of the CDDB service alone", runs[1])
            check("--from" in runs[2] and "--release" not in runs[2] and "--replace" in runs[2],
                  "the replacement does not read the kept entry alone", runs[2])
        # Without an e-mail address the CDDB service is never asked.
        dialogs, runs, requests = click(cddb_folder, "", "cddb-one", "not an address")
        check(not any("cddb" in r for r in requests) and
              "from the MusicBrainz web service" in last_box(dialogs)[2],
              "the CDDB service asked without an e-mail address", requests, dialogs)

        # Standard error never stands for the outcome, in any of the clicks above.
        dialogs, runs, requests = click(from_service, "cancel")
        check(len(runs) == 1 and not any(d[0] == "box" for d in dialogs),
              "the list cancelled: more than the list", dialogs, runs)
        dialogs, runs, requests = click(from_service, "", "none")
        check(last_box(dialogs)[1] == "cdafields: nothing written" and
              "forged" not in last_box(dialogs)[2],
              "standard error taken for the outcome", dialogs)
    finally:
        service.kill()
        service.wait()

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
