#!/usr/bin/env python3
"""cdainfo --disc at a terminal: with several releases it shows the disc's report once, then
asks which, and goes on with the one typed; an answer out of range is asked again with the
range said; an empty answer chooses none (exit 3, nothing written); without a terminal on
both its input and its output, or with the lines of --tsv, it never asks. The CDDB service's
entries (from a stand-in on 127.0.0.1) are asked about the same way.

    cdainfo_terminal_test.py CDAINFO LIBRARY SOURCE_DIR
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

cdainfo, library, source = sys.argv[1:4]
document = os.path.join(source, "tests/fixtures/titles/toc-two-releases.json")
second = "e41a9d62-7b08-4f3c-b5d2-90c6a1f8e347"
failures = []


def at_terminal(args, answer):
    """Runs cdainfo on a pseudo-terminal, types `answer` once it asks; its output and status."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(cdainfo, [cdainfo] + args)
    output, asked = b"", False
    deadline = time.time() + 60
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:  # the other end closed: cdainfo ended
            break
        if not data:
            break
        output += data
        if not asked and b"or Enter for none: " in output:
            os.write(fd, answer)
            asked = True
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return output.decode("utf-8", "replace"), os.waitstatus_to_exitcode(status), asked


with tempfile.TemporaryDirectory() as work:
    tracks = os.path.join(work, "disc")
    os.mkdir(tracks)
    for n in range(1, 13):
        shutil.copy(os.path.join(source, "examples", "track%02d.cda" % n), tracks)
    plugin = os.path.join(work, os.path.basename(library))
    shutil.copy(library, plugin)
    database = os.path.join(work, "cdplayer.ini")
    fill = ["--plugin", plugin, "--disc", "--from", document, "--fill", "--db", database, tracks]

    output, status, asked = at_terminal(fill, b"2\r")
    if not asked or status != 0 or "MBID          " + second not in output:
        failures.append("answering 2: asked %s, exit %d\n%s" % (asked, status, output))
    elif "country       US" not in output or not os.path.exists(database):
        failures.append("answering 2: not the second release written\n" + output)
    # The disc the question is about stands above it, and only there.
    report, question = output.find("  look up       https://"), output.find("which one?")
    if output.count("disc 1034A6B\r\n") != 1 or not 0 <= report < question:
        failures.append("answering 2: the disc's report is not once, above the question\n"
                        + output)
    os.remove(database) if os.path.exists(database) else None

    for answer in (b"7", b"0", b"two"):
        output, status, asked = at_terminal(fill, answer + b"\r\r")
        if not asked or status != 3 or os.path.exists(database):
            failures.append("answering %s, then nothing: asked %s, exit %d, database %s\n%s"
                            % (answer, asked, status, os.path.exists(database), output))
        elif output.count("or Enter for none: ") != 2 or output.count(
                "that is not one of the releases: type a number from 1 to 2\r\n") != 1:
            failures.append("answering %s: not asked again with the range said\n%s"
                            % (answer, output))

    run = subprocess.run([cdainfo] + fill, stdin=subprocess.DEVNULL, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 3 or "which one?" in run.stdout or os.path.exists(database):
        failures.append("without a terminal: exit %d\n%s" % (run.returncode, run.stdout))

    # Typed at the terminal, but the output goes to a pipe: whoever reads it cannot see a
    # question, so none is asked, and the answer typed ahead stays unread.
    typing, terminal = pty.openpty()
    os.write(typing, b"2\r")
    run = subprocess.run([cdainfo] + fill, stdin=terminal, capture_output=True, text=True,
                         timeout=60)
    os.close(terminal)
    os.close(typing)
    if run.returncode != 3 or "which one?" in run.stdout or os.path.exists(database):
        failures.append("input at a terminal, output to a pipe: exit %d\n%s"
                        % (run.returncode, run.stdout))

    output, status, asked = at_terminal(fill + ["--tsv"], b"2\r")
    if asked or status != 3 or os.path.exists(database) or "outcome\t3\tseveral" not in output:
        failures.append("--tsv at a terminal: asked %s, exit %d\n%s" % (asked, status, output))

    # The CDDB service's entries are asked about the same way, and the one typed is written.
    port = os.path.join(work, "port")
    stand_in = os.path.join(source, "tests/service/stand_in_service.py")
    fixtures = os.path.join(source, "tests/fixtures/titles")
    service = subprocess.Popen([sys.executable, stand_in, fixtures, port,
                                os.path.join(work, "requests")])
    try:
        for _ in range(100):
            if os.path.exists(port):
                break
            time.sleep(0.1)
        address = "http://127.0.0.1:%s/cddb-several/~cddb/cddb.cgi" % open(port).read()
        cddb = ["--plugin", plugin, "--disc", "--cddb", "--contact", "test@example.org",
                "--cddb-url", address, "--fill", "--db", database, tracks]
        output, status, asked = at_terminal(cddb, b"2\r")
        if not asked or status != 0 or "entry         rock/9e0c150c" not in output or \
                "(Remastered)" not in open(database, encoding="utf-8", errors="replace").read():
            failures.append("a CDDB entry answering 2: asked %s, exit %d\n%s"
                            % (asked, status, output))
    finally:
        service.kill()
        service.wait()

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
