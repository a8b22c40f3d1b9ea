"""Bytes the editor sends to an 80 x 25 pseudo-terminal, per key, on a text of
ordinary prose (words of varying length, so that rows differ from one another).

Reports, as medians over one key at a time: a Down key (200 of them, most of
which scroll the window), a PgDn (20), a character typed in the middle of a
line (200, each taken back by Backspace, which is not counted); then the
bytes for 220 Down and PgDn keys sent at once (faster than the screen), and
the first screen of a small file. Each figure is printed beside the budget
RIX keeps and the peers measured with the same method on a 10 MB prose text.
A PgDn is also given per character it shows: the bytes are followed on a
model of the screen (screen_model.py), and each row the key changed counts
with its printable characters (up to its last non-blank one). Two readings:
every changed row (the status row's fields too), and the text's rows alone;
the old estimate (22 rows of the text's mean line length) is printed beside.

    python3 bench/keys_bytes.py path/to/rix24
"""

import os
import random
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_model  # noqa: E402
import terminal_bytes as tb  # noqa: E402

DOWN, PGDN, RIGHT = b"\x1b[B", b"\x1b[6~", b"\x1b[C"
TEXT_ROWS = 22        # the old estimate's rows
STATUS_ROWS = 2       # the message and key rows under the text

# measure: (budget, the peers' figures)
PEERS = {
    "typed character": ("<= 30", "jed 37, ne 42, nano 56"),
    "Down": ("<= 95", "jed 103"),
    "PgDn": ("<= 1.05 x characters shown", "joe 1057 (half a window), vim 1441"),
    "220 keys at once": ("<= 1600", "nano 1665"),
    "first screen": ("<= 1000", "ne 1036"),
}


def beside(what, figure):
    budget, peers = PEERS[what]
    print("  %-18s %-10s budget %-28s peers: %s" % (what, figure, budget, peers))


def prose(lines, seed=7):
    rnd = random.Random(seed)
    words = ("the editor keeps a chain of lines in memory and a window of them on the screen "
             "while the rest waits in the overflow file until the cursor reaches it").split()
    out = []
    for _ in range(lines):
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 13)))
        out.append(line[:78])
    return out


def pages_shown(fd, screen, count):
    """Bytes of each of count PgDn keys, and the characters each one shows:
    the printable characters of the rows it changed, all rows and the text's
    rows alone."""
    sizes, every, text, floor = [], [], [], []
    for _ in range(count):
        before = screen.snapshot()
        os.write(fd, PGDN)
        out = tb.read_until_quiet(fd)
        screen.feed(out)
        after = screen.snapshot()
        changed = [r for r in range(screen.rows) if after[r] != before[r]]
        text_rows = [r for r in changed if r < screen.rows - STATUS_ROWS]
        sizes.append(len(out))
        every.append(sum(len(after[r]) for r in changed))
        text.append(sum(len(after[r]) for r in text_rows))
        floor.append(least_bytes(before, after, text_rows, screen))
    return sizes, every, text, floor


def least_bytes(before, after, text_rows, screen):
    """Fewer bytes than any writer can send for a page, whatever the terminal
    offers: each changed text row's characters, 2 bytes (CR LF) to start
    each further changed row that the row above it does not fill (a full row
    wraps by itself), and the status rows' characters that changed. Colours
    and the cursor's way to the status row and back are left out."""
    least = sum(len(after[r]) for r in text_rows)
    least += sum(2 for a, b in zip(text_rows, text_rows[1:]) if b == a + 1 and len(after[a]) < screen.cols)
    least += sum(3 for a, b in zip(text_rows, text_rows[1:]) if b > a + 1)  # a move past kept rows
    for r in range(screen.rows - STATUS_ROWS, screen.rows):
        old, new = before[r].ljust(screen.cols), after[r].ljust(screen.cols)
        least += sum(1 for x, y in zip(old, new) if x != y)
    return least


def at_once(fd, keys):
    os.write(fd, keys)
    return len(tb.read_until_quiet(fd, quiet=0.3, limit=10))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    if not os.access(rix24, os.X_OK):
        print("keys_bytes: no program at %s" % rix24, file=sys.stderr)
        return 1
    directory = tempfile.mkdtemp(prefix="rix-keys-")
    try:
        with open(os.path.join(directory, "PROSE.TXT"), "wb") as f:
            f.write(b"".join(l.encode() + b"\r\n" for l in prose(5000)))
        with open(os.path.join(directory, "SMALL.TXT"), "wb") as f:
            f.write(b"".join(l.encode() + b"\r\n" for l in prose(10)))

        lines = prose(5000)
        pid, fd, first = tb.start(rix24, directory, "SMALL.TXT")
        print("first screen of a 10-line file: %d bytes" % first)
        tb.stop(pid, fd)

        screen = screen_model.Screen(80, 25)
        pid, fd, _ = tb.start(rix24, directory, "PROSE.TXT", screen.feed)
        downs = tb.per_key(fd, DOWN, 200, seen=screen.feed)
        tb.report("per Down (200, one at a time)", downs)
        pages, every, text, floor = pages_shown(fd, screen, 20)
        tb.report("per PgDn (20, one at a time)", pages)
        for _ in range(20):
            os.write(fd, RIGHT)
        tb.read_until_quiet(fd)
        typed = tb.per_key(fd, b"x", 200, undo=b"\x7f")
        tb.report("per typed character (mid-line, 200)", typed)
        tb.stop(pid, fd)

        pid, fd, _ = tb.start(rix24, directory, "PROSE.TXT")
        burst = at_once(fd, (DOWN * 10 + PGDN) * 20)
        print("%-40s %6d bytes" % ("220 Down and PgDn keys sent at once", burst))
        tb.stop(pid, fd)

        shown = TEXT_ROWS * statistics.mean(len(l) for l in lines)
        page = statistics.median(pages)
        print("\nbeside the budgets and the peers (medians, bytes):")
        beside("typed character", "%.0f" % statistics.median(typed))
        beside("Down", "%.0f" % statistics.median(downs))
        ratios = [b / c for b, c in zip(pages, every)]
        text_ratios = [b / c for b, c in zip(pages, text)]
        beside("PgDn", "%.0f = %.3f x" % (page, statistics.median(ratios)))
        print("  %-18s per changed row's characters (median %.0f): %.3f x; of the text's rows alone (median %.0f): %.3f x;"
              % ("", statistics.median(every), statistics.median(ratios), statistics.median(text),
                 statistics.median(text_ratios)))
        print("  %-18s the old estimate, %d rows x the mean line (%.0f): %.2f x" % ("", TEXT_ROWS, shown, page / shown))
        print("  %-18s no writer sends fewer than (median) %.0f = %.3f x of the text's rows, %.3f x of every changed row;"
              % ("", statistics.median(floor), statistics.median([f / c for f, c in zip(floor, text)]),
                 statistics.median([f / c for f, c in zip(floor, every)])))
        print("  %-18s RIX sends %.3f x that least" % ("", statistics.median([b / f for b, f in zip(pages, floor)])))
        beside("220 keys at once", "%d" % burst)
        beside("first screen", "%d" % first)
    finally:
        shutil.rmtree(directory, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
