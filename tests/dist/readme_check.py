#!/usr/bin/env python3
"""The packaged README against the unpacked packages (tests/dist_test.sh runs it).

  readme_check.py links README FOLDER...
      every relative link and picture of README names a file in each FOLDER, and every link
      to a heading (#name) names one of its headings
  readme_check.py run README TARBALL VERSION WORK
      runs the README's commands as a user of the Linux package would, with HOME=WORK/home,
      from a folder that holds TARBALL
  readme_check.py windows README
      prints the commands of the README's Windows blocks, one a line

What counts as a command, before "## Building from source" only: every line of a fenced block
marked `sh`, run in order, each of which must exit 0 (a `cd` carries over to the next); and a
`text` block whose first line is "$ COMMAND", run there too, whose output must be the block's
other lines exactly. A `text` block right after an `sh` block shows an excerpt of the output
of that block's last command: its lines other than "..." must come out, in that order (a line
that ends in "..." stands for a line that begins with the text before it), and a line "..."
must stand wherever the excerpt leaves lines out, at its start and end too.
VERSION in a command stands for the version, as the user reads it off the package's name.
"""
import os
import re
import shutil
import subprocess
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")


def slug(heading):
    """The anchor a Markdown renderer gives a heading (lower case, punctuation dropped)."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def blocks(lines):
    """(info string, first line number, lines) of each fenced block; prose lines otherwise."""
    found, prose, fence = [], [], None
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if fence is None and stripped.startswith("```"):
            fence = (stripped[3:].strip(), number, [])
            indent = line[:len(line) - len(line.lstrip())]  # a block inside a list item
        elif fence is not None and stripped == "```":
            found.append(fence)
            fence = None
        elif fence is not None:
            fence[2].append(line[len(indent):] if line.startswith(indent) else line)
        else:
            prose.append((number, line))
    if fence is not None:
        sys.exit("FAIL: the README's block at line %d is never closed" % fence[1])
    return found, prose


def user_part(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for index, line in enumerate(lines):
        if line.startswith("## Building from source"):
            return lines[:index]
    sys.exit("FAIL: the README has no \"## Building from source\" section")


def check_links(readme, folders):
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    _, prose = blocks(lines)
    anchors = {slug(line.lstrip("#")) for _, line in prose if line.startswith("#")}
    failures = 0
    for number, line in prose:
        targets = LINK.findall(re.sub(r"`[^`]*`", "", line))
        targets += REFERENCE.findall(line)
        for target in targets:
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # an address on the web, not a file of the package
            path, _, anchor = target.partition("#")
            if not path:
                if anchor not in anchors:
                    print("FAIL: README line %d links to #%s, which no heading is"
                          % (number, anchor))
                    failures += 1
                continue
            for folder in folders:
                if os.path.isabs(path) or not os.path.isfile(os.path.join(folder, path)):
                    print("FAIL: README line %d links to %s, which %s does not hold"
                          % (number, path, folder))
                    failures += 1
    return failures


def steps(readme):
    """The commands and the outputs shown for them, in the README's order."""
    found, _ = blocks(user_part(readme))
    result, last_command = [], None
    for info, number, body in found:
        if info == "sh":
            for line in body:
                if line.strip() and not line.strip().startswith("#"):
                    result.append(("run", number, line.strip(), None))
                    last_command = len(result) - 1
        elif info == "text" and body and body[0].startswith("$ "):
            result.append(("exact", number, body[0][2:], body[1:]))
            last_command = None
        elif info == "text":
            if last_command is None:
                sys.exit("FAIL: the README's output at line %d follows no command" % number)
            result.append(("excerpt", number, None, body))
            last_command = None
        else:
            last_command = None
    return result


def excerpt_failures(number, shown, output):
    """How many faults the excerpt `shown` of README line `number` has against `output`."""
    rest = output.rstrip("\n").split("\n")
    at, elided = 0, False
    for wanted in shown:
        if wanted.strip() == "...":
            elided = True
            continue
        cut = wanted.endswith("...") and wanted[:-3]
        found = at
        while found < len(rest) and not (rest[found] == wanted or
                                         cut and rest[found].startswith(cut)):
            found += 1
        if found == len(rest):
            print("FAIL: README line %d shows %r, which the command does not print"
                  % (number, wanted))
            return 1
        if found > at and not elided:
            print("FAIL: README line %d leaves out %r before %r without a \"...\" line"
                  % (number, rest[at], wanted))
            return 1
        at, elided = found + 1, False
    if at < len(rest) and not elided:
        print("FAIL: README line %d leaves out the output's last lines, from %r, without a "
              "\"...\" line" % (number, rest[at]))
        return 1
    return 0


def run(readme, tarball, version, work):
    download = os.path.join(work, "download")
    os.makedirs(download)
    shutil.copy(tarball, download)
    env = dict(os.environ, HOME=os.path.join(work, "home"), LC_ALL="C.UTF-8")
    os.makedirs(env["HOME"])
    where, output, failures, commands = download, "", 0, 0
    for kind, number, command, shown in steps(readme):
        if kind == "excerpt":
            failures += excerpt_failures(number, shown, output)
            continue
        command = command.replace("VERSION", version)
        commands += 1
        script = 'cd "$1" || exit 99\n%s\nstatus=$?\npwd >"$2"\nexit $status\n' % command
        state = os.path.join(work, "where")
        done = subprocess.run(["bash", "-c", script, "readme", where, state], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        output = done.stdout.decode("utf-8", "replace")
        if done.returncode != 0:
            print("FAIL: README line %d: `%s` exited %d in %s:\n%s"
                  % (number, command, done.returncode, where, output))
            failures += 1
        with open(state) as f:
            where = f.read().strip()
        if kind == "exact" and output.rstrip("\n").split("\n") != shown:
            print("FAIL: README line %d: `%s` prints otherwise:" % (number, command))
            print(output)
            failures += 1
    if commands < 3:
        print("FAIL: the README holds %d commands to run from the package" % commands)
        failures += 1
    return failures


def windows(readme):
    found, _ = blocks(user_part(readme))
    for info, _, body in found:
        if info == "bat":
            for line in body:
                if line.strip():
                    print(line.strip())
    return 0


def main():
    action, readme = sys.argv[1], sys.argv[2]
    if action == "links":
        return 1 if check_links(readme, sys.argv[3:]) else 0
    if action == "run":
        return 1 if run(readme, *sys.argv[3:6]) else 0
    if action == "windows":
        return windows(readme)
    sys.exit("readme_check.py: unknown action %s" % action)


if __name__ == "__main__":
    sys.exit(main())
