"""Bytes the editor sends to an 80 x 25 terminal to open a pop-up tool and
to close it again.

Runs rix24 under a pseudo-terminal (as bench/terminal_bytes.py does) on a
file that fills the window, opens the tool, counts the bytes written back
until the output has been quiet for a while, then closes it and counts
again. Each tool is measured with exploding frames on (as delivered) and
off (parameter 3 set to 0 by a RIX.PRM). Reports the median, the smallest and
the largest count of the repetitions.

    python3 bench/popup_terminal_bytes.py path/to/rix24 [repetitions, default 10]
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bytes import read_until_quiet, start, stop  # noqa: E402

# name, keys that open it, keys that close it
TOOLS = [
    ("calculator (Ctrl-F8)", b"\x1b[19;5~", b"\x1b"),
]

# Lines 1..10 are the macros, 11..13 parameters 1..3: 3 is EXPLODE_FRAMES.
NO_EXPLODING = b"".join(b"F%d\r\n" % i for i in range(1, 11)) + b"  3\r\n  6\r\n  0\r\n"


def measure(rix24, directory, opening, closing, count):
    pid, fd, _ = start(rix24, directory, "FULL.TXT")
    opened, closed = [], []
    try:
        for _ in range(count):
            os.write(fd, opening)
            opened.append(len(read_until_quiet(fd, quiet=0.2)))
            os.write(fd, closing)
            closed.append(len(read_until_quiet(fd, quiet=0.2)))
            time.sleep(0.05)
    finally:
        stop(pid, fd)
    return opened, closed


def report(what, sizes):
    print("%-48s median %7.1f  min %6d  max %6d  (%d times)" % (
        what, statistics.median(sizes), min(sizes), max(sizes), len(sizes)))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    directory = tempfile.mkdtemp(prefix="rix-popup-bytes-")
    try:
        lines = ["Line %d of a window full of text, seventy characters or so long." % i
                 for i in range(1, 400)]
        with open(os.path.join(directory, "FULL.TXT"), "wb") as f:
            f.write(b"".join(l.encode() + b"\r\n" for l in lines))
        for exploding in (True, False):
            prm = os.path.join(directory, "RIX.PRM")
            if exploding:
                if os.path.exists(prm):
                    os.remove(prm)
            else:
                with open(prm, "wb") as f:
                    f.write(NO_EXPLODING)
            frames = "exploding frames" if exploding else "plain frames"
            for name, opening, closing in TOOLS:
                opened, closed = measure(rix24, directory, opening, closing, count)
                report("%s, open, %s" % (name, frames), opened)
                report("%s, close, %s" % (name, frames), closed)
    finally:
        shutil.rmtree(directory, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
