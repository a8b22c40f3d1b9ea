"""The calculator (Ctrl-F8) and the byte editor (Ctrl-F7) in a real terminal:
a computation in decimal and in hexadecimal, the screen given back exactly
when the calculator closes, a character typed by its code and saved as that
byte, and a box drawn with the arrow keys whose corners join.

    python3 test_calculator_and_byte_editor.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available, write  # noqa: E402

RIX24 = None
TEXT = b"first line of the text\r\nsecond line\r\n\r\n\r\n\r\n\r\nlast\r\n"


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class ToolsInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-tools-")
        self.path = os.path.join(self.dir, "notes.txt")
        write(self.path, TEXT)

    def start(self):
        s = start(self, [RIX24, "notes.txt"], cwd=self.dir)
        s.wait_for("NOTES.TXT", row=24)
        s.wait_for("Tos=1", row=25)
        return s

    def save(self, s):
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "the save to end")

    def test_calculator_computes_in_decimal_and_hexadecimal_and_gives_the_screen_back(self):
        s = self.start()
        s.keys("Down", "Right", "Right")
        s.wait_until(lambda: s.cursor() == (3, 2, True), "the cursor to move")
        before = s.screen()
        s.keys("C-F8")
        # The box at its built-in place (32, 10): the display on row 11.
        rows = s.wait_for("Dec Esc:Exit", row=18)
        self.assertEqual(rows[9][31:47], "╔" + "═" * 14 + "╗")
        self.assertEqual(rows[19][31:47], "╚" + "═" * 14 + "╝")
        self.assertEqual(rows[10][33:44], " " * 10 + "0")
        self.assertFalse(s.cursor()[2], "the cursor is hidden while the calculator is open")
        s.type("12+30=")
        s.wait_until(lambda: s.row(11)[33:44] == " " * 9 + "42", "12 + 30 to show 42")
        s.type(" ")
        s.wait_until(lambda: s.row(11)[33:44] == " " * 9 + "2A", "42 in hexadecimal")
        self.assertEqual(s.row(18)[33:36], "Hex")
        s.type("+16=")
        s.wait_until(lambda: s.row(11)[33:44] == " " * 9 + "40", "2A + 16 in hexadecimal")
        s.type(" ")
        s.wait_until(lambda: s.row(11)[33:44] == " " * 9 + "64", "back in decimal")
        # The colours of the display and of a dim key (built-in 0x71 and 0x70).
        cells = s.row_cells(11)
        self.assertEqual((cells[43][1]["fg"], cells[43][1]["bg"]), (4, 7))
        s.escape()
        s.wait_until(lambda: s.cursor()[2], "the cursor to come back")
        after = s.screen()
        # The clock on row 24 goes on; everything else is as it was.
        self.assertEqual(after[:23], before[:23])
        self.assertEqual(after[24], before[24])
        self.assertEqual(after[23][:60], before[23][:60])
        self.assertEqual(s.cursor(), (3, 2, True))

    def test_byte_editor_types_code_205_and_the_file_holds_0xCD(self):
        s = self.start()
        s.keys("C-F7")
        s.wait_for("ByteEdit:", row=24)
        self.assertEqual(s.row(24)[39:50], "Mode: ASCII")
        self.assertEqual(s.cursor()[:2], (32, 24))
        s.type("205")
        s.wait_until(lambda: s.row(24)[31:34] == "205", "the digits in the field")
        s.keys("Enter")
        s.wait_for("═first line", row=1)
        # Code 10 would split the line in the file: refused, nothing typed.
        s.type("10")
        s.keys("Enter")
        s.wait_for("*** Code 10 ends a line in a text file! ***", row=24)
        s.wait_for("ByteEdit:", row=24, timeout=6)
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "the byte editor to end")
        self.assertEqual(s.cursor(), (2, 1, True))
        self.save(s)
        s.wait_until(lambda: read(self.path).startswith(b"\xcd"), "the save")
        self.assertEqual(read(self.path), b"\xcd" + TEXT)

    def test_draw_mode_draws_a_box_whose_corners_join(self):
        s = self.start()
        s.keys("Down", "Down", "Right", "Right", "Right", "Right")
        s.wait_until(lambda: s.cursor() == (5, 3, True), "the cursor to move")
        s.keys("C-F7")
        s.wait_for("ByteEdit:", row=24)
        s.keys("F3", "F3")
        s.wait_for("Mode: DRAW  [──]", row=24)
        s.keys("Right", "Right", "Right", "Right", "Down", "Down",
               "Left", "Left", "Left", "Left", "Up", "Up", "Right")
        s.wait_until(lambda: s.row(5)[4:9] == "└───┘", "the bottom of the box")
        self.assertEqual(s.row(3)[4:9], "┌───┐")
        self.assertEqual(s.row(4)[4:9], "│   │")
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "the byte editor to end")
        self.assertEqual(s.row(25)[44:48], "Isrt")
        self.save(s)
        s.wait_until(lambda: b"\xda" in read(self.path), "the save")
        lines = read(self.path).split(b"\r\n")
        self.assertEqual(lines[2], b"    \xda\xc4\xc4\xc4\xbf")
        # The blanks up to the tab stop at column 8 are saved as a tab (compression is on).
        self.assertEqual(lines[3], b"    \xb3\t\xb3")
        self.assertEqual(lines[4], b"    \xc0\xc4\xc4\xc4\xd9")


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
