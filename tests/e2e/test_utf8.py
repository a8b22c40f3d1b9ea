"""UTF-8 texts in a real terminal, the screen read back in UTF-8: a UTF-8
file shows every character in its cell (a wide one as a placeholder), typed
UTF-8 keys go in as characters and F3 writes valid UTF-8 that differs from
the file only in the edited line; a search for typed non-ASCII text finds it;
a paste into a PC text converts to code page 437 and says how many
characters the PC lacks.

    python3 test_utf8.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available, write  # noqa: E402

RIX24 = None

LINE = "Café naïve € 5 — “quoted” Ελλάδα Привет ─┐"


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class Utf8InTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-utf8-")

    def test_a_utf8_file_shows_types_finds_and_saves_its_characters(self):
        path = os.path.join(self.dir, "notes.txt")
        original = (LINE + "\nwide 中 here\nlast line\n").encode()
        write(path, original)
        s = start(self, [RIX24, "notes.txt"], cwd=self.dir)
        s.wait_for("NOTES.TXT", row=24)
        self.assertEqual(s.row(1).rstrip(), LINE)
        # The wide character is one placeholder cell; the rest keep their columns.
        self.assertEqual(s.row(2).rstrip(), "wide · here")
        # Typed at the end of the first line: é ß € “, then one Backspace
        # takes the “ whole.
        s.keys("End")
        s.type("éß€“")
        s.wait_for(LINE + "éß€“", row=1)
        s.keys("BSpace")
        s.wait_until(lambda: s.row(1).rstrip() == LINE + "éß€", "the Backspace")
        # A search for typed non-ASCII text, in any case: the cursor ends on
        # its last character.
        s.keys("Home", "F7")
        s.type("f")
        s.wait_for("Find:", row=24)
        s.type("NAÏVE")
        s.wait_for("Find: NAÏVE", row=24)
        s.keys("Enter")
        s.wait_for("Option", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.cursor()[:2] == (10, 1), "the cursor on the match's end")
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(path) != original, "the save")
        saved = read(path)
        saved.decode("utf-8")  # valid UTF-8, or this raises
        old_lines, new_lines = original.split(b"\n"), saved.split(b"\n")
        self.assertEqual(len(old_lines), len(new_lines))
        self.assertEqual(new_lines[0], (LINE + "éß€").encode())
        self.assertEqual(new_lines[1:], old_lines[1:])

    def test_a_paste_into_a_pc_text_converts_and_says_what_it_left_out(self):
        path = os.path.join(self.dir, "dos.txt")
        write(path, b"x\r\n")
        s = start(self, [RIX24, "dos.txt"], cwd=self.dir)
        s.wait_for("DOS.TXT", row=24)
        s._tmux("set-buffer", "né über 😀 € ")
        s._tmux("paste-buffer", "-p", "-t", "0")
        s.wait_for("2 characters not in the PC character set left out!", row=24)
        s.wait_for("né über   x", row=1)
        s.keys("F3")
        s.wait_for("Save file: DOS.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(path) != b"x\r\n", "the save")
        self.assertEqual(read(path), b"n\x82 \x81ber   x\r\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_utf8.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
