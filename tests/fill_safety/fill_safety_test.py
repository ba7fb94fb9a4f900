#!/usr/bin/env python3
"""`cdainfo --disc --fill` never loses the database, on Linux.

    fill_safety_test.py CASE CDAINFO LIBRARY SOURCE_DIR [FAIL_CALL_LIBRARY]

CASE is one of:
  faults       each system call of a fill failed in turn (FAIL_CALL_LIBRARY, preloaded): the
               database is the old bytes or the new ones, never anything else, and no new file
               is left beside it
  kills        200 fills killed at random instants into a database of about 1 MB: old or new
               bytes each time, read by the plugin, and the new files of killed fills removed
  together     eight fills of eight discs into one database at once: all eight land
  lock         a lock held by another process: the fill waits, then gives up with one line
  permissions  the mode and owner kept, a symbolic link kept, a folder this user may not write
  hostile      what an attacker or a careless user tries: their files beside the database,
               links planted in a sticky folder, a 1 TiB or odd-length UTF-16 database, a lock
               file taken away, a read-only or hard-linked database, extended attributes, a
               device or a folder as the database, standard output on a full device
  memory       an allocation failure said in a line (a plain build only; 77 under a sanitizer)

The fills run the built cdainfo with the built plugin, as a user would. A cdainfo built with
AddressSanitizer gets its runtime preloaded first whenever another library is preloaded, which
is the order the runtime requires.
"""
import errno
import json
import os
import random
import re
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import track_files  # noqa: E402

SERIAL = "1034A6B"
ARTIST_FIELD = re.compile(r"^ *cdplayer,ini entries \[artist\] +(.*)$", re.M)
TRACK_TITLE_FIELD = re.compile(r"^ *cdplayer,ini entries \[track title\] +(.*)$", re.M)


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, condition, message):
        if not condition:
            self.count += 1
            print("FAIL: " + message)
        return condition


failures = Failures()


class Tool:
    """The built cdainfo and plugin, and the example disc's track files."""

    def __init__(self, cdainfo, library, source):
        self.cdainfo = os.path.realpath(cdainfo)
        self.library = os.path.realpath(library)
        self.source = os.path.realpath(source)
        examples = os.path.join(self.source, "examples")
        self.tracks = sorted(
            os.path.join(examples, name)
            for name in os.listdir(examples)
            if re.fullmatch(r"track\d\d\.cda", name))
        self.titles = os.path.join(self.source, "tests", "fixtures", "titles",
                                   "discid-one-release.json")
        self.sanitizer_runtime = sanitizer_runtime(self.cdainfo)

    def environment(self, preload=(), extra=None):
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)
        libraries = list(preload)
        if libraries and self.sanitizer_runtime:
            libraries.insert(0, self.sanitizer_runtime)
        if libraries:
            env["LD_PRELOAD"] = ":".join(libraries)
        env.update(extra or {})
        return env

    def fill_command(self, titles, plugin=None, db=None, tracks=None, replace=True):
        command = [self.cdainfo, "--plugin", plugin or self.library, "--disc", "--fill",
                   "--from", titles]
        if db is not None:
            command += ["--db", db]
        if replace:
            command.append("--replace")
        return command + (tracks or self.tracks)

    def run(self, command, env=None, timeout=60, **options):
        options.setdefault("capture_output", True)
        return subprocess.run(command, env=env or self.environment(), timeout=timeout,
                              **options)

    def fill(self, titles, **options):
        run_options = {key: options.pop(key) for key in ("env", "timeout", "preexec_fn")
                       if key in options}
        return self.run(self.fill_command(titles, **options), **run_options)

    def field_8(self, plugin, track):
        """The artist and the track title field 8 shows for `track` through `plugin`."""
        result = self.run([self.cdainfo, "--plugin", plugin, track])
        text = result.stdout.decode("utf-8", "replace")
        artist = ARTIST_FIELD.search(text)
        title = TRACK_TITLE_FIELD.search(text)
        return (artist.group(1) if artist else None, title.group(1) if title else None)


def sanitizer_runtime(program):
    """The AddressSanitizer runtime `program` links, or None."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    found = re.search(r"libasan\.so\S* => (\S+)", listing)
    return found.group(1) if found else None


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def contents(path):
    """The file's bytes, or None when there is none."""
    try:
        return read_bytes(path)
    except FileNotFoundError:
        return None


def write_bytes(path, data):
    with open(path, "wb") as file:
        file.write(data)


def leftovers(folder):
    return sorted(name for name in os.listdir(folder) if ".fill-" in name)


def text(result):
    return (result.stdout + result.stderr).decode("utf-8", "replace")


def error_lines(result):
    return result.stderr.decode("utf-8", "replace").splitlines()


def titles_with_artist(source_titles, artist, path):
    """A copy of the saved document with `artist` credited for the disc and every track, and
    its track titles marked, so that the two sets differ on every line of the section."""
    document = json.loads(read_bytes(source_titles))
    release = document["releases"][0]
    release["title"] += " (" + artist + ")"
    for credit in release["artist-credit"]:
        credit["name"] = credit["artist"]["name"] = artist
    for track in release["media"][0]["tracks"]:
        track["title"] += " [" + artist + "]"
        for credit in track["artist-credit"]:
            if credit["name"] == "The Lanterns":
                credit["name"] = credit["artist"]["name"] = artist
    write_bytes(path, json.dumps(document).encode("utf-8"))
    return path


# A database a person kept by hand for years: a byte-order mark, CR LF and LF lines, comments of
# both kinds, blank and odd lines, other discs, a second section of the disc's name (which the
# reader never sees, and --replace leaves), and a last line without a newline. The disc's first
# section sits between other bytes, so that both sides of it can be checked.
ODD_BEFORE = (b"; CD player database, kept by hand\r\n"
              b"\r\n"
              b"[Options]\r\n"
              b"NoPrompt=1\r\n"
              b"# a comment of another kind\n"
              b"   \r\n"
              b"key without a value\r\n")
ODD_SECTION = (b"[1034A6B]\r\n"
               b"artist=Someone Else\r\n"
               b"title=An Old Title\r\n"
               b"numtracks=12\n"
               b"0=Old Opening\r\n"
               b"; a comment inside the section\r\n"
               b"\r\n")
ODD_AFTER = (b"[12345678]\n"
             b"artist=Another Disc\n"
             b"title=Kept = as it is ; really\n"
             b"numtracks=1\n"
             b"0=\"quoted\"\n"
             b"\t\n"
             b"[1034A6B]\r\n"
             b"artist=A second section of the same name\r\n"
             b"  [Indented]  \r\n"
             b"last=no newline at the end")
ODD_DATABASES = {
    "with a byte-order mark": b"\xef\xbb\xbf" + ODD_BEFORE + ODD_SECTION + ODD_AFTER,
    "without one": ODD_BEFORE + ODD_SECTION + ODD_AFTER,
}


def check_replaced(label, old, new, before, after, artist):
    """Only the disc's first section changed between `old` and `new`."""
    failures.check(new.startswith(before) and new.endswith(after) and old != new,
                   f"{label}: the bytes around the disc's section changed")
    failures.check(b"artist=" + artist.encode() in new[len(before):-len(after)],
                   f"{label}: the new section is not where the old one was")


# (function, errno) pairs: each call of the function, from the first to the last a fill makes,
# fails once in its own run. EINTR is the interruption the writer must retry, not report.
FAULTS = [
    ("open", errno.EACCES), ("open64", errno.EACCES), ("openat", errno.EACCES),
    ("openat64", errno.EACCES), ("mkostemp", errno.ENOSPC), ("mkostemp64", errno.ENOSPC),
    ("read", errno.EIO), ("read", errno.EINTR), ("write", errno.ENOSPC), ("write", errno.EIO),
    ("write", errno.EINTR), ("fsync", errno.EIO), ("close", errno.EIO), ("rename", errno.EIO),
    ("flock", errno.ENOLCK), ("flock", errno.EINTR), ("fchmod", errno.EPERM),
    ("fchown", errno.EPERM),
]
# What every fill calls (fchown only when root fills, which gives the new file the old one's
# owner): a count of 0 for one of these means the preloaded library is not reaching the
# program, and the sweep shows nothing.
ALWAYS_CALLED = {"open", "mkostemp", "read", "write", "fsync", "close", "rename", "flock",
                 "fchmod"} | ({"fchown"} if os.geteuid() == 0 else set())
# The steps of the writer, each shown by a call on the file it names before any rename:
# (function, the end of the name it acts on).
WRITER_STEPS = [("flock", ".lock"), ("mkostemp", ".fill-XXXXXX"), ("fchmod", ".fill-"),
                ("write", ".fill-"), ("fsync", ".fill-"), ("close", ".fill-"),
                ("rename", "/cdplayer.ini")]
# And after the rename: the folder flushed, so that the new name survives a power cut.
STEPS_AFTER_RENAME = ["fsync"]


def parse_log(path):
    failed, calls = None, None
    if os.path.exists(path):
        for line in read_bytes(path).decode("utf-8", "replace").splitlines():
            if line.startswith("failed "):
                fields = dict(part.split("=", 1) for part in line.split()[3:] if "=" in part)
                target = line.split(" target=", 1)[1]
                failed = {"after_rename": fields["after_rename"] == "1", "target": target}
            elif line.startswith("calls "):
                calls = int(line.split()[2])
    return failed, calls


def install_plugin(tool, folder, mode=None):
    """A copy of the library in `folder`, made first unless it is there; its path."""
    if not os.path.isdir(folder):
        os.mkdir(folder, 0o777 if mode is None else mode)
    plugin = os.path.join(folder, os.path.basename(tool.library))
    write_bytes(plugin, read_bytes(tool.library))
    return plugin


def case_faults(tool, fail_call):
    stage = tempfile.mkdtemp(prefix="fill-faults-")
    folder = os.path.join(stage, "db")
    os.mkdir(folder)
    database = os.path.join(folder, "cdplayer.ini")
    log = os.path.join(stage, "log")
    table = {}
    for label, old in ODD_DATABASES.items():
        write_bytes(database, old)
        os.chmod(database, 0o640)
        clean = tool.fill(tool.titles, db=database)
        if not failures.check(clean.returncode == 0, f"{label}: a fill without faults: "
                              f"exit {clean.returncode}\n{text(clean)}"):
            continue
        new = read_bytes(database)
        before = old[:old.index(b"[1034A6B]")]
        check_replaced(label, old, new, before, ODD_AFTER, "The Lanterns")
        for function, code in FAULTS:
            row = table.setdefault((function, code), {"calls": None, "new": 0, "old": 0,
                                                      "after": 0, "targets": set(),
                                                      "after_targets": set()})
            reached = 0
            for nth in range(1, 1000):
                write_bytes(database, old)
                if os.path.exists(log):
                    os.unlink(log)
                result = tool.fill(tool.titles, db=database, env=tool.environment(
                    [fail_call], {"FAIL_CALL": f"{function}:{nth}:{code}",
                                  "FAIL_CALL_LOG": log}))
                failed, calls = parse_log(log)
                what = f"{label}: {function} call {nth} failing with {errno.errorcode[code]}"
                # A run that ends without exit handlers logs only its failed call.
                if not failures.check(calls is not None or failed is not None,
                                      f"{what}: the preloaded library did not run"):
                    break
                if failed is None:
                    break
                reached = nth
                row["after_targets" if failed["after_rename"] else "targets"].add(failed["target"])
                check_faulted_fill(what, result, failed, code, folder, database, old, new, row)
            if row["calls"] is not None:
                failures.check(row["calls"] == reached,
                               f"{function}: {row['calls']} calls over one database, "
                               f"{reached} over the other")
            row["calls"] = reached
        # The last write of all, the report on standard output, fails after the rename.
        write_bytes(database, old)
        with open("/dev/full", "wb") as full:
            result = tool.run(tool.fill_command(tool.titles, db=database), stdout=full,
                              capture_output=False, stderr=subprocess.PIPE)
        row = table.setdefault(("stdout", errno.ENOSPC), {"calls": 1, "new": 0, "old": 0,
                                                          "after": 0, "targets": set()})
        now = contents(database)
        failures.check(result.returncode == 2 and b"standard output" in result.stderr and
                       now in (old, new) and not leftovers(folder),
                       f"{label}: standard output on a full disk: exit {result.returncode}, "
                       f"the database {'whole' if now in (old, new) else 'broken'}\n"
                       f"{result.stderr.decode()}")
        row["after" if now == new else "old"] += 1
    print("fault injection: each call of each function failed in its own --replace fill, "
          f"over {len(ODD_DATABASES)} databases")
    print("  calls: how many a fill makes; then how the runs failing each of them ended: "
          "written (exit 0,\n  the new bytes), unchanged (refused, the old bytes), after rename "
          "(refused, the new bytes)")
    print(f"  {'function':<10} {'errno':<7} {'calls':>5} {'written':>8} {'unchanged':>10} "
          f"{'after rename':>13}")
    for (function, code), row in table.items():
        print(f"  {function:<10} {errno.errorcode[code]:<7} {row['calls'] or 0:>5} "
              f"{row['new']:>8} {row['old']:>10} {row['after']:>13}")
        if function in ALWAYS_CALLED:
            failures.check(row["calls"], f"{function}: never called by a fill")
    for function, name in WRITER_STEPS:
        targets = set().union(*(row["targets"] for (called, _), row in table.items()
                                if called == function))
        pattern = re.escape(name) + (r"\w{6}$" if name.endswith("-") else "$")
        failures.check(any(re.search(pattern, target) for target in targets),
                       f"no {function} on a file named *{name} before the rename: {targets}")
    for function in STEPS_AFTER_RENAME:
        targets = set().union(*(row.get("after_targets", set())
                                for (called, _), row in table.items() if called == function))
        failures.check(os.path.realpath(folder) in targets,
                       f"no {function} on the folder {folder} after the rename: {targets}")
    print(f"  runs: {sum(row['new'] + row['old'] + row['after'] for row in table.values())}")
    return stage


def check_faulted_fill(what, result, failed, code, folder, database, old, new, row):
    status, now = result.returncode, contents(database)
    errors = error_lines(result)
    failures.check(0 <= status <= 5, f"{what}: exit {status}\n{text(result)}")
    failures.check("Sanitizer" not in text(result) and "runtime error" not in text(result),
                   f"{what}: a sanitizer's report\n{text(result)}")
    failures.check(not leftovers(folder), f"{what}: left {leftovers(folder)}")
    failures.check(now is None or stat.S_IMODE(os.stat(database).st_mode) == 0o640,
                   f"{what}: the database's mode changed")
    # A call on the database, its lock or its new file: the writer's own.
    writer_call = failed["target"].startswith(folder + "/")
    if status == 0:
        failures.check(now == new, f"{what}: exit 0 but the database is not the new bytes")
        row["new"] += 1
    elif failed["after_rename"]:
        failures.check(now == new, f"{what}: failed after the rename but the database is not "
                       "the new bytes")
        row["after"] += 1
    else:
        failures.check(now == old, f"{what}: exit {status} and the database changed")
        row["old"] += 1
    if writer_call and code == errno.EINTR:
        failures.check(status == 0, f"{what}: an interrupted call not retried: exit {status}\n"
                       f"{text(result)}")
    elif writer_call and status != 0:
        failures.check(len(errors) == 1 and os.strerror(code) in errors[0],
                       f"{what}: not one line with the system's reason:\n{text(result)}")


def big_database(sections, seed):
    """About 1 MB of other discs, with the disc's section in the middle."""
    generator = random.Random(seed)
    lines = [b"; a database of many discs\r\n"]
    for index in range(sections):
        if index == sections // 2:
            lines.append(ODD_SECTION)
        serial = b"%08X" % generator.getrandbits(32)
        if serial == SERIAL.encode():
            continue
        lines.append(b"[" + serial + b"]\r\nartist=Artist %d\r\ntitle=Album %d\r\n"
                     b"numtracks=12\r\n" % (index, index))
        lines += [b"%d=Track %d of album %d, a title of some length\r\n" % (track, track, index)
                  for track in range(12)]
    return b"".join(lines)


def case_kills(tool):
    stage = tempfile.mkdtemp(prefix="fill-kills-")
    folder = os.path.join(stage, "plugin")
    plugin = install_plugin(tool, folder)
    database = os.path.join(folder, "cdplayer.ini")
    artists = ["The Lanterns", "The Second Set"]
    titles = [tool.titles, titles_with_artist(tool.titles, artists[1],
                                              os.path.join(stage, "second.json"))]
    track = tool.tracks[0]
    write_bytes(database, big_database(1550, seed=15))
    os.chmod(database, 0o644)

    # The two states, by clean fills; the first set over the second gives back the first
    # state's bytes exactly, so the loop alternates between two files.
    states, durations, windows = [], [], []
    for index in (0, 1, 0, 1, 0):
        started = time.monotonic()
        process = subprocess.Popen(tool.fill_command(titles[index], plugin=plugin),
                                   env=tool.environment(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        seen = wait_for_writing(process, folder, set(), database)
        status = process.wait(timeout=60)
        durations.append(time.monotonic() - started)
        if seen is not None:
            windows.append(time.monotonic() - seen)
        failures.check(status == 0, f"a fill without a kill: exit {status}: "
                       f"{process.stderr.read().decode()}")
        process.stderr.close()
        states.append(read_bytes(database))
    if not failures.check(states[0] == states[2] == states[4] and states[1] == states[3],
                          "filling the first titles again does not give back the same bytes"):
        return stage
    states = states[:2]
    duration = sorted(durations)[2]
    window = max(sorted(windows)[len(windows) // 2] if windows else 0, 0.001)
    print(f"kill loop: a database of {len(states[0])} bytes, a fill takes "
          f"{1000 * duration:.0f} ms, {1000 * window:.1f} ms of it from its first write on")

    generator = random.Random(15)
    current = 0
    landed = {"before the new file": 0, "new file empty": 0, "inside the write": 0,
              "new file whole, before the rename": 0, "after the rename": 0}
    finished_first = 0
    kills = 0
    while kills < 200 and finished_first < 400:
        wanted = 1 - current
        before = set(leftovers(folder))
        process = subprocess.Popen(tool.fill_command(titles[wanted], plugin=plugin),
                                   env=tool.environment(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # Half the kills at any instant of the run (whose end varies with the machine's load:
        # a fill that finished first is not counted); half once the writing has begun, half of
        # those at once (inside the write) and the rest while the new file is flushed and
        # renamed.
        anywhere = generator.random() < 0.5
        if anywhere:
            time.sleep(generator.uniform(0, 0.8 * duration))
        elif (wait_for_writing(process, folder, before, database) is not None and
              generator.random() < 0.5):
            time.sleep(generator.uniform(0, window))
        process.send_signal(signal.SIGKILL)
        status = process.wait(timeout=60)
        finished = status != -signal.SIGKILL
        if finished and anywhere:
            # The machine got faster than when the fill was timed.
            duration *= 0.9
        kills += 0 if finished else 1
        finished_first += 1 if finished else 0
        now = contents(database)
        left = set(leftovers(folder))
        made = left - before
        what = f"kill {kills}" if not finished else f"a fill before kill {kills + 1}"
        if not failures.check(now in states, f"{what}: the database is neither old nor new "
                              f"({'gone' if now is None else len(now)} bytes)"):
            break
        state = states.index(now)
        if finished:
            failures.check(status == 0 and state == wanted,
                           f"{what}: finished with exit {status} before the kill")
        elif state == wanted:
            landed["after the rename"] += 1
        elif made:
            size = os.path.getsize(os.path.join(folder, made.pop()))
            if size == 0:
                landed["new file empty"] += 1
            elif size < len(states[wanted]):
                landed["inside the write"] += 1
            else:
                landed["new file whole, before the rename"] += 1
        else:
            landed["before the new file"] += 1
        # A fill that made its new file had removed every one left by earlier fills first.
        if made or state == wanted:
            failures.check(not (before & left), f"{what}: the new files of killed fills "
                           f"are still there: {sorted(before & left)}")
        failures.check(not os.path.islink(database) and
                       stat.S_IMODE(os.stat(database).st_mode) == 0o644,
                       f"{what}: the database's mode changed")
        artist, _ = tool.field_8(plugin, track)
        failures.check(artist == artists[state],
                       f"{what}: field 8 shows the artist {artist!r}, not {artists[state]!r}")
        current = state

    final = tool.fill(titles[1 - current], plugin=plugin)
    failures.check(final.returncode == 0 and contents(database) == states[1 - current],
                   f"the fill after the kills: exit {final.returncode}\n{text(final)}")
    failures.check(not leftovers(folder), f"the fill after the kills left {leftovers(folder)}")
    failures.check(kills == 200, f"only {kills} fills were killed before they finished")
    print(f"  where {kills} kills landed: " +
          ", ".join(f"{name} {count}" for name, count in landed.items()) +
          f"; {finished_first} more fills finished before their instant")
    return stage


def wait_for_writing(process, folder, earlier, database):
    """Waits until the fill begins to write (its time): a new file appears beside the
    database, other than the `earlier` ones of killed fills, or the database itself changes.
    None when the fill ends first."""
    def look():
        try:
            info = os.stat(database)
            return info.st_ino, info.st_size, info.st_mtime_ns
        except FileNotFoundError:
            return None
    original = look()
    while process.poll() is None:
        if set(leftovers(folder)) - earlier or look() != original:
            return time.monotonic()
    return None


def case_together(tool):
    stage = tempfile.mkdtemp(prefix="fill-together-")
    folder = os.path.join(stage, "plugin")
    plugin = install_plugin(tool, folder)
    database = os.path.join(folder, "cdplayer.ini")
    original = ODD_DATABASES["with a byte-order mark"]
    write_bytes(database, original)

    discs = []
    for index in range(8):
        # The example disc with its last track starting `index` + 1 frames later: a disc of its
        # own, whose timings still match the saved document's.
        disc = os.path.join(stage, f"disc{index}")
        os.mkdir(disc)
        offsets, lead_out = track_files.read_toc(tool.tracks)
        offsets[-1] += index + 1
        tracks, serial = track_files.write_disc(disc, offsets, lead_out)
        artist = f"Artist {index}"
        titles = titles_with_artist(tool.titles, artist, os.path.join(stage, f"{index}.json"))
        discs.append({"serial": f"{serial:X}", "tracks": tracks, "artist": artist,
                      "titles": titles})
    processes = [subprocess.Popen(tool.fill_command(disc["titles"], plugin=plugin,
                                                    tracks=disc["tracks"], replace=False),
                                  env=tool.environment(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE) for disc in discs]
    for disc, process in zip(discs, processes):
        status = process.wait(timeout=120)
        failures.check(status == 0, f"disc {disc['serial']}: exit {status}: "
                       f"{process.stderr.read().decode()}")
        process.stderr.close()
    result = read_bytes(database)
    failures.check(not leftovers(folder), f"eight fills left {leftovers(folder)}")
    for disc in discs:
        artist, title = tool.field_8(plugin, disc["tracks"][0])
        failures.check(artist == disc["artist"] and title is not None and
                       title.endswith("[" + disc["artist"] + "]"),
                       f"disc {disc['serial']}: field 8 shows {artist!r}, {title!r}")

    # Every byte that was there is there still, and the result is what the same fills one
    # after another, in the order they landed, make.
    failures.check(result.startswith(original), "the original bytes changed")
    order = sorted(discs, key=lambda disc: result.find(b"[" + disc["serial"].encode() + b"]"))
    failures.check(all(result.count(b"[" + disc["serial"].encode() + b"]") == 1
                       for disc in discs), "a disc's section is missing or written twice")
    replay = os.path.join(stage, "replay.ini")
    write_bytes(replay, original)
    for disc in order:
        tool.fill(disc["titles"], db=replay, tracks=disc["tracks"], replace=False)
    failures.check(read_bytes(replay) == result,
                   "eight fills at once differ from the same fills one after another")
    print(f"eight fills at once: {len(result) - len(original)} bytes added, in the order "
          + " ".join(disc["serial"] for disc in order))
    return stage


def hold_lock(lock):
    """Another process holding the lock on `lock` until it is killed; returned once held."""
    holder = subprocess.Popen(["flock", "--no-fork", lock, "sleep", "120"])
    import fcntl
    while True:
        with open(lock, "a") as probe:
            try:
                fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return holder
            fcntl.flock(probe, fcntl.LOCK_UN)
        time.sleep(0.01)


def case_lock(tool):
    stage = tempfile.mkdtemp(prefix="fill-lock-")
    database = os.path.join(stage, "cdplayer.ini")
    old = ODD_DATABASES["without one"]
    write_bytes(database, old)

    holder = hold_lock(database + ".lock")
    try:
        result = tool.fill(tool.titles, db=database)
    finally:
        holder.kill()
        holder.wait()
    errors = error_lines(result)
    failures.check(result.returncode == 5, f"a held lock: exit {result.returncode}, not 5")
    failures.check(len(errors) == 1 and database in errors[0] and "nothing written" in errors[0],
                   f"a held lock: not one line naming the database:\n{text(result)}")
    failures.check(read_bytes(database) == old and not leftovers(stage),
                   "a held lock: the database changed")
    print("a held lock: " + (errors[0] if errors else "(nothing said)"))

    # Released during the wait: the fill goes on and writes.
    holder = hold_lock(database + ".lock")
    process = subprocess.Popen(tool.fill_command(tool.titles, db=database),
                               env=tool.environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    time.sleep(1)
    holder.kill()
    holder.wait()
    status = process.wait(timeout=60)
    failures.check(status == 0 and b"artist=The Lanterns" in read_bytes(database),
                   f"a lock released during the wait: exit {status}: "
                   f"{process.stderr.read().decode()}")
    process.stderr.close()
    return stage


def as_nobody():
    """The command prefix that runs as the user nobody, or None when that cannot be."""
    if os.geteuid() != 0:
        return None
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def case_permissions(tool):
    stage = tempfile.mkdtemp(prefix="fill-permissions-")
    os.chmod(stage, 0o755)
    old = ODD_DATABASES["with a byte-order mark"]

    # The mode is the old file's, whatever the umask; so is the owner, when root fills.
    for mode, umask in ((0o640, 0o022), (0o644, 0o077), (0o600, 0o000)):
        database = os.path.join(stage, f"mode-{mode:o}.ini")
        write_bytes(database, old)
        os.chmod(database, mode)
        owner = None
        if os.geteuid() == 0:
            owner = (65534, 65534)
            os.chown(database, *owner)
        result = tool.fill(tool.titles, db=database, preexec_fn=lambda: os.umask(umask))
        info = os.stat(database)
        failures.check(result.returncode == 0 and read_bytes(database) != old,
                       f"mode {mode:o}: exit {result.returncode}\n{text(result)}")
        failures.check(stat.S_IMODE(info.st_mode) == mode,
                       f"mode {mode:o} under umask {umask:03o}: now {info.st_mode & 0o7777:o}")
        failures.check(owner is None or (info.st_uid, info.st_gid) == owner,
                       f"mode {mode:o}: the owner became {info.st_uid}:{info.st_gid}")

    # The plugin's own database is a relative link into another folder: the link stays, the
    # file it names gets the new bytes, the lock and the new file go beside that file.
    plugin_folder, real_folder = os.path.join(stage, "plugin"), os.path.join(stage, "real")
    os.mkdir(real_folder)
    plugin = install_plugin(tool, plugin_folder)
    real = os.path.join(real_folder, "cdplayer.ini")
    write_bytes(real, old)
    link = os.path.join(plugin_folder, "cdplayer.ini")
    os.symlink("../real/cdplayer.ini", link)
    result = tool.fill(tool.titles, plugin=plugin)
    failures.check(result.returncode == 0, f"through a link: exit {result.returncode}\n"
                   f"{text(result)}")
    failures.check(os.path.islink(link) and os.readlink(link) == "../real/cdplayer.ini",
                   "through a link: the link is no longer the same link")
    failures.check(read_bytes(real) != old and read_bytes(real).startswith(b"\xef\xbb\xbf"),
                   "through a link: the file it names did not get the new bytes")
    failures.check(sorted(os.listdir(plugin_folder)) == sorted([os.path.basename(plugin),
                                                                "cdplayer.ini"]),
                   f"through a link: files made beside the link: {os.listdir(plugin_folder)}")
    artist, _ = tool.field_8(plugin, tool.tracks[0])
    failures.check(artist == "The Lanterns", f"through a link: field 8 shows {artist!r}")

    # A folder this user may not write: one line naming it and --db, nothing made there.
    prefix = as_nobody()
    if prefix is None:
        print("permissions: not root, so the folder nobody may write is not tried")
        return stage
    denied = os.path.join(stage, "denied")
    plugin = install_plugin(tool, denied, 0o755)
    database = os.path.join(denied, "cdplayer.ini")
    rows = [("the plugin's database, none there yet", {}, None),
            ("the plugin's database", {}, old),
            ("--db, the lock file already there", {"db": database}, old)]
    for label, options, content in rows:
        if content is not None:
            write_bytes(database, content)
            os.chmod(database, 0o644)
        if "lock file" in label:
            write_bytes(database + ".lock", b"")
        listing = {name: read_bytes(os.path.join(denied, name)) for name in os.listdir(denied)}
        result = tool.run(prefix + tool.fill_command(tool.titles, plugin=plugin, **options))
        errors = error_lines(result)
        failures.check(result.returncode == 2, f"{label}: exit {result.returncode}, not 2")
        failures.check(len(errors) == 1 and denied + ":" in errors[0] and "--db" in errors[0],
                       f"{label}: not one line naming the folder and --db:\n{text(result)}")
        after = {name: read_bytes(os.path.join(denied, name)) for name in os.listdir(denied)}
        failures.check(after == listing, f"{label}: the folder changed: {sorted(after)}")
        print(f"{label}: " + (errors[0] if errors else "(nothing said)"))

    # A folder its users share (writable by all, as a group's would be by the group): after
    # root's fill, whose lock file the others may read but not write, another user's lands.
    shared = os.path.join(stage, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    database = os.path.join(shared, "cdplayer.ini")
    write_bytes(database, old)
    os.chmod(database, 0o666)
    tool.fill(tool.titles, db=database, preexec_fn=lambda: os.umask(0o022))
    second = titles_with_artist(tool.titles, "Another User", os.path.join(stage, "other.json"))
    result = tool.run(prefix + tool.fill_command(second, db=database))
    failures.check(result.returncode == 0 and b"artist=Another User" in read_bytes(database),
                   f"a shared folder: another user's fill: exit {result.returncode}\n"
                   f"{text(result)}")
    failures.check(stat.S_IMODE(os.stat(database).st_mode) == 0o666 and not leftovers(shared),
                   "a shared folder: the mode changed, or a new file was left")
    return stage


# What an attacker and a careless user tried, one row each: the row's setup in a folder of its
# own, the fill, and what must hold after it. A row that cannot be tried here says why.
OLD = ODD_DATABASES["without one"]


def refused(label, result, status, *said):
    """The fill ended with `status` and one line on standard error holding each of `said`."""
    errors = error_lines(result)
    failures.check(result.returncode == status, f"{label}: exit {result.returncode}, not "
                   f"{status}\n{text(result)}")
    failures.check(len(errors) == 1 and all(part in errors[0] for part in said),
                   f"{label}: not one line saying {said}:\n{text(result)}")
    print(f"{label}: " + (errors[0] if errors else "(nothing said)"))


def row_users_files(tool, folder):
    """Only names of the exact shape a fill makes are swept; the user's stay."""
    database = os.path.join(folder, "cdplayer.ini")
    write_bytes(database, OLD)
    users = os.path.join(folder, "cdplayer.ini.fill-backup-2024.ini")
    write_bytes(users, b"the user's own copy")
    killed = os.path.join(folder, "cdplayer.ini.fill-Ab3xZ9")
    write_bytes(killed, b"half of a killed fill's")
    result = tool.fill(tool.titles, db=database)
    failures.check(result.returncode == 0, f"a user's files: exit {result.returncode}\n"
                   f"{text(result)}")
    failures.check(contents(users) == b"the user's own copy",
                   "a user's files: cdplayer.ini.fill-backup-2024.ini was removed")
    failures.check(not os.path.exists(killed), "a user's files: a killed fill's file stayed")


def planted_link_skip():
    """Why planted links cannot be tried here, or None."""
    if os.geteuid() != 0:
        return "not root, so no link of another user can be planted"
    with open("/proc/sys/fs/protected_symlinks") as setting:
        if setting.read().strip() != "0":
            return ("fs.protected_symlinks is 1: the kernel itself refuses to follow the "
                    "planted links, so the fill's own rule cannot be told from it (the "
                    "stand-in file system's tests show the rule)")
    return None


def row_planted_links(tool, folder):
    """In a sticky folder others may write, another user's link or lock file is refused."""
    why = planted_link_skip()
    if why:
        print("planted links: skipped: " + why)
        return
    sticky = os.path.join(folder, "sticky")
    os.mkdir(sticky)
    os.chmod(sticky, 0o1777)
    victim = os.path.join(folder, "victim.ini")
    write_bytes(victim, b"root's own file\n")
    nobody = (65534, 65534)

    link = os.path.join(sticky, "cdplayer.ini")
    os.symlink(victim, link)
    os.lchown(link, *nobody)
    result = tool.fill(tool.titles, db=link)
    refused("another user's link as the database", result, 2, link, "another user")
    failures.check(contents(victim) == b"root's own file\n" and
                   not os.path.exists(victim + ".lock"),
                   "another user's link as the database: the file it leads to was touched")
    os.unlink(link)

    write_bytes(link, OLD)
    made = os.path.join(folder, "made-by-root")
    lock = link + ".lock"
    os.symlink(made, lock)
    os.lchown(lock, *nobody)
    result = tool.fill(tool.titles, db=link)
    refused("another user's link as the lock file", result, 2, lock, "symbolic link")
    failures.check(not os.path.lexists(made), "another user's link as the lock file: root "
                   "made the file it leads to")
    os.unlink(lock)

    write_bytes(lock, b"")
    os.chown(lock, *nobody)
    result = tool.fill(tool.titles, db=link)
    refused("another user's lock file", result, 2, lock, "theirs to remove")
    failures.check(contents(link) == OLD, "another user's lock file: the database changed")


def row_huge(tool, folder):
    """A 1 TiB sparse database is refused from its size, before it is read."""
    database = os.path.join(folder, "cdplayer.ini")
    with open(database, "wb") as file:
        file.truncate(1 << 40)
    for label, options in (("a 1 TiB database", []), ("a 1 TiB database, a dry run",
                                                      ["--dry-run"])):
        result = tool.run(tool.fill_command(tool.titles, db=database) + options)
        refused(label, result, 2, database, "64 MiB")
    failures.check(os.path.getsize(database) == 1 << 40, "a 1 TiB database: it changed")


def row_odd_utf16(tool, folder):
    """A UTF-16 database of an odd number of bytes is refused with the reason."""
    database = os.path.join(folder, "cdplayer.ini")
    odd = b"\xff\xfe" + "[11111111]\r\nartist=Other\r\n".encode("utf-16-le") + b"X"
    write_bytes(database, odd)
    for _ in range(2):
        result = tool.fill(tool.titles, db=database)
        refused("an odd-length UTF-16 database", result, 2, database, "odd number of bytes")
    failures.check(contents(database) == odd, "an odd-length UTF-16 database: it changed")


def fill_holds_open(pid, path):
    """Whether process `pid` has `path` open."""
    folder = f"/proc/{pid}/fd"
    for name in os.listdir(folder):
        try:
            if os.readlink(os.path.join(folder, name)) == path:
                return True
        except OSError:
            pass
    return False


def row_lock_taken_away(tool, folder):
    """A fill waiting on a lock file that someone then removes locks the one named after."""
    database = os.path.join(folder, "cdplayer.ini")
    write_bytes(database, OLD)
    lock = database + ".lock"
    first = hold_lock(lock)
    process = subprocess.Popen(tool.fill_command(tool.titles, db=database),
                               env=tool.environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    second = None
    try:
        while not fill_holds_open(process.pid, lock):
            if process.poll() is not None:
                break
            time.sleep(0.01)
        os.unlink(lock)
        # Another fill comes, makes the lock file anew and holds it.
        second = hold_lock(lock)
        first.kill()
        first.wait()
        try:
            process.wait(timeout=2)
            early = True
        except subprocess.TimeoutExpired:
            early = False
        failures.check(not early and read_bytes(database) == OLD,
                       "a lock taken away: the fill went on while another held the lock "
                       f"file named now (exit {process.returncode})")
    finally:
        for holder in (first, second):
            if holder is not None:
                holder.kill()
                holder.wait()
    status = process.wait(timeout=60)
    failures.check(status == 0 and b"artist=The Lanterns" in read_bytes(database),
                   f"a lock taken away: once released, exit {status}: "
                   f"{process.stderr.read().decode()}")
    process.stderr.close()


def row_read_only(tool, folder):
    """A database without its owner's write permission is refused, by root too."""
    database = os.path.join(folder, "cdplayer.ini")
    write_bytes(database, OLD)
    os.chmod(database, 0o444)
    result = tool.fill(tool.titles, db=database)
    refused("a read-only database", result, 2, database, "read-only", "chmod u+w")
    failures.check(contents(database) == OLD and stat.S_IMODE(os.stat(database).st_mode) ==
                   0o444, "a read-only database: it changed")


def posix_acl(entries):
    """The bytes of system.posix_acl_access for (tag, permissions, id) entries."""
    import struct
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", tag, permissions, ident)
                                           for tag, permissions, ident in entries)


def row_extended_attributes(tool, folder):
    """The database's extended attributes and POSIX ACL are on the new file."""
    database = os.path.join(folder, "cdplayer.ini")
    write_bytes(database, OLD)
    os.chmod(database, 0o640)
    # Owner rw, nobody rw, group r, mask rw, others none.
    acl = posix_acl([(0x01, 6, 0xFFFFFFFF), (0x02, 6, 65534), (0x04, 4, 0xFFFFFFFF),
                     (0x10, 6, 0xFFFFFFFF), (0x20, 0, 0xFFFFFFFF)])
    wanted = {"user.cdafields.note": b"kept", "system.posix_acl_access": acl}
    try:
        for name, value in wanted.items():
            os.setxattr(database, name, value)
    except OSError as error:
        print(f"extended attributes: skipped: this file system takes none ({error})")
        return
    result = tool.fill(tool.titles, db=database)
    failures.check(result.returncode == 0, f"extended attributes: exit {result.returncode}\n"
                   f"{text(result)}")
    for name, value in wanted.items():
        try:
            now = os.getxattr(database, name)
        except OSError:
            now = None
        failures.check(now == value, f"extended attributes: {name} is now {now!r}")


def row_hard_link(tool, folder):
    """A database with a second name is refused, both names keeping the same file."""
    database = os.path.join(folder, "cdplayer.ini")
    other = os.path.join(folder, "other-name.ini")
    write_bytes(database, OLD)
    os.link(database, other)
    result = tool.fill(tool.titles, db=database)
    refused("a hard-linked database", result, 2, database, "hard links", "copy it")
    failures.check(os.stat(database).st_ino == os.stat(other).st_ino and
                   contents(database) == OLD, "a hard-linked database: the names parted")


def row_odd_targets(tool, folder):
    """A path that names no regular file is refused before anything is made."""
    link = os.path.join(folder, "null-link")
    os.symlink("/dev/null", link)
    made_beside_null = not os.path.exists("/dev/null.lock")
    result = tool.fill(tool.titles, db=link)
    refused("a link to /dev/null", result, 2, "/dev/null", "not a regular file")
    if made_beside_null:
        failures.check(not os.path.exists("/dev/null.lock"),
                       "a link to /dev/null: /dev/null.lock was made")
        if os.path.exists("/dev/null.lock"):
            os.unlink("/dev/null.lock")
    else:
        print("a link to /dev/null: /dev/null.lock was there before; not checked")
    sub = os.path.join(folder, "sub")
    os.mkdir(sub)
    result = tool.fill(tool.titles, db=sub + "/")
    refused("a folder named with a slash", result, 2, sub, "not a regular file")
    failures.check(os.listdir(sub) == [], f"a folder named with a slash: made {os.listdir(sub)}")


def row_output_fails(tool, folder):
    """Standard output that fails after the write: the exit says so, and so does a line."""
    database = os.path.join(folder, "cdplayer.ini")
    write_bytes(database, OLD)
    with open("/dev/full", "wb") as full:
        result = tool.run(tool.fill_command(tool.titles, db=database), capture_output=False,
                          stdout=full, stderr=subprocess.PIPE)
    result.stdout = b""
    failures.check(result.returncode == 2, f"output on a full device: exit {result.returncode}")
    failures.check(database + ": the disc's section was written" in text(result),
                   f"output on a full device: no line saying the database was written:\n"
                   f"{text(result)}")
    failures.check(b"artist=The Lanterns" in read_bytes(database),
                   "output on a full device: the database was not written")
    print("output on a full device: " + " / ".join(error_lines(result)))


HOSTILE_ROWS = [row_users_files, row_planted_links, row_huge, row_odd_utf16,
                row_lock_taken_away, row_read_only, row_extended_attributes, row_hard_link,
                row_odd_targets, row_output_fails]


def case_hostile(tool):
    stage = tempfile.mkdtemp(prefix="fill-hostile-")
    os.chmod(stage, 0o755)
    for row in HOSTILE_ROWS:
        folder = os.path.join(stage, row.__name__)
        os.mkdir(folder)
        row(tool, folder)
    return stage


def case_memory(tool):
    """No allocation failure ends the tool without a line: a database within the limit, under
    an address-space limit that a small fill fits in and its copies do not. A sanitizer's
    allocator aborts on a failed request by itself, so only a plain build can show it."""
    if tool.sanitizer_runtime:
        print("memory: skipped: a sanitizer's allocator aborts on a failed request by design; "
              "make test-heap runs this in the plain build")
        return None
    import resource
    stage = tempfile.mkdtemp(prefix="fill-memory-")
    small = os.path.join(stage, "small.ini")
    large = os.path.join(stage, "large.ini")
    write_bytes(large, b"; a comment line of a database near its limit\n" * (60 << 20 >> 6))
    limit = 32 << 20

    def limited(cap):
        return lambda: resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
    while limit < (4 << 30):
        write_bytes(small, OLD)
        if tool.fill(tool.titles, db=small, preexec_fn=limited(limit)).returncode == 0:
            break
        limit += 16 << 20
    before = read_bytes(large)
    result = tool.fill(tool.titles, db=large, preexec_fn=limited(limit))
    refused(f"a 60 MiB database under {limit >> 20} MiB of address space", result, 2,
            "out of memory")
    failures.check(read_bytes(large) == before, "out of memory: the database changed")
    return stage


def main():
    case, cdainfo, library, source = sys.argv[1:5]
    tool = Tool(cdainfo, library, source)
    cases = {"faults": lambda: case_faults(tool, os.path.realpath(sys.argv[5])),
             "kills": lambda: case_kills(tool), "together": lambda: case_together(tool),
             "lock": lambda: case_lock(tool), "permissions": lambda: case_permissions(tool),
             "hostile": lambda: case_hostile(tool), "memory": lambda: case_memory(tool)}
    stage = cases[case]()
    if stage is None:
        return 77
    if failures.count == 0:
        subprocess.run(["rm", "-rf", "--", stage], check=True)
    else:
        print(f"{failures.count} failures; the files are in {stage}")
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
