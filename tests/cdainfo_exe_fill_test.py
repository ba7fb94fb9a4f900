#!/usr/bin/env python3
"""cdainfo.exe --disc --fill under Wine, into databases of a scratch folder (never the one in
the Windows folder, which other tests read).

A new file is in the ANSI code page (1252 in the test prefix) with CR LF when every character
fits, else UTF-16LE with its mark; an existing UTF-16LE file stays so; a disc's section already
there is left (exit 5) unless --replace, which replaces it and nothing else; a read-only
database is refused (exit 2) and, once writable, one reached through a symbolic link keeps the
link, the file behind it replaced; a UTF-16 file of an odd number of bytes, and a folder, are
refused; the user's files beside the database stay; a title the code page cannot hold is refused by name (exit 2); another holder of the
lock makes it give up after its wait (exit 5). Every byte outside the disc's section is
compared, and no lock file of a fill is left behind. A folder that may not be written gets the
way around it: an elevated prompt or --db. Without --db, a dry run names cdplayer.ini
in the Windows folder. One Wine process per fill.
    cdainfo_exe_fill_test.py EXAMPLES COMMAND...   (COMMAND runs cdainfo.exe)
"""
import fcntl
import glob
import json
import os
import stat
import subprocess
import sys
import tempfile
import time

SERIAL = "1034A6B"


def document(title, artist, tracks):
    """A release lookup of one medium; --force takes it for the example disc."""
    credit = [{"name": artist, "joinphrase": "", "artist": {"id": "a", "name": artist}}]
    return {"id": "11111111-2222-4333-8444-555555555555", "title": title,
            "artist-credit": credit,
            "media": [{"position": 1, "format": "CD", "track-count": len(tracks),
                       "tracks": [{"position": i + 1, "number": str(i + 1), "title": t,
                                   "length": 200000, "artist-credit": credit}
                                  for i, t in enumerate(tracks)]}]}


DOCUMENTS = {
    "cafe": ("Café", "Zoë", ["Señal %d" % i for i in range(1, 13)]),
    "japan": ("日本", "Zoë", ["Track %d" % i for i in range(1, 13)]),
    "second": ("Second Pressing", "Other Band", ["Take %d" % i for i in range(1, 13)]),
    "omega": ("Ω Point", "Zoë", ["Track %d" % i for i in range(1, 13)]),
}


def section(name):
    title, artist, tracks = DOCUMENTS[name]
    lines = ["[%s]" % SERIAL, "artist=" + artist, "title=" + title, "numtracks=12"]
    lines += ["%d=%s" % (i, t) for i, t in enumerate(tracks)]
    return "".join(line + "\r\n" for line in lines)


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


class Fills:
    def __init__(self, folder, tracks, command):
        self.folder, self.tracks, self.command = folder, tracks, command
        self.failures = 0
        # Wine takes its ANSI code page from the locale: 1252 for this one, whatever the
        # machine's.
        self.env = dict(os.environ, LC_ALL="C.UTF-8")

    def fail(self, what):
        print("FAIL: " + what)
        self.failures += 1

    def run(self, label, db, doc, status, *options, said=None):
        """One fill into `db` (None: the default database): its exit status and, when `said`
        is given, standard error holding it (or each of a tuple of them). Answers standard
        output."""
        where = ["--db", db] if db else []
        run = subprocess.run(self.command + ["--disc", "--fill", "--force", *where,
                                             "--from", os.path.join(self.folder, doc + ".json"),
                                             *options] + self.tracks,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        out = run.stdout.decode("utf-8", "replace").replace("\r", "")
        err = run.stderr.decode("utf-8", "replace").replace("\r", "")
        wanted = [said] if isinstance(said, str) else list(said or [])
        if run.returncode != status or any(part not in err for part in wanted):
            self.fail("%s: exit %d, expected %d%s; stderr:\n%s" %
                      (label, run.returncode, status,
                       "".join(" and \"%s\"" % part for part in wanted), err))
        print("%s: exit %d" % (label, run.returncode))
        return out

    def same(self, label, path, expected):
        got = open(path, "rb").read() if os.path.exists(path) else None
        if got != expected:
            self.fail("%s: %s holds\n%r\nexpected\n%r" % (label, path, got, expected))

    def says(self, label, out, line):
        if line not in out:
            self.fail("%s: no \"%s\" in the output:\n%s" % (label, line, out))


def main():
    examples, command = sys.argv[1], sys.argv[2:]
    tracks = sorted(glob.glob(os.path.join(examples, "track*.cda")))
    with tempfile.TemporaryDirectory() as folder:
        for name, (title, artist, titles) in DOCUMENTS.items():
            with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
                json.dump(document(title, artist, titles), f, ensure_ascii=False)
        fills = Fills(folder, tracks, command)
        path = lambda name: os.path.join(folder, name)

        # A new file: ANSI with CR LF when the code page holds every character, else UTF-16LE
        # with its mark. A lock file a killed fill left half written is written over and
        # becomes the database.
        open(path("ansi.ini.lock"), "wb").write(b"half")
        out = fills.run("new, every character fits", path("ansi.ini"), "cafe", 0)
        fills.same("new ANSI file", path("ansi.ini"), section("cafe").encode("cp1252"))
        fills.says("new ANSI file", out, "wrote         section added, the ANSI code page:")
        fills.says("new ANSI file", out, "database      " + path("ansi.ini"))
        if os.path.exists(path("ansi.ini.lock")):
            fills.fail("the lock file a killed fill left is still there")
        # The JSON document holds the titles once in UTF-8, not converted from the code page
        # a second time.
        out = fills.run("--dry-run as JSON", path("ansi.ini"), "cafe", 0, "--replace",
                        "--dry-run", "--json")
        try:
            # The runner says a line of its own before and after the program's output.
            doc = json.loads(out[out.index("{"):out.rindex("}") + 1])
            if doc["titles"]["releases"][0]["title"] != "Café" or \
                    "\n0=Señal 1\n" not in doc["fill"]["section"]:
                fills.fail("JSON: the titles are %r and the section %r" %
                           (doc["titles"]["releases"][0]["title"], doc["fill"]["section"]))
        except (ValueError, KeyError, IndexError) as e:
            fills.fail("JSON: %s in\n%s" % (e, out))
        fills.run("new, a character beyond the code page", path("wide.ini"), "japan", 0)
        fills.same("new UTF-16LE file", path("wide.ini"), utf16(section("japan")))

        # An existing UTF-16LE file, its last line without a line end: the section added after
        # one, in UTF-16LE, every other byte as it was.
        old = ("; Ünïcödé 日本 comment\r\n[Other]\r\ntitle=  spaced \r\n\r\nan odd line\r\n"
               "[8A0F2C1E]\r\nartist=Neighbour")
        open(path("utf16.ini"), "wb").write(utf16(old))
        fills.run("UTF-16LE file", path("utf16.ini"), "cafe", 0)
        fills.same("UTF-16LE file", path("utf16.ini"), utf16(old + "\r\n" + section("cafe")))

        # The disc's section in the middle of an ANSI file: left without --replace (exit 5),
        # shown with --dry-run, replaced with --replace up to its last line that holds
        # something, the blank line and comment after it kept.
        before = "[Before]\r\nk=v\r\n"
        after = "\r\n; kept comment\r\n[After]\r\nx=y\r\n"
        middle = ("%s[%s]\r\nartist=Old\r\ntitle=Old Title\r\nnumtracks=12\r\n0=Old\r\n%s" %
                  (before, SERIAL, after)).encode("cp1252")
        open(path("middle.ini"), "wb").write(middle)
        fills.run("section there, no --replace", path("middle.ini"), "second", 5,
                  said="[%s] already" % SERIAL)
        fills.same("section there, no --replace", path("middle.ini"), middle)
        out = fills.run("--replace --dry-run", path("middle.ini"), "second", 0, "--replace",
                        "--dry-run")
        fills.says("--dry-run", out, "dry run       section to be replaced, the ANSI code page")
        fills.same("--dry-run", path("middle.ini"), middle)
        # Without --db, the one in the Windows folder, which a dry run only reads.
        out = fills.run("--dry-run, the default database", None, "second", 0, "--replace",
                        "--dry-run")
        fills.says("--dry-run, the default database", out, "database      C:\\windows\\cdplayer.ini\n")
        fills.run("--replace", path("middle.ini"), "second", 0, "--replace")
        fills.same("--replace", path("middle.ini"),
                   (before + section("second") + after).encode("cp1252"))

        # A read-only ANSI database reached through a symbolic link: refused, naming the way
        # to allow it (Wine shows the attribute as the file's missing write permission); once
        # writable, the file behind the link replaced and the link kept.
        os.mkdir(path("real"))
        target = path("real/behind.ini")
        kept = "[Other]\r\ntitle=Café ancien\r\n".encode("cp1252")
        open(target, "wb").write(kept)
        os.chmod(target, 0o444)
        os.symlink(target, path("link.ini"))
        fills.run("read-only, through a link", path("link.ini"), "cafe", 2,
                  said=("read-only", "attrib -r "))
        fills.same("read-only, through a link", target, kept)
        os.chmod(target, 0o644)
        fills.run("through a link", path("link.ini"), "cafe", 0)
        if not os.path.islink(path("link.ini")):
            fills.fail("the symbolic link was replaced by a file")
        fills.same("through a link", target, kept + section("cafe").encode("cp1252"))

        # A UTF-16 file of an odd number of bytes: its last byte belongs to no character, so
        # nothing is written (twice, as a user would try again).
        odd = utf16("[Other]\r\ntitle=x\r\n") + b"X"
        open(path("odd.ini"), "wb").write(odd)
        for _ in range(2):
            fills.run("an odd-length UTF-16 file", path("odd.ini"), "cafe", 2,
                      said="odd number of bytes")
        fills.same("an odd-length UTF-16 file", path("odd.ini"), odd)

        # The user's own files beside the database stay, whatever their names, whether the
        # fill replaces the section or finds it there.
        users = [path(name) for name in ("ansi.ini.fill-backup-2024.ini", "ansi.ini.fill-Ab3xZ9",
                                         "ansi.ini.lock~", "ansi.ini.new")]
        for name in users:
            open(name, "wb").write(b"the user's")
        fills.run("the user's files beside it", path("ansi.ini"), "cafe", 0, "--replace")
        fills.run("the user's files beside it, the section there", path("ansi.ini"), "cafe", 5)
        for name in users:
            fills.same("the user's files beside it", name, b"the user's")
            os.unlink(name)

        # A folder named as the database, with a separator at the end: nothing made in it.
        os.mkdir(path("sub"))
        fills.run("a folder as the database", path("sub") + "\\", "cafe", 2,
                  said="not a regular file")
        if os.listdir(path("sub")):
            fills.fail("a folder as the database: made %s" % os.listdir(path("sub")))

        # A title the ANSI file's code page cannot hold: refused by name, nothing written.
        if not os.path.exists(target):
            open(target, "wb").write(kept)
        written = open(target, "rb").read()
        fills.run("a character beyond the ANSI file's code page", target, "omega", 2,
                  "--replace", said="cannot hold \"Ω\" (U+03A9)")
        fills.same("a character beyond the ANSI file's code page", target, written)

        # Another holder of the lock past the wait: exit 5, nothing written. Wine takes the
        # lock of LockFileEx as a POSIX record lock, which this process holds.
        with open(target + ".lock", "a+b") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1 << 62)
            start = time.monotonic()
            fills.run("the lock held", target, "second", 5, "--replace",
                      said="another fill held the database")
            print("the lock held: gave up after %.1f s" % (time.monotonic() - start))
        fills.same("the lock held", target, written)

        # A folder this user may not write (sysfs takes no new files, even from root): the way
        # around named, nothing written.
        if os.path.ismount("/sys"):
            fills.run("a folder that cannot be written", "/sys/cdplayer.ini", "cafe", 2,
                      said=("sys: cannot write there (",
                            "); run cdainfo from an elevated prompt, or name another database "
                            "with --db PATH"))

        # Nothing beside the databases: the lock file this test held is the one left.
        stray = [name for name in glob.glob(path("**/*.lock"), recursive=True)
                 if name != target + ".lock"]
        if stray:
            fills.fail("lock files of fills left behind: %s" % stray)
    print("cdainfo_exe_fill: %s" % ("FAILED" if fills.failures else "every fill as it should be"))
    return 1 if fills.failures else 0


if __name__ == "__main__":
    sys.exit(main())
