"""The help pages, the ASCII table and the colour chooser in a real terminal:
each shows its box, and the key that closes it gives back exactly the screen
(every cell's glyph and colours) and the cursor that were there before.

    python3 test_popup_tools.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
TEXT = b"".join(b"line %d of the text\r\n" % i for i in range(1, 31))

PAGE_1 = {
    1: "╔══════════════════════════════════════════════════════════════════════════════╗",
    3: "║                          R I X   T E X T   E D I T O R                       ║",
    5: "║══════════════════════════════════════════════════════════════════════════════║",
    6: "║          F1 -- Help                         F2 -- Load a file                ║",
    10: "║          F9 -- Block Functions (F1-Help)    F10 -- Execute DOS commands      ║",
    17: "║          ^F8 -- Calculator                  Enter -- New Line                ║",
    22: "║            Isrt/del character           Move cursor right/left               ║",
    23: "║                      ╔═══════════════════════════════╗           Release 2.4 ║",
    24: "╚══════════════════════║ Press any key to continue...  ║═══════════════════════╝",
    25: "                       ╚═══════════════════════════════╝                        ",
}

PAGE_2 = {
    6: "╔═══════════[ FIND/REPLACE HELP - OPTIONS ]════════════╗",
    8: "║ F7:  F -- Find first occurance of string             ║",
    15: "║             Options:                                 ║",
    19: "║               G -- Global-start at beginning of file ║",
    21: "╚═══════════[ Press any key to continue... ]═══════════╝",
}


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class PopupToolsInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-tools-", {"text.txt": TEXT})

    def start(self):
        s = start(self, [RIX24, "text.txt"], cwd=self.dir)
        s.wait_for("TEXT.TXT", row=24)
        s.wait_for("line 1 of the text", row=1)
        # Away from the top left, so that a cursor put back elsewhere shows.
        s.keys("Down", "Down", "Right", "Right", "Right")
        s.wait_until(lambda: s.cursor() == (4, 3, True), "the cursor at column 4, row 3")
        s.wait_until(lambda: "Cp=3" in s.row(25), "the position numbers")
        return s

    @staticmethod
    def picture(s):
        """Every cell's glyph and colours and the cursor; the clock's part of
        row 24 (columns 63..80) is left out, as it changes every second."""
        rows = []
        for y in range(1, 26):
            cells = s.row_cells(y)
            if y == 24:
                cells = cells[:62]
            rows.append(cells)
        return rows, s.cursor()

    def expect_back(self, s, before):
        """Waits until the screen and the cursor are exactly `before` again."""
        s.wait_until(lambda: self.picture(s) == before, "the screen and cursor put back exactly")

    def expect_rows(self, s, rows, x1=1):
        s.wait_until(lambda: all(s.row(y)[x1 - 1:x1 - 1 + len(t)] == t for y, t in rows.items()),
                     "the box's rows")

    def test_f1_shows_the_key_summary_and_any_key_puts_the_screen_back(self):
        s = self.start()
        before = self.picture(s)
        s.keys("F1")
        self.expect_rows(s, PAGE_1)
        self.assertFalse(s.cursor()[2], "the cursor is hidden while the page is open")
        # Colours as delivered: frame bright white on magenta, key names blue on
        # magenta; row 25 black but for the footer's frame.
        frame, key, black = s.row_cells(1)[0][1], s.row_cells(6)[11][1], s.row_cells(25)[0][1]
        self.assertEqual((frame["fg"], frame["bg"]), (15, 5))
        self.assertEqual((key["fg"], key["bg"]), (4, 5))
        self.assertIn(black["bg"], (0, None))
        # The key that closes the page does nothing else: no "x" is typed.
        s.type("x")
        self.expect_back(s, before)
        self.assertEqual(s.row(3).rstrip(), "line 3 of the text")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(os.path.join(self.dir, "text.txt")), TEXT)

    def test_f1_at_the_find_prompt_shows_page_2_and_the_prompt_comes_back(self):
        s = self.start()
        before = self.picture(s)
        s.keys("F7")
        s.wait_for("Option (F,N,P,F1):", row=24)
        s.keys("F1")
        self.expect_rows(s, PAGE_2, x1=9)
        s.keys("PPage")
        s.wait_for("Option (F,N,P,F1):", row=24)
        s.wait_until(lambda: self.picture(s)[0][:23] == before[0][:23], "the rows under the page put back")
        # Asked again: F1 shows the page once more, then Esc ends the menu.
        s.keys("F1")
        self.expect_rows(s, {6: PAGE_2[6]}, x1=9)
        s.keys("Enter")
        s.wait_for("Option (F,N,P,F1):", row=24)
        s.escape()
        s.wait_for("TEXT.TXT", row=24)
        self.expect_back(s, before)

    def test_ctrl_f1_pages_the_ascii_table_and_closes_on_another_key(self):
        s = self.start()
        before = self.picture(s)
        s.keys("C-F1")
        self.expect_rows(s, {
            2: "╔════════════════════╗",
            3: "║  D  H Ch  Ctrl Mem ║",
            5: "║  0 00      ^@  NUL ║",
            6: "║  1 01  ☺   ^A  SOH ║",
            14: "║ ↑=Up ↓=Dn ESC=Exit ║",
            15: "╚════════════════════╝",
        }, x1=58)
        self.assertFalse(s.cursor()[2])
        s.keys("Down")
        self.expect_rows(s, {7: "║ 10 0A  ◙   ^J  LF  ║"}, x1=58)
        s.keys("Up", "Up")
        self.expect_rows(s, {3: "║  D  H Ch   D  H Ch ║", 5: "║240 F0  ≡ 248 F8  ° ║"}, x1=58)
        s.type("H")
        self.expect_back(s, before)
        # The table opens again on the page it was left at.
        s.keys("C-F1")
        self.expect_rows(s, {5: "║240 F0  ≡ 248 F8  ° ║"}, x1=58)
        s.escape()
        self.expect_back(s, before)

    def test_a_table_placed_off_the_screen_by_rix_prm_opens_on_it(self):
        # Ten empty macros, then parameters 1..11: the table at column 70, row 20.
        values = [b"  3", b"  6", b"  0", b"999", b" 55", b"  5", b" 63", b" 32", b" 10", b" 70", b" 20"]
        with open(os.path.join(self.dir, "RIX.PRM"), "wb") as f:
            f.write(b"\r\n" * 10 + b"".join(v + b"\r\n" for v in values))
        s = self.start()
        before = self.picture(s)
        s.keys("C-F1")
        self.expect_rows(s, {10: "╔════════════════════╗", 23: "╚════════════════════╝"}, x1=59)
        self.assertEqual(s.row(24)[:8], "TEXT.TXT")
        s.keys("Enter")
        self.expect_back(s, before)

    def test_ctrl_f9_steps_through_the_attributes_until_esc(self):
        s = self.start()
        before = self.picture(s)
        s.keys("C-F9")
        self.expect_rows(s, {
            5: "╔═════════════════════════╗",
            6: "║  This is                ║",
            10: "║  BGrnd= 0    FGrnd= 1   ║",
            11: "║    Hex: 01  Dec: 1      ║",
            13: "╚═════════════════════════╝",
        }, x1=25)
        cell = s.row_cells(6)[27][1]  # attribute 1: blue on black
        self.assertEqual(cell["fg"], 4)
        self.assertIn(cell["bg"], (0, None))
        s.keys("Up", "Up", "Down")
        self.expect_rows(s, {11: "║    Hex: 02  Dec: 2      ║"}, x1=25)
        s.keys("Enter")  # not a key of the chooser: it stays open
        s.escape()
        self.expect_back(s, before)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_popup_tools.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
