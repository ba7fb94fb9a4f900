#!/usr/bin/env python3
"""Writes the example track files and their CD player database into this folder.

The disc is made up: twelve tracks with consistent sector counts and Red Book times
(a start MSF is its sector address plus the two-second lead-in of 150 frames), and the serial
Windows gives a disc with that table of contents: the sum, over its tracks, of each start as
minutes * 65536 + seconds * 256 + frames. A few odd files sit beside it to show how errors
are answered, and so does the document the MusicBrainz web service would answer to a look-up
of the disc's ID (made up like the disc), for `cdainfo --disc --from` to take its titles from.
"""
import base64
import hashlib
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SERIAL = 0x1034A6B
DISC_ID = "ztGBmg.jqqb3WtT3h6jO1hTYXHE-"
ARTIST = "The Lanterns"
ALBUM = "Lights Along the Coast"
FRAMES_PER_SECOND = 75
LEAD_IN = 150

# Track lengths in seconds plus frames, as a disc would have them.
LENGTHS = [(3 * 60 + 41, 12), (4 * 60 + 5, 60), (2 * 60 + 58, 3), (5 * 60 + 17, 44),
           (3 * 60 + 30, 0), (4 * 60 + 49, 71), (3 * 60 + 2, 37), (6 * 60 + 11, 9),
           (2 * 60 + 24, 50), (4 * 60 + 0, 1), (3 * 60 + 55, 28), (7 * 60 + 36, 66)]
TITLES = ["Harbour Lights", "Paper Kites", "Slow Tide", "The Long Way Round", "Northbound",
          "Glass Orchard", "Lantern Street", "Winter Radio", "Interlude (Fog)",
          "Copper Sky", "Small Hours", "Home by Morning"]


def msf(frames):
    minute, rest = divmod(frames, 60 * FRAMES_PER_SECOND)
    second, frame = divmod(rest, FRAMES_PER_SECOND)
    return bytes([frame, second, min(minute, 255), 0])


def record(track, start, length, serial=SERIAL, version=1, start_msf=None, length_msf=None):
    return (b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<I", 24) +
            struct.pack("<hhIii", version, track, serial, start, length) +
            (start_msf or msf(start + LEAD_IN)) + (length_msf or msf(length)))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def serial_of(starts):
    total = 0
    for start in starts:
        frame, second, minute, _ = msf(start + LEAD_IN)
        total += minute * 65536 + second * 256 + frame
    return total & 0xFFFFFFFF


def disc_id(offsets, lead_out):
    """The MusicBrainz disc ID: SHA-1 of the table of contents in hexadecimal, URL-safe base64."""
    table = "%02X%02X%08X" % (1, len(offsets), lead_out)
    table += "".join("%08X" % offset for offset in offsets + [0] * (99 - len(offsets)))
    digest = base64.b64encode(hashlib.sha1(table.encode("ascii")).digest()).decode("ascii")
    return digest.translate(str.maketrans("+/=", "._-"))


def discid_answer(starts, lengths):
    """The web service's answer to a disc-ID lookup with recordings and artist credits."""
    offsets = [start + LEAD_IN for start in starts]
    lead_out = offsets[-1] + lengths[-1]
    assert disc_id(offsets, lead_out) == DISC_ID, disc_id(offsets, lead_out)
    disc = {"id": DISC_ID, "sectors": lead_out, "offset-count": len(offsets),
            "offsets": offsets}
    credit = [{"name": ARTIST, "joinphrase": "",
               "artist": {"id": "00000000-0000-4000-8000-00000000a001", "name": ARTIST,
                          "sort-name": "Lanterns, The"}}]
    tracks = [{"id": "00000000-0000-4000-8000-%012x" % number, "position": number,
               "number": str(number), "title": title,
               "length": (frames * 1000 + FRAMES_PER_SECOND // 2) // FRAMES_PER_SECOND,
               "artist-credit": credit}
              for number, (title, frames) in enumerate(zip(TITLES, lengths), 1)]
    release = {"id": "00000000-0000-4000-8000-00000000b001", "title": ALBUM,
               "status": "Official", "date": "2019-05-03", "country": "GB",
               "artist-credit": credit,
               "media": [{"position": 1, "format": "CD", "title": "", "track-count": len(tracks),
                          "track-offset": 0, "discs": [disc], "tracks": tracks}]}
    return dict(disc, releases=[release])


def main():
    starts = [sum(s * FRAMES_PER_SECOND + f for s, f in LENGTHS[:i]) for i in range(len(LENGTHS))]
    assert serial_of(starts) == SERIAL, hex(serial_of(starts))
    start = 0
    for number, (seconds, frames) in enumerate(LENGTHS, 1):
        length = seconds * FRAMES_PER_SECOND + frames
        write("track%02d.cda" % number, record(number, start, length))
        start += length

    good = record(1, 0, 16587)
    write("odd-bad-signature.cda", b"riff" + good[4:])
    write("odd-16-bytes.cda", good[:16])
    write("odd-minute-130.cda",
          record(1, 0, 130 * 60 * FRAMES_PER_SECOND, serial=0x1234ABCD,
                 length_msf=bytes([0, 0, 130, 0])))

    lines = ["[%X]" % SERIAL, "artist=" + ARTIST, "title=" + ALBUM,
             "numtracks=%d" % len(LENGTHS)]
    lines += ["%d=%s" % (i, title) for i, title in enumerate(TITLES)]
    # Byte for byte what `cdainfo --disc --fill` writes of musicbrainz.json into a new database
    # on Linux, where the README runs it: UTF-8, LF. Windows reads these lines as well, and a
    # fill keeps the line ends of the file it finds.
    with open(os.path.join(HERE, "cdplayer.ini"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")

    lengths = [seconds * FRAMES_PER_SECOND + frames for seconds, frames in LENGTHS]
    with open(os.path.join(HERE, "musicbrainz.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(discid_answer(starts, lengths), indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
