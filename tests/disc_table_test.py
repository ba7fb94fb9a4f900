#!/usr/bin/env python3
"""cdainfo --disc over the track files of a table of discs: IDs for the whole ones, none for
the rest.

The table (tests/oracle/discs.txt) holds libdiscid's IDs of whole discs and of an enhanced
CD's audio session, each with the serial Windows gives its table. Beside them this writes
discs that are not whole, each from a table of its own (so that its serial names it alone)
with files left out or changed: a lone first track, the first tracks of a disc, all but the
last, a last track the plugin cannot read, a start edited. One run with --disc --json over
one folder checks them all; a second, with --enhanced, the enhanced CD. Two processes in all
suit the Windows builds, where each process under Wine is slow.
    disc_table_test.py TABLE COMMAND...   (COMMAND runs cdainfo; --disc --json FOLDER follow)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import track_files  # noqa: E402

# A disc Windows made track files of: its serial as Windows wrote it, not as we compute it.
REAL_DISC = {"serial": 0xF57041, "lead_out": 231552 + 32937 + 150,
             "offsets": [s + 150 for s in (0, 8337, 49026, 73800, 98160, 130299, 151908,
                                           176535, 204729, 231552)]}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL " + message)


def read_table(path):
    rows = []
    for line in open(path):
        if not line.strip() or line.startswith("#"):
            continue
        serial, kind, mbid, freedb, address, first, last, lead_out, *offsets = line.split()
        rows.append({"serial": int(serial, 16), "kind": kind, "ids": (mbid, freedb, address),
                     "lead_out": int(lead_out), "offsets": [int(o) for o in offsets]})
    return rows


def run(command, folder, *flags):
    done = subprocess.run(command + ["--disc", "--json", *flags, folder], stdout=subprocess.PIPE)
    # A runner under Wine may say what it runs on lines of its own: the document is the rest.
    out = done.stdout.decode("utf-8")
    document = json.loads(out[out.index('{"discs"'):out.rindex("}") + 1])
    return done.returncode, {int(d["serial"], 16): d for d in document["discs"]}, document


def partial_discs(rows, folder):
    """Discs that are not whole, each made from a row's table moved by `shift` frames so that it
    is a disc of its own: (serial, the fault's words) for each."""
    long_rows = [r for r in rows if r["kind"] == "whole" and len(r["offsets"]) >= 8]
    cases = [
        ("lone", lambda n: [1], "the serial is not the checksum of this track alone"),
        ("first3", lambda n: [1, 2, 3], "tracks are missing after track 3"),
        ("butlast", lambda n: list(range(1, n)), "one more track starts at "),
        ("unreadable", lambda n: list(range(1, n + 1)), "one more track starts at "),
        ("edited", lambda n: list(range(1, n + 1)), "do not come from one disc as Windows names"),
    ]
    expected = {}
    for shift, ((case, tracks, words), row) in enumerate(zip(cases, long_rows), 1):
        offsets = [o + shift for o in row["offsets"]]
        lead_out = row["lead_out"] + shift
        serial = track_files.serial_of(offsets, lead_out)
        if case == "edited":
            offsets[4] += 7  # track 5 starts 7 frames later than the serial says
        paths, _ = track_files.write_disc(folder, offsets, lead_out, case + "-%02d.cda",
                                          tracks(len(offsets)), serial)
        if case == "unreadable":
            with open(paths[-1], "r+b") as f:  # still 44 bytes, but no track record
                f.write(b"riff")
        expected[serial] = words
    return expected


def main():
    table, command = sys.argv[1], sys.argv[2:]
    rows = read_table(table)
    real = [r for r in rows if r["serial"] == REAL_DISC["serial"]]
    check(len(real) == 1 and real[0]["offsets"] == REAL_DISC["offsets"] and
          real[0]["lead_out"] == REAL_DISC["lead_out"], "the table lacks the disc Windows made")
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as enhanced:
        whole = {}
        for row in rows:
            if row["kind"] == "whole":
                track_files.write_disc(folder, row["offsets"], row["lead_out"],
                                       "%X-%%02d.cda" % row["serial"], serial=row["serial"])
                whole[row["serial"]] = row["ids"]
            else:  # the session's files end where the data track starts
                track_files.write_disc(enhanced, row["offsets"], row["lead_out"] + 11400,
                                       serial=row["serial"])
                session = row
        partial = partial_discs(rows, folder)
        status, found, document = run(command, folder)

        check(status == 1, "exit %d with discs that are not whole" % status)
        check(len(found) == len(whole) + len(partial),
              "%d discs of %d" % (len(found), len(whole) + len(partial)))
        problems = document["problems"]
        # cdainfo.exe names the file with backslashes.
        check(len(problems) == 1 and
              problems[0]["file"].replace("\\", "/").rsplit("/", 1)[-1].startswith("unreadable-")
              and problems[0]["problem"].startswith("not a track record"),
              "problems: %s" % problems)
        for serial, ids in whole.items():
            disc = found.get(serial, {})
            got = (disc.get("musicbrainz_id"), disc.get("freedb_id"), disc.get("attach_url"))
            check(got == ids and disc.get("whole") is True,
                  "%X: expected %s, got %s" % (serial, ids, got))
        for serial, words in partial.items():
            disc = found.get(serial, {})
            check(disc.get("whole") is False and "musicbrainz_id" not in disc and
                  words in (disc.get("fault") or ""),
                  "%X: expected no ID and \"%s\", got %s" % (serial, words, disc))

        # The enhanced CD: without --enhanced a track is missing, with it the session's IDs.
        track_files.write_disc(enhanced, REAL_DISC["offsets"], REAL_DISC["lead_out"],
                               "real-%02d.cda", serial=REAL_DISC["serial"])
        status, found, _ = run(command, enhanced, "--enhanced")
        disc = found.get(session["serial"], {})
        mbid, _, address = session["ids"]
        check(status == 1 and disc.get("whole") is True and disc.get("musicbrainz_id") == mbid
              and disc.get("attach_url") == address and disc.get("freedb_id") is None,
              "the enhanced CD: exit %d, %s" % (status, disc))
        refused = found.get(REAL_DISC["serial"], {})
        check("--enhanced does not apply" in (refused.get("fault") or ""),
              "--enhanced for a disc without a data track: %s" % refused)

    print("disc_table: %d whole discs, %d not whole, 1 enhanced CD: %d failures" %
          (len(whole), len(partial), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
