#!/usr/bin/env bash
# Writes cdainfo's manual page as the plain text the Windows package carries, cdainfo.txt:
#   scripts/manual-text.sh build/native/cdainfo.1 >cdainfo.txt
# ASCII, 78 columns, no hyphenation, no bold or underline, CRLF line ends for Notepad. Nothing
# is taken from the environment (the page carries no date), so the same page gives the same
# bytes on every machine.
set -euo pipefail
[ $# = 1 ] && [ -f "$1" ] || { echo "usage: scripts/manual-text.sh PAGE.1" >&2; exit 2; }
LC_ALL=C groff -man -Tascii -rLL=78n -rHY=0 -P-cbou -ww "$1" | sed 's/$/\r/'
