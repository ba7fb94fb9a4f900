#!/usr/bin/env python3
"""cdainfo --disc over the track files of every disc of a table against the table's IDs.

Writes each row's tracks (one serial per disc, all in one folder), runs the command once with
--disc --json on that folder and compares each disc's MusicBrainz ID, freedb ID and attach
address with the row. The table (tests/oracle/discs.txt) holds libdiscid's answers; one run
suits the Windows builds, where each process under Wine is slow.
    disc_table_test.py TABLE COMMAND...   (COMMAND runs cdainfo; --disc --json FOLDER follow)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile


def msf(frames):
    minute, rest = divmod(frames, 60 * 75)
    second, frame = divmod(rest, 75)
    return bytes([frame, second, minute, 0])


def record(serial, track, start, length):
    return (b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<I", 24) +
            struct.pack("<hhIii", 1, track, serial, start, length) + msf(start + 150) +
            msf(length))


def main():
    table, command = sys.argv[1], sys.argv[2:]
    rows = {}
    with tempfile.TemporaryDirectory() as folder:
        for line in open(table):
            if not line.strip() or line.startswith("#"):
                continue
            serial, mbid, freedb, address, first, last, lead_out, *offsets = line.split()
            rows[serial] = (mbid, freedb, address)
            ends = [int(o) for o in offsets[1:]] + [int(lead_out)]
            for track, (offset, end) in enumerate(zip(map(int, offsets), ends), int(first)):
                name = os.path.join(folder, "%s-%02d.cda" % (serial, track))
                with open(name, "wb") as f:
                    f.write(record(int(serial, 16), track, offset - 150, end - offset))
        run = subprocess.run(command + ["--disc", "--json", folder], stdout=subprocess.PIPE)
    # A runner under Wine may say what it runs on lines of its own: the document is the rest.
    out = run.stdout.decode("utf-8")
    document = json.loads(out[out.index('{"discs"'):out.rindex("}") + 1])
    found = {d["serial"]: (d.get("musicbrainz_id"), d.get("freedb_id"), d.get("attach_url"))
             for d in document["discs"]}
    failures = [s for s in rows if found.get(s) != rows[s]]
    for serial in failures:
        print("FAIL %s: expected %s, got %s" % (serial, rows[serial], found.get(serial)))
    if run.returncode != 0 or document["problems"] or len(found) != len(rows):
        print("FAIL: exit %d, problems %s, %d discs of %d" %
              (run.returncode, document["problems"], len(found), len(rows)))
        failures.append("status")
    print("disc_table: %d discs, %d as the table says" % (len(rows), len(rows) - len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
