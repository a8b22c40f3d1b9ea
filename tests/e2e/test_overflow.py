"""A text larger than memory in a real terminal: a file of 200000 lines loads
into an overflow file, PgDn and PgUp across the edges of the lines in memory
keep the screen on the text, an edit near the end and F3 give a file that
differs from the original in exactly that line, and Esc leaves no overflow
file behind.

    python3 test_overflow.py path/to/rix24
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
LINES = 200000


def line_text(n):
    return "line %06d %s" % (n, "abcdefghij" * (n % 4 + 1))


def overflow_files(directory):
    return [n for n in os.listdir(directory) if n.upper().startswith("T") and n.upper().endswith(".TMP")]


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class OverflowInTerminal(unittest.TestCase):
    def setUp(self):
        self.original = [line_text(n) for n in range(1, LINES + 1)]
        self.dir = temp_directory(self, "rix-e2e-overflow-",
                                  {"big.txt": "".join(l + "\r\n" for l in self.original).encode()})
        self.path = os.path.join(self.dir, "big.txt")

    def top_number(self, s):
        m = re.match(r"line (\d{6})", s.row(1))
        self.assertIsNotNone(m, s.dump())
        return int(m.group(1))

    def last_page_in_memory(self, s):
        """Ctrl-PgDn, and waits until it has moved the window (it cannot when
        the window already shows the end of the text)."""
        top = self.top_number(s)
        s.keys("C-NPage")
        s.wait_until(lambda: (self.top_number(s) != top or "line %06d" % LINES in "\n".join(s.screen()))
                     and not s.row(24).startswith("Reading"), "the last page in memory")

    def save_done(self):
        """The backup made and the new file in the text's place: no save
        file of the editor is left beside it."""
        names = os.listdir(self.dir)
        return "big.bck" in names and "big.txt" in names and not any(n.startswith(".rix-save-") for n in names)

    def test_large_file_pages_edits_saves_and_cleans_up(self):
        s = start(self, [RIX24, "big.txt"], cwd=self.dir)
        s.wait_for("BIG.TXT", row=24, timeout=30)
        s.wait_for("line 000001", row=1)
        # The whole text went to the overflow file.
        names = overflow_files(self.dir)
        self.assertEqual(len(names), 1)
        self.assertEqual(os.path.getsize(os.path.join(self.dir, names[0])), os.path.getsize(self.path))

        # Through the text to its end: Ctrl-PgDn goes to the last lines in
        # memory, PgDn then brings in the next stretch; the window moves by
        # one page of the text each time, never jumps.
        crossings = 0
        while True:
            self.last_page_in_memory(s)
            before = self.top_number(s)
            s.keys("NPage")
            s.wait_until(lambda: self.top_number(s) != before or before + 22 > LINES, "the page")
            after = self.top_number(s)
            if after == before:
                break
            self.assertEqual(after, min(before + 22, LINES), s.dump())
            if after < LINES:
                self.assertEqual(s.row(2)[:11], "line %06d" % (after + 1))
            crossings += 1
            if after >= LINES - 22:
                break
            self.assertLess(crossings, 400)
        self.assertGreater(crossings, 10)
        self.assertEqual(len(overflow_files(self.dir)), 1)

        # Back across the edge once: Ctrl-PgUp to the first line in memory, PgUp.
        top = self.top_number(s)
        s.keys("C-PPage")
        s.wait_until(lambda: self.top_number(s) != top and "Reading" not in s.row(24), "the first page in memory")
        first = self.top_number(s)
        s.keys("PPage")
        s.wait_until(lambda: self.top_number(s) == first - 22, "the page back")
        self.assertEqual(s.row(3)[:11], "line %06d" % (first - 20))

        # An edit on the window's top line and F3.
        edited = first - 22
        s.keys("Home")
        s.type("EDIT ")
        s.wait_for("EDIT line %06d" % edited, row=1)
        s.keys("F3")
        s.wait_for("Save file: BIG.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: self.save_done(), "the save", timeout=30)
        saved = read(self.path).decode().split("\r\n")
        self.assertEqual(saved[-1], "")
        saved = saved[:-1]
        self.assertEqual(len(saved), LINES)
        diff = [i for i in range(LINES) if saved[i] != self.original[i]]
        self.assertEqual(diff, [edited - 1])
        self.assertEqual(saved[edited - 1], "EDIT " + self.original[edited - 1])

        s.escape()
        self.assertEqual(s.wait_exit(timeout=30), 0)
        self.assertEqual(overflow_files(self.dir), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_overflow.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
