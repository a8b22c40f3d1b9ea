"""Block commands in a real terminal: F9 S and F9 E mark a block and it shows
in the block colour on exactly its cells; F9 C copies it, F9 M moves it,
F9 D deletes it; a block of two lines moved to the end of the text; the
saved file holds exactly the text that results; lines of a Makefile copied,
undone and redone are saved with their tabs as read.

    python3 test_blocks.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"
# Background colours as the terminal reports them (ANSI numbering): the text
# colour is white on blue, the block colour blue on cyan.
TEXT_BG, BLOCK_BG = 4, 6


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class BlocksInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-blocks-", {"blocks.txt": b"alpha\r\nbravo\r\ncharlie\r\ndelta\r\n"})
        self.path = os.path.join(self.dir, "blocks.txt")

    def block(self, s, option):
        """F9 and an option letter; waits until the menu has gone again."""
        s.keys("F9")
        s.wait_for("Option (S,E,C,M,D,P,F1):", row=24)
        s.type(option)
        s.wait_until(lambda: s.row(24).startswith("BLOCKS.TXT"), "the menu to close after " + option)

    def backgrounds(self, s, row, first, last):
        cells = s.row_cells(row)
        return [cells[x - 1][1]["bg"] for x in range(first, last + 1)]

    def test_mark_copy_move_delete_and_save(self):
        s = start(self, [RIX24, "blocks.txt"], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25)

        # "lp" of alpha: start on column 2, end set with the cursor on column 4.
        s.keys("Right")
        self.block(s, "s")
        s.keys("Right", "Right")
        self.block(s, "e")
        s.wait_until(lambda: self.backgrounds(s, 1, 2, 3) == [BLOCK_BG] * 2, "the block's highlight")
        self.assertEqual(self.backgrounds(s, 1, 1, 1) + self.backgrounds(s, 1, 4, 6), [TEXT_BG] * 4)

        # Copy it behind charlie: the copy is the block now.
        s.keys("Down", "Down", "End")
        self.block(s, "c")
        s.wait_for("charlielp", row=3)
        self.assertEqual(self.backgrounds(s, 3, 7, 10), [TEXT_BG, BLOCK_BG, BLOCK_BG, TEXT_BG])
        self.assertEqual(self.backgrounds(s, 1, 2, 3), [TEXT_BG] * 2)

        # Move the copy to the start of bravo.
        s.keys("Up", "Home")
        self.block(s, "m")
        s.wait_for("lpbravo", row=2)
        self.assertEqual(s.row(3).rstrip(), "charlie")
        self.assertEqual(self.backgrounds(s, 2, 1, 3), [BLOCK_BG, BLOCK_BG, TEXT_BG])

        # Delete it: nothing stays marked.
        self.block(s, "d")
        s.wait_until(lambda: s.row(2).rstrip() == "bravo", "the delete")
        self.assertEqual(self.backgrounds(s, 2, 1, 2), [TEXT_BG] * 2)

        # alpha and bravo as whole lines (the end set on column 1 of charlie)
        # moved behind delta.
        s.keys("C-PPage")
        self.block(s, "s")
        s.keys("Down", "Down")
        self.block(s, "e")
        s.wait_until(lambda: self.backgrounds(s, 2, 1, 80) == [BLOCK_BG] * 80, "two lines highlighted")
        s.keys("Down", "End")
        self.block(s, "m")
        s.wait_for("deltaalpha", row=2)
        self.assertEqual([s.row(y).rstrip() for y in range(1, 5)], ["charlie", "deltaalpha", "bravo", ""])

        s.keys("F3")
        s.wait_for("Save file: BLOCKS.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: os.path.exists(os.path.join(self.dir, "blocks.bck")), "the save")
        self.assertEqual(read(self.path), b"charlie\r\ndeltaalpha\r\nbravo\r\n\r\n")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_lines_of_a_makefile_copied_keep_their_tabs(self):
        """The recipe's tab, blanks on a tab stop and a tab of one blank come
        out of a copy and of its undo as the file had them."""
        make = b"all: prog\nCFLAGS  = -O2\n\t$(CC) -o prog main.o\ninstall\tcp prog /usr/bin\n"
        path = os.path.join(self.dir, "Makefile")
        with open(path, "wb") as f:
            f.write(make)
        s = start(self, [RIX24, "Makefile"], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25)
        s.wait_for("install cp prog", row=4)

        def block(option):
            s.keys("F9")
            s.wait_for("Option (S,E,C,M,D,P,F1):", row=24)
            s.type(option)
            s.wait_until(lambda: s.row(24).startswith("MAKEFILE"), "the menu to close after " + option)

        def save(want):
            s.keys("F3")
            s.wait_for("Save file: MAKEFILE", row=24)
            s.keys("Enter")
            s.wait_until(lambda: read(path) == want, "the save")

        # Lines 2 and 3 whole (the end on column 1 of line 4), copied to the top.
        s.keys("Down")
        block("s")
        s.keys("Down", "Down")
        block("e")
        s.keys("C-PPage")
        block("c")
        s.wait_for("CFLAGS  = -O2", row=1)
        copy = b"CFLAGS  = -O2\n\t$(CC) -o prog main.o\n" + make
        save(copy)
        s.keys("C-z")
        s.wait_for("all: prog", row=1)
        save(make)
        s.keys("C-r")
        s.wait_for("CFLAGS  = -O2", row=1)
        save(copy)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    if not tmux_available():
        print("tmux is missing")
        sys.exit(1)
    unittest.main(verbosity=2)
