#!/usr/bin/env python3
"""The one maker of test discs for the test scripts: the track files of a table of contents,
with the serial Windows gives that table, so that a whole disc is whole and a partial one is
partial because files were left out, not because its serial was made up.

As a module: record(), serial_of(), read_toc(), write_disc().
As a program, for the shell scripts:
    track_files.py FOLDER EXAMPLES [MOVE]
writes the example disc's tracks into FOLDER; with MOVE, its last track starts MOVE frames
later (the track before it that much longer): another disc, with its own serial, whose
timings still agree with the example disc's within a second.
"""
import glob
import os
import struct
import sys

FRAMES_PER_SECOND = 75
PREGAP = 150


def msf(frames):
    """The 4 bytes of a Red-Book time: frame, second, minute, 0."""
    minute, rest = divmod(frames, 60 * FRAMES_PER_SECOND)
    second, frame = divmod(rest, FRAMES_PER_SECOND)
    return bytes([frame, second, min(minute, 255), 0])


def record(serial, track, start, length):
    """A track file's 44 bytes: sector start and length, the start's Red-Book time with the
    pre-gap counted."""
    return (b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<I", 24) +
            struct.pack("<hhIii", 1, track, serial & 0xFFFFFFFF, start, length) +
            msf(start + PREGAP) + msf(length))


def serial_of(offsets, lead_out):
    """The serial Windows gives a disc whose tracks start at `offsets` (pre-gap counted): the
    sum of each start's minutes * 65536 + seconds * 256 + frames; a disc of one or two tracks
    adds the first track's frames and the disc's length in frames."""
    total = 0
    for offset in offsets:
        minute, rest = divmod(offset, 60 * FRAMES_PER_SECOND)
        second, frame = divmod(rest, FRAMES_PER_SECOND)
        total += (minute << 16) + (second << 8) + frame
    if len(offsets) < 3:
        total += offsets[0] % FRAMES_PER_SECOND + lead_out - offsets[0]
    return total & 0xFFFFFFFF


def read_toc(paths):
    """The offsets and lead-out of track files (one disc, in track order)."""
    offsets, lead_out = [], 0
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        start, length = struct.unpack_from("<ii", data, 28)
        offsets.append(start + PREGAP)
        lead_out = start + length + PREGAP
    return offsets, lead_out


def write_disc(folder, offsets, lead_out, name="track%02d.cda", tracks=None, serial=None):
    """Writes the files of tracks `tracks` (all when None, numbered from 1) of the disc with
    that table into `folder`; `serial` is the disc's, from its table unless given. Answers
    the paths written and the serial."""
    serial = serial_of(offsets, lead_out) if serial is None else serial
    ends = offsets[1:] + [lead_out]
    paths = []
    for number, (offset, end) in enumerate(zip(offsets, ends), 1):
        if tracks is not None and number not in tracks:
            continue
        path = os.path.join(folder, name % number)
        with open(path, "wb") as f:
            f.write(record(serial, number, offset - PREGAP, end - offset))
        paths.append(path)
    return paths, serial


def main():
    folder, examples = sys.argv[1], sys.argv[2]
    move = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    offsets, lead_out = read_toc(sorted(glob.glob(os.path.join(examples, "track*.cda"))))
    offsets[-1] += move
    os.makedirs(folder, exist_ok=True)
    write_disc(folder, offsets, lead_out)


if __name__ == "__main__":
    main()
