#!/usr/bin/env python3
"""The manual's table of a track file's bytes (THE TRACK FILE) against the files and cdainfo:
its rows tile the 44 bytes; each fixed value is in every example track; and each value read at
the table's offset, as the table says, is the field cdainfo reports for it, on the example
tracks and the odd ones.

    track_layout_test.py PAGE CDAINFO LIBRARY EXAMPLES
"""
import json
import os
import re
import struct
import subprocess
import sys

page, cdainfo, library, examples = sys.argv[1:5]
ROW = re.compile(r"^\s*(\d+)\s+(\d+)\s{2,}(.+?)(?:\s{2,}(.+))?$")
failures = []


def table(path):
    """(offset, size, holds, shown as) of each row of the section's example block."""
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    start = lines.index(".SH THE TRACK FILE")
    block = lines[lines.index(".EX", start) + 1:lines.index(".EE", start)]
    rows = []
    for line in block[1:]:  # below the captions
        match = ROW.match(line.replace("\\-", "-"))
        if not match:
            sys.exit("FAIL: the manual's row %r is not OFFSET SIZE HOLDS [SHOWN AS]" % line)
        offset, size, holds, shown = match.groups()
        rows.append((int(offset), int(size), holds.strip(), shown))
    return rows


def expected(data, offset, size, holds, shown):
    """What the report shows of the bytes, read as the row says."""
    raw = data[offset:offset + size]
    if "frame, second, minute" in holds:
        frame, second, minute = raw[0], raw[1], raw[2]
        return "%02d:%02d.%02d" % (minute, second, frame)
    number = struct.unpack("<h" if size == 2 else "<i", raw)[0]
    if "(hexadecimal)" in shown:
        return "%X" % (number & 0xFFFFFFFF)
    return str(number)


rows = table(page)
end = 0
for offset, size, _, _ in rows:
    if offset != end:
        failures.append("the table's row at offset %d follows bytes up to %d" % (offset, end))
    end = offset + size
if end != 44:
    failures.append("the table's rows end at byte %d, not 44" % end)

tracks = [os.path.join(examples, "track%02d.cda" % n) for n in range(1, 13)]
odd = [os.path.join(examples, "odd-minute-130.cda")]
report = subprocess.run([cdainfo, "--plugin", library, "--json"] + tracks + odd,
                        capture_output=True, text=True, timeout=60)
if report.returncode != 0:
    sys.exit("FAIL: cdainfo --json exited %d: %s" % (report.returncode, report.stderr))
for entry in json.loads(report.stdout):
    with open(entry["file"], "rb") as f:
        data = f.read()
    fields = {}
    for field in entry["fields"]:
        fields.setdefault(field["field"], []).append(field)
    for offset, size, holds, shown in rows:
        literal = re.match(r'^"(.{4})"', holds)
        number = re.match(r"^(\d+),", holds)
        raw = data[offset:offset + size]
        if literal and raw != literal.group(1).encode("ascii"):
            failures.append("%s: bytes %d to %d are %r, not %s"
                            % (entry["file"], offset, offset + size - 1, raw, literal.group(0)))
        if number and entry["file"] in tracks and struct.unpack(
                "<h" if size == 2 else "<I", raw)[0] != int(number.group(1)):
            failures.append("%s: bytes %d to %d are not %s"
                            % (entry["file"], offset, offset + size - 1, number.group(1)))
        if not shown:
            continue
        name, _, unit = re.sub(r"\s*\(hexadecimal\)$", "", shown).partition(", ")
        found = [f for f in fields.get(name, []) if not unit or (f["unit"] or "").startswith(unit)]
        if len(found) != 1:
            failures.append("the manual's %r names no one field of the report" % shown)
            continue
        want = expected(data, offset, size, holds, shown)
        if str(found[0]["value"]) != want:
            failures.append("%s: the manual reads %r at byte %d, cdainfo shows %s %r"
                            % (entry["file"], want, offset, shown, found[0]["value"]))

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
