"""Bytes the editor sends to the terminal for a replace-all in 5000 lines.

Runs rix24 under a pseudo-terminal of 80 x 25 (through terminal_bytes.py)
on a file of 5000 lines of 70 characters with three "fox" in each, types
F8 R, "fox", the options and "cat", and counts the bytes written back from
the Enter that ends the replacement until the output has been quiet for a
while, with the time from that key to the last byte. For comparison it
counts the bytes of full-window repaints (PgDn onto text of other lines;
the terminal presenter sends only the cells that changed, so a PgDn over
these alike lines costs less than the first screen, which draws every
cell). Then it saves the text with F3 and checks that no
"fox" is left and that the file still has 5000 lines.

    python3 bench/replace_terminal_bytes.py path/to/rix24
"""

import glob
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bytes as tb  # noqa: E402

F3 = b"\x1bOR"
F8 = b"\x1b[19~"
PGDN = b"\x1b[6~"
LINES = 5000
NAME = "FOXES.TXT"


def answer(fd, text):
    os.write(fd, text)
    tb.read_until_quiet(fd, quiet=0.15)


def run(rix24, directory, options):
    path = os.path.join(directory, NAME)
    with open(path, "wb") as f:
        for i in range(1, LINES + 1):
            text = "Line %d " % i
            while len(text) < 70:
                text += "the quick brown fox "
            f.write(text[:70].encode() + b"\r\n")

    pid, fd, first = tb.start(rix24, directory, NAME)
    spilled = glob.glob(os.path.join(directory, "T*.TMP"))

    # Full-window repaints: each PgDn shows 23 rows of other lines. Option G
    # then starts the replace-all at the first line all the same.
    pages = []
    for _ in range(5 if "G" in options else 0):
        os.write(fd, PGDN)
        pages.append(len(tb.read_until_quiet(fd, quiet=0.15)))

    answer(fd, F8)
    answer(fd, b"r")
    answer(fd, b"fox\r")
    answer(fd, options.encode() + b"\r")
    answer(fd, b"cat")
    os.write(fd, b"\r")
    data, seconds = tb.timed_until_quiet(fd, quiet=0.3, limit=20.0)

    answer(fd, F3)
    os.write(fd, b"\r")
    time.sleep(1.0)
    tb.read_until_quiet(fd, quiet=0.3, limit=10)
    tb.stop(pid, fd)

    with open(path, "rb") as f:
        saved = f.read()
    return {
        "first": first,
        "spilled": bool(spilled),
        "pages": pages,
        "replace": len(data),
        "seconds": seconds,
        "fox_left": saved.count(b"fox"),
        "cat": saved.count(b"cat"),
        "lines": saved.count(b"\r\n"),
    }


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    print("Replace-all of fox by cat in %d lines of 70 characters (3 matches a line), 80 x 25 pty" % LINES)
    for options, where in (("A", "option A, cursor on line 1, column 1"),
                           ("AG", "options AG, cursor on line 116 after five PgDn")):
        directory = tempfile.mkdtemp(prefix="rix-repl-")
        try:
            r = run(rix24, directory, options)
        finally:
            shutil.rmtree(directory, True)
        print("%s:" % where)
        print("  text all in memory:            %s" % ("no (an overflow file was made)" if r["spilled"] else "yes"))
        print("  first screen:                  %6d bytes" % r["first"])
        if r["pages"]:
            print("  full-window repaint (PgDn):    %6.0f bytes median (%s)" % (
                statistics.median(r["pages"]), " ".join(str(p) for p in r["pages"])))
        print("  replace-all, Enter to settled: %6d bytes in %.3f s (last byte after the key)" % (
            r["replace"], r["seconds"]))
        print("  saved file: %d lines, %d cat, %d fox left" % (r["lines"], r["cat"], r["fox_left"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
