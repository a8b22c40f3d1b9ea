"""Habits of the host in a real terminal (tmux): "-h" and "+N" on the command
line, a file named "-h" after "--", Ctrl-S saving like F3, a paste at a
prompt, and a long name typed at a prompt whose field scrolls.

Usage: test_host_habits.py PATH/rix24 [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rixtmux  # noqa: E402

RIX = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"


class HostHabitsInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = rixtmux.temp_directory(self, "rix-e2e-")

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        rixtmux.write(self.path(name), data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self, *args):
        return rixtmux.start(self, [RIX] + list(args), cwd=self.dir)

    def test_h_prints_the_usage_and_a_file_named_h_opens_after_double_dash(self):
        s = self.start("-h")
        self.assertEqual(s.wait_exit(), 0)
        s.wait_for("Usage: rix24")
        self.assertFalse(os.path.exists(self.path("-h")))
        s.kill()
        self.write("-h", b"dash h\r\n")
        s = self.start("--", "-h")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "dash h")
        self.assertTrue(s.row(24).startswith("-H "), s.row(24))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_plus_n_opens_at_that_line(self):
        self.write("notes.txt", b"".join(b"line %d\n" % i for i in range(1, 301)))
        s = self.start("+120", "notes.txt")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "line 120")
        s.wait_until(lambda: "Cp=120" in s.row(25), "the position numbers")
        self.assertEqual(s.cursor(), (1, 1, True))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_ctrl_s_saves_like_f3(self):
        self.write("notes.txt", b"one\r\n")
        s = self.start("notes.txt")
        s.wait_for(KEY_BAR, row=25)
        s.type("new ")
        s.keys("C-s")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: self.read("notes.txt") == b"new one\r\n", "the save")
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "the name back on row 24")
        s.escape()  # nothing left to save: no question
        self.assertEqual(s.wait_exit(), 0)

    def test_a_paste_at_a_prompt_goes_into_the_prompt(self):
        self.write("pasted name.txt", b"found\r\n")
        s = self.start()
        s.wait_for("Enter Filename: ", row=24)
        # Its first line only: the second never reaches the text.
        s._tmux("set-buffer", "pasted name.txt\nsecond line\n")
        s._tmux("paste-buffer", "-p", "-t", "0")
        s.wait_for("Enter Filename: pasted name.txt", row=24)
        s.keys("Enter")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "found")
        self.assertEqual(rows[1].strip(), "")
        self.assertTrue(s.row(24).startswith("PASTED NAME.TXT"), s.row(24))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_a_long_name_typed_at_the_prompt_scrolls_and_opens(self):
        deep = self.dir
        for i in range(6):
            deep = os.path.join(deep, chr(ord("a") + i) * 18)
        os.makedirs(deep)
        name = os.path.join(deep, "long notes.txt")
        rixtmux.write(name, b"deep\r\n")
        self.assertGreater(len(name), 119)
        s = self.start()
        s.wait_for("Enter Filename: ", row=24)
        s.type(name)
        # The field shows the name's end, the cursor on the row's last cell.
        s.wait_until(lambda: s.row(24).endswith("long notes.txt "), "the field to scroll")
        self.assertEqual(s.cursor()[:2], (80, 24))
        s.keys("Enter")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "deep")
        # Row 24 shows the name's end, clear of the clock's cells.
        # (typed in host syntax, it keeps its "/").
        self.assertEqual(s.row(24)[:62].rstrip(), ".../EEEEEEEEEEEEEEEEEE/FFFFFFFFFFFFFFFFFF/LONG NOTES.TXT")
        s.type("x")
        s.keys("F3")
        s.wait_for("Save file: ", row=24)
        s.keys("Enter")
        s.wait_until(lambda: open(name, "rb").read() == b"xdeep\r\n", "the save to the long name")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_host_habits.py PATH/rix24 [unittest options]")
    RIX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
