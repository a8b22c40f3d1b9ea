"""Bytes the editor sends to an 80 x 25 pseudo-terminal with two files loaded.

Loads two texts of prose (F5 loads the second), then reports medians over one
key at a time: F5 (switch files) and the divider moves Ctrl-F6 / Ctrl-F5 in
Vertical and in Horizontal mode, beside one full repaint of the text (a PgDn
in Full mode, which paints every row of the window) and the first screen.

    python3 bench/two_files_bytes.py path/to/rix24 [keys per kind, default 20]
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bytes as tb  # noqa: E402
import keys_bytes as kb  # noqa: E402

F5, F6 = b"\x1b[15~", b"\x1b[17~"
CTRL_F5, CTRL_F6 = b"\x1b[15;5~", b"\x1b[17;5~"
PGDN, PGUP = b"\x1b[6~", b"\x1b[5~"


def write(directory, name, lines):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(b"".join(l.encode() + b"\r\n" for l in lines))


def send(fd, keys):
    os.write(fd, keys)
    return len(tb.read_until_quiet(fd))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    directory = tempfile.mkdtemp(prefix="rix-two-")
    try:
        write(directory, "ONE.TXT", kb.prose(400, seed=1))
        write(directory, "TWO.TXT", kb.prose(400, seed=2))
        pid, fd, first = tb.start(rix24, directory, "ONE.TXT")
        print("first screen: %d bytes" % first)
        # One full repaint: PgDn and PgUp in Full mode (one file loaded).
        full = []
        for _ in range(count):
            full.append(send(fd, PGDN))
            full.append(send(fd, PGUP))
        tb.report("full repaint (PgDn/PgUp, Full mode)", full)

        send(fd, F5)
        os.write(fd, b"TWO.TXT\r")
        tb.read_until_quiet(fd, quiet=0.5)
        for mode in (b"v", b"h"):
            send(fd, F6 + mode)
            name = "Vertical" if mode == b"v" else "Horizontal"
            tb.report("F5 switch (%s)" % name, tb.per_key(fd, F5, count))
            on = tb.per_key(fd, CTRL_F6, count // 2)
            back = tb.per_key(fd, CTRL_F5, count // 2)
            tb.report("Ctrl-F6 divider move (%s)" % name, on)
            tb.report("Ctrl-F5 divider move (%s)" % name, back)
        # Esc closes the active file of the two; the stop ends the program.
        send(fd, b"\x1b")
        tb.stop(pid, fd)
    finally:
        shutil.rmtree(directory, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
