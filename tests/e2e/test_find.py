"""Find and replace in a real terminal: F7 F finds the next match with the
cursor on its last character, F7 N goes on from there, F8 R with option A
replaces every match, and the saved file holds exactly the new text.

    python3 test_find.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class FindInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-find-", {"fruit.txt": b"apple pie\r\nthe Apple tree\r\ncrab apple\r\n"})
        self.path = os.path.join(self.dir, "fruit.txt")

    def start(self):
        s = start(self, [RIX24, "fruit.txt"], cwd=self.dir)
        s.wait_for("FRUIT.TXT", row=24)
        s.wait_for("apple pie", row=1)
        return s

    def menu(self, s, key, prompt, option):
        s.keys(key)
        s.wait_for(prompt, row=24)
        s.type(option)

    def answer(self, s, prompt, text):
        s.wait_for(prompt, row=24)
        if text:
            s.type(text)
        s.keys("Enter")

    def wait_cursor(self, s, col, row):
        s.wait_until(lambda: s.cursor()[:2] == (col, row), "the cursor to reach column %d, row %d" % (col, row))

    def test_find_and_replace_far_beyond_memory(self):
        lines = [b"row %d of a long text" % i for i in range(1, 200001)]
        lines[198999] = b"the needle is here"
        with open(os.path.join(self.dir, "long.txt"), "wb") as f:
            f.write(b"".join(l + b"\r\n" for l in lines))
        s = start(self, [RIX24, "long.txt"], cwd=self.dir)
        s.wait_for("LONG.TXT", row=24, timeout=20)
        s.wait_for("row 1 of", row=1)
        self.menu(s, "F7", "Option (F,N,P,F1):", "f")
        self.answer(s, "Find: ", "needle")
        self.answer(s, "Option (C,A,P,G): ", "")
        s.wait_for("the needle is here", row=2, timeout=20)
        # Six digits do not fit the cursor line's field: it takes the top line's room too.
        s.wait_until(lambda: s.row(25)[49:64] == "Cp=199000      ", "the status row to show line 199000")
        # F8 R with G: from the text's first line (paged back in) to the same match.
        self.menu(s, "F8", "Option (R,N,P,F1):", "r")
        self.answer(s, "Find: ", "needle")
        self.answer(s, "Option (C,A,P,G): ", "g")
        self.answer(s, "Replace With: ", "thread")
        s.wait_for("the thread is here", row=2, timeout=20)
        s.keys("F3")
        s.wait_for("Save file: LONG.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("LONG.TXT "), "the save to end", timeout=30)
        s.escape()
        self.assertEqual(s.wait_exit(timeout=20), 0)
        saved = read(os.path.join(self.dir, "long.txt")).split(b"\r\n")
        self.assertEqual(saved[:-1][:198999], lines[:198999])
        self.assertEqual(saved[198999], b"the thread is here")
        self.assertEqual(saved[199000:-1], lines[199000:])

    def test_replace_all_far_beyond_memory_and_save(self):
        lines = [b"row %d of a long text" % i for i in range(1, 200001)]
        for k in range(1000, 200001, 1000):
            lines[k - 1] = b"the old word of %d" % k
        with open(os.path.join(self.dir, "long.txt"), "wb") as f:
            f.write(b"".join(l + b"\r\n" for l in lines))
        s = start(self, [RIX24, "long.txt"], cwd=self.dir)
        s.wait_for("LONG.TXT", row=24, timeout=20)
        s.wait_for("row 1 of", row=1)
        self.menu(s, "F8", "Option (R,N,P,F1):", "r")
        self.answer(s, "Find: ", "old")
        self.answer(s, "Option (C,A,P,G): ", "a")
        self.answer(s, "Replace With: ", "newer")
        # The window ends on the last replacement, the cursor on its last character.
        s.wait_for("the newer word of 200000", row=2, timeout=30)
        s.wait_until(lambda: s.row(25)[49:64] == "Cp=200000      ", "the status row to show line 200000")
        self.wait_cursor(s, 9, 2)
        s.keys("F3")
        s.wait_for("Save file: LONG.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("LONG.TXT "), "the save to end", timeout=30)
        s.escape()
        self.assertEqual(s.wait_exit(timeout=20), 0)
        expected = [l.replace(b"old", b"newer") for l in lines]
        self.assertEqual(read(os.path.join(self.dir, "long.txt")), b"".join(l + b"\r\n" for l in expected))

    def test_find_next_then_replace_all_and_save(self):
        s = self.start()
        # F7 F from the top left: the apple under the cursor is passed over,
        # and without option C the next one is found whatever its case.
        self.menu(s, "F7", "Option (F,N,P,F1):", "f")
        self.answer(s, "Find: ", "apple")
        self.answer(s, "Option (C,A,P,G): ", "")
        self.wait_cursor(s, 9, 2)
        s.wait_for("FRUIT.TXT", row=24)
        s.wait_until(lambda: s.row(25)[49:72].split() == ["Tos=1", "Cp=2", "Col=9"],
                     "the position numbers to show line 2, column 9")
        self.assertEqual(s.row(1).rstrip(), "apple pie")

        # F7 N: the match on the next line, which comes to the window's second row.
        self.menu(s, "F7", "Option (F,N,P,F1):", "n")
        self.wait_cursor(s, 10, 2)
        s.wait_for("the Apple tree", row=1)
        s.wait_for("crab apple", row=2)

        # Nothing after the last match: the message, and the cursor stays.
        self.menu(s, "F7", "Option (F,N,P,F1):", "n")
        s.wait_for("Text Not Found!", row=24)
        s.wait_for("FRUIT.TXT", row=24)
        self.assertEqual(s.cursor()[:2], (10, 2))

        # F8 R with A and G: every apple becomes a pear.
        self.menu(s, "F8", "Option (R,N,P,F1):", "r")
        self.answer(s, "Find: apple", "")  # the last string is proposed
        self.answer(s, "Option (C,A,P,G): ", "ag")
        self.answer(s, "Replace With: ", "pear")
        s.wait_for("crab pear", row=2)
        s.wait_for("FRUIT.TXT", row=24)
        self.wait_cursor(s, 9, 2)  # on the last replacement's last character
        self.assertEqual(s.row(1).rstrip(), "the pear tree")

        # Save and quit: the file holds exactly the replaced text.
        s.keys("F3")
        s.wait_for("Save file: FRUIT.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(self.path) == b"pear pie\r\nthe pear tree\r\ncrab pear\r\n", "the saved text",
                     timeout=5.0)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(self.path), b"pear pie\r\nthe pear tree\r\ncrab pear\r\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_find.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
