"""Two files in a real terminal: F5 loads the second file, F6 H and F6 V show
both (the ruler and the double bar with their arrows), Ctrl-F6 moves the
divider, F5 switches, both texts are edited, Ctrl-F3 finds the lines that
differ, both are saved, and closing both leaves no overflow file behind.

    python3 test_two_files.py path/to/rix24
"""

import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class TwoFilesInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-two-", {
            "one.txt": b"alpha\r\nbravo\r\ncharlie\r\n",
            "two.txt": b"alpha\r\nBRAVO\r\ncharlie\r\n",
        })

    def overflow_files(self):
        return glob.glob(os.path.join(self.dir, "*.TMP")) + glob.glob(os.path.join(self.dir, "*.tmp"))

    def menu(self, s, key, option, done):
        s.keys(key)
        s.wait_for("Option (F,H,V,F1):", row=24)
        s.type(option)
        s.wait_until(done, "F6 " + option)

    def test_split_switch_edit_compare_save(self):
        s = start(self, [RIX24, "one.txt"], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25)
        s.keys("F5")
        s.wait_for("Enter Filename:", row=24)
        s.type("two.txt")
        s.keys("Enter")
        s.wait_for("BRAVO", row=2)
        self.assertTrue(s.row(24).startswith("TWO.TXT"))
        self.assertEqual(len(self.overflow_files()), 0)  # texts that fit make none

        # One above the other: the cursor on row 1 puts the ruler on row 12,
        # its marks turned into up arrows towards the active window.
        self.menu(s, "F6", "h", lambda: s.row(13).startswith("alpha"))
        ruler = s.row(12)
        self.assertEqual(ruler[4], "\u2191")
        self.assertEqual(ruler[14], "\u2191")
        self.assertEqual([s.row(y)[:7] for y in (1, 2, 13, 14)], ["alpha  ", "BRAVO  ", "alpha  ", "bravo  "])
        self.assertEqual(s.cursor()[:2], (1, 2))

        # Side by side: the divider on column 40, arrows pointing left.
        self.menu(s, "F6", "v", lambda: s.row(1)[40:45] == "alpha")
        self.assertEqual(s.row(1)[39], "\u2551")
        self.assertEqual(s.row(4)[39], "\u2190")
        self.assertEqual(s.row(13)[:7].rstrip(), "")
        # Two columns to the right.
        s.keys("C-F6", "C-F6")
        s.wait_until(lambda: s.row(1)[41] == "\u2551", "the divider on column 42")
        self.assertEqual(s.row(1)[42:47], "alpha")

        # Both cursors to the first line, then compare: line 2 differs.
        s.keys("C-PPage", "F5")
        s.wait_until(lambda: s.row(4)[41] == "\u2192", "the arrows to point right")
        s.keys("C-PPage", "F5")
        s.wait_until(lambda: s.row(4)[41] == "\u2190", "the arrows to point left")
        s.keys("C-F3")
        s.wait_for("Record not equal", row=24)
        s.wait_until(lambda: s.row(1)[:5] == "BRAVO" and s.row(1)[42:47] == "bravo", "both windows at line 2")
        s.wait_until(lambda: s.row(24).startswith("TWO.TXT"), "the message to end")

        # An edit in each text, each saved.
        s.type("X")
        s.wait_for("XBRAVO", row=1)
        s.keys("F5")
        s.wait_until(lambda: s.row(24).startswith("ONE.TXT"), "the switch")
        self.assertEqual(s.cursor()[:2], (43, 1))
        s.type("Y")
        s.wait_until(lambda: s.row(1)[42:48] == "Ybravo", "the edit of one.txt")
        s.keys("F3")
        s.wait_for("Save file: ONE.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(os.path.join(self.dir, "one.txt")) == b"alpha\r\nYbravo\r\ncharlie\r\n",
                     "the save of one.txt")
        s.keys("F5")
        s.wait_until(lambda: s.row(24).startswith("TWO.TXT"), "the switch back")
        s.keys("F3")
        s.wait_for("Save file: TWO.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(os.path.join(self.dir, "two.txt")) == b"alpha\r\nXBRAVO\r\ncharlie\r\n",
                     "the save of two.txt")

        # Esc closes the active text: the other fills the screen alone.
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("ONE.TXT") and s.row(1)[:6] == "Ybravo", "one.txt alone")
        self.assertNotIn("\u2551", s.row(1))
        self.assertEqual(len(self.overflow_files()), 0)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.overflow_files(), [])
        self.assertEqual(read(os.path.join(self.dir, "one.txt")), b"alpha\r\nYbravo\r\ncharlie\r\n")

    def test_compare_of_two_texts_larger_than_memory(self):
        # Two texts of some 3 MB each (far more than the editor's memory),
        # equal but for their last lines.
        lines = b"".join(b"%d the same line of both texts, long enough to fill memory soon\r\n" % i
                         for i in range(1, 40001))
        with open(os.path.join(self.dir, "big1.txt"), "wb") as f:
            f.write(lines + b"last line of one\r\n")
        with open(os.path.join(self.dir, "big2.txt"), "wb") as f:
            f.write(lines + b"last line of two\r\n")
        s = start(self, [RIX24, "big1.txt"], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.wait_until(lambda: s.row(24).startswith("BIG1.TXT"), "the first load", timeout=20)
        s.keys("F5")
        s.wait_for("Enter Filename:", row=24)
        s.type("big2.txt")
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("BIG2.TXT"), "the second load", timeout=20)
        self.menu(s, "F6", "h", lambda: s.row(13).startswith("1 the same"))
        # Both cursors on the first lines.
        s.keys("C-PPage", "F5")
        s.wait_until(lambda: s.row(24).startswith("BIG1.TXT"), "the switch")
        s.keys("C-PPage", "F5")
        s.wait_until(lambda: s.row(24).startswith("BIG2.TXT"), "the switch back")
        s.keys("C-F3")
        s.wait_for("Record not equal", row=24, timeout=30)
        s.wait_until(lambda: s.row(1).startswith("last line of two") and s.row(13).startswith("last line of one"),
                     "the last lines at the tops of both windows", timeout=10)
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("BIG1.TXT"), "big2.txt closed")
        s.escape()
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(self.overflow_files(), [])


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    if not tmux_available():
        print("tmux is missing")
        sys.exit(1)
    unittest.main(verbosity=2)
