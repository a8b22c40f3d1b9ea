"""Bytes the editor sends to the terminal to open and to close the pop-up
boxes: help page 1 (F1, the whole screen), help page 2 (F1 at the prompt of
F7), the ASCII table (Ctrl-F1), the colour chooser (Ctrl-F9) and the
calculator (Ctrl-F8).

Runs rix24 under a pseudo-terminal of 80 x 25 (through terminal_bytes.py) on
a file that fills the window, opens and closes each box a number of times
and reports the median bytes from the opening key until the output is quiet,
and from the closing key likewise. It runs twice: with exploding frames off
and on (as delivered), set through a RIX.PRM in the working directory. For
comparison it reports the bytes of the first screen, which draws every cell.

    python3 bench/popup_terminal_bytes.py path/to/rix24 [times per box, default 15]
"""

import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bytes as tb  # noqa: E402

F1 = b"\x1bOP"
F7 = b"\x1b[18~"
CTRL_F1 = b"\x1b[1;5P"
CTRL_F8 = b"\x1b[19;5~"
CTRL_F9 = b"\x1b[20;5~"
ESC = b"\x1b"

# (name, keys sent first and not counted, opening key, closing key)
BOXES = [
    ("help page 1 (F1)", b"", F1, b"x"),
    ("help page 2 (F7, F1)", F7, F1, b"x"),
    ("ASCII table (Ctrl-F1)", b"", CTRL_F1, b"q"),
    ("colour chooser (Ctrl-F9)", b"", CTRL_F9, ESC),
    ("calculator (Ctrl-F8)", b"", CTRL_F8, ESC),
]


def parameter_file(explode):
    """Ten empty macros, then parameters 1..3 (the rest keep their values)."""
    lines = [b""] * 10 + [b"  3", b"  6", b"  1" if explode else b"  0"]
    return b"".join(l + b"\r\n" for l in lines)


def measure(fd, before, opening, closing, times):
    opened, closed = [], []
    for _ in range(times):
        if before:
            os.write(fd, before)
            tb.read_until_quiet(fd)
        os.write(fd, opening)
        opened.append(len(tb.read_until_quiet(fd, quiet=0.15)))
        os.write(fd, closing)
        closed.append(len(tb.read_until_quiet(fd, quiet=0.15)))
        if before:  # F7's menu: Esc ends it without an action
            os.write(fd, ESC)
            tb.read_until_quiet(fd)
    return opened, closed


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    times = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    directory = tempfile.mkdtemp(prefix="rix-popup-bytes-")
    try:
        tb.write_full_text(directory, 99)
        for explode in (False, True):
            with open(os.path.join(directory, "RIX.PRM"), "wb") as f:
                f.write(parameter_file(explode))
            pid, fd, first = tb.start(rix24, directory, "FULL.TXT")
            print("exploding frames %s (first screen: %d bytes)" % ("on" if explode else "off", first))
            for name, before, opening, closing in BOXES:
                opened, closed = measure(fd, before, opening, closing, times)
                print("  %-26s open median %6.0f (min %5d, max %5d)   close median %6.0f (min %5d, max %5d)" % (
                    name, statistics.median(opened), min(opened), max(opened),
                    statistics.median(closed), min(closed), max(closed)))
            tb.stop(pid, fd)
    finally:
        shutil.rmtree(directory, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
