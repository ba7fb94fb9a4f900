#!/usr/bin/env python3
"""Draws the README's picture, images/columns.svg, from what cdainfo reads of track files:

    cdainfo --json examples/track*.cda | scripts/columns-picture.py >images/columns.svg

A file manager's listing in a column set of the plugin's fields, one row a file: its name,
then each column's value as the report gives it (FieldEmpty and FileError as an empty cell).
Run it with the example disc's database beside the plugin, so that the titles show. The same
report gives the same bytes: tests/readme_picture_test.sh draws it again from the built
cdainfo, and the package check from the packaged one, and compares.
"""
import json
import os
import sys
from xml.sax.saxutils import escape

# (caption, field, unit) of each column after the name, as a column set would have them.
COLUMNS = [
    ("Serial", "CD Serial", None),
    ("Track", "Track Number", None),
    ("Start", "Start", "Red-Book format (mm_ss_ff)"),
    ("Length", "Length", "Red-Book format (mm_ss_ff)"),
    ("Audio KB", "Audio Data Size", "kbytes"),
    ("Title", "cdplayer,ini entries", "track title"),
    ("Artist", "cdplayer,ini entries", "artist"),
    ("Disc", "cdplayer,ini entries", "cd title"),
]
CHAR_WIDTH = 8  # of the 13-pixel monospace font, rounded up: a cell never clips its text
PADDING = 8
ROW = 24
FONT = 'font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="13"'


def rows(report):
    """The caption row, then one row of texts per file of the report."""
    table = [["Name"] + [caption for caption, _, _ in COLUMNS]]
    for entry in report:
        values = {(f["field"], f["unit"]): f for f in entry["fields"]}
        row = [os.path.basename(entry["file"])]
        for _, field, unit in COLUMNS:
            found = values.get((field, unit))
            if found is None:
                sys.exit("columns-picture: the report has no %s [%s]" % (field, unit))
            row.append("" if found["value"] is None else str(found["value"]))
        table.append(row)
    return table


def picture(table):
    widths = [max(len(row[i]) for row in table) * CHAR_WIDTH + 2 * PADDING
              for i in range(len(table[0]))]
    width, height = sum(widths), ROW * len(table)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d">' % (width, height, width, height),
           '<rect width="%d" height="%d" fill="#ffffff"/>' % (width, height),
           '<rect width="%d" height="%d" fill="#e8e8e8"/>' % (width, ROW)]
    for number in range(2, len(table), 2):
        out.append('<rect y="%d" width="%d" height="%d" fill="#f3f6fa"/>'
                   % (number * ROW, width, ROW))
    x = 0
    for column_width in widths[:-1]:
        x += column_width
        out.append('<line x1="%d" y1="0" x2="%d" y2="%d" stroke="#c8c8c8"/>' % (x, x, height))
    out.append('<line x1="0" y1="%d" x2="%d" y2="%d" stroke="#a0a0a0"/>' % (ROW, width, ROW))
    for number, row in enumerate(table):
        weight = ' font-weight="bold"' if number == 0 else ""
        out.append('<g %s%s fill="#202020">' % (FONT, weight))
        x = 0
        for column_width, text in zip(widths, row):
            if text:
                out.append('<text x="%d" y="%d">%s</text>'
                           % (x + PADDING, number * ROW + 17, escape(text)))
            x += column_width
        out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    report = json.load(sys.stdin)
    if not report:
        sys.exit("columns-picture: the report holds no file")
    sys.stdout.write(picture(rows(report)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
