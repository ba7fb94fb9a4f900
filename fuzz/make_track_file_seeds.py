#!/usr/bin/env python3
"""Writes the seed inputs of the track_file fuzzer into corpus/track_file/.

Seeds only: inputs that a fuzzer found crashing or hanging are kept beside them by hand,
under a name that says what they are, and this script never touches them."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "track_file")


def record(version=1, track=1, serial=0x12345678, start=0, length=16587,
           start_msf=(0, 2, 0), length_msf=(3, 41, 12)):
    """A 44-byte track record; MSF triples are (minute, second, frame)."""
    def msf(m, s, f):
        return bytes([f, s, m, 0])
    return (b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<I", 24) +
            struct.pack("<hhIii", version, track, serial, start, length) +
            msf(*start_msf) + msf(*length_msf))


SEEDS = {
    "valid-track": record(),
    "sixteen-bytes": record()[:16],
    "fifteen-bytes": record()[:15],
    "empty": b"",
    "lower-case-riff": b"riff" + record()[4:],
    "nul-for-fmt-space": record()[:15] + b"\0" + record()[16:],
    "longer-than-44-bytes": record(serial=0xCAFE) + b"\xee" * 56,
    "msf-bytes-at-255": record(start_msf=(255, 255, 255), length_msf=(130, 200, 74)),
    "extreme-numbers": record(version=-1, track=-32768, serial=0xFFFFFFFF,
                              start=-2**31, length=2**31 - 1),
    "minute-59-and-60": record(start_msf=(59, 59, 74), length_msf=(60, 0, 0)),
    "three-digit-msf-bytes": record(start_msf=(100, 100, 100), length_msf=(99, 99, 99)),
    "kbyte-tie": record(length=32),
    "mbyte-tie": record(length=98304),
    "negative-length": record(length=-32),
}

os.makedirs(HERE, exist_ok=True)
for name, content in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(content)
