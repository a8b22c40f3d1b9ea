"""The directory window and printing in a real terminal: Ctrl-D lists a
prepared directory and deletes a file after Y; an empty answer at the
file-name prompt opens the window and the file picked with the arrows and
Enter is loaded; Ctrl-P with RIX_PRINTER naming a file writes exactly the
expected listing.

    python3 test_directory_print.py path/to/rix24
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
FILES = {
    "a.txt": b"first file\r\n",
    "b.txt": b"second file\r\n",
    "Notes.doc": b"the notes\r\nline two\r\n",
    "c.txt": b"third\r\n",
    ".hidden": b"never listed\r\n",
}


def listed(name):
    return name.ljust(15)


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class DirectoryAndPrintInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-dir-", FILES)
        os.mkdir(os.path.join(self.dir, "subdir"))

    def open_window(self, s):
        s.wait_for("Mask: *.*", row=24)
        s.keys("Enter")
        s.wait_for("Press any key to continue...", row=24)

    def test_ctrl_d_lists_the_directory_and_deletes_after_y(self):
        s = start(self, [RIX24, "a.txt"], cwd=self.dir)
        s.wait_for("first file", row=1)
        s.keys("C-d")
        self.open_window(s)
        # Three names a row from column 19, sorted; no directory, no hidden name.
        first = listed("A.TXT") + listed("B.TXT") + listed("C.TXT")
        s.wait_until(lambda: s.row(5)[18:63] == first and "12" in s.row(4), "the listing")
        rows = s.screen()
        # Then NOTES.DOC, and nothing of the editor's own: a text that fits
        # in memory has no overflow file.
        self.assertEqual(rows[5][18:33], listed("NOTES.DOC"))
        self.assertEqual(rows[5][33:63].strip(), "")
        self.assertTrue(rows[24].startswith("Cursor control: \u2190 \u2191 \u2193 \u2192 PgUp PgDn      Drive C:  Free space: "),
                        rows[24])
        self.assertTrue(rows[24][61:].strip().isdigit(), rows[24])
        self.assertEqual(rows[3][28:37], "      12 ")  # the selected file's size
        self.assertEqual(s.cursor()[2], False)

        # Ctrl-D on B.TXT, answered Y: the file goes, C.TXT takes its place.
        s.keys("Right", "C-d")
        s.wait_for(" Delete file? ", row=7)
        s.type("y")
        s.wait_until(lambda: s.row(5)[18:63] == listed("A.TXT") + listed("C.TXT") + listed("NOTES.DOC"),
                     "the entry to leave the list")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "b.txt")))
        self.assertEqual(s.row(6)[18:63].strip(), "")

        # Any other key closes the window; the screen is back as it was.
        s.escape()
        s.wait_for("first file", row=1)
        s.wait_until(lambda: s.row(24).startswith("A.TXT"), "the standing text to come back")
        self.assertTrue(s.cursor()[2])
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(self.dir)), [".hidden", "Notes.doc", "a.txt", "c.txt", "subdir"])

    def test_an_empty_file_name_opens_the_window_and_loads_the_pick(self):
        s = start(self, [RIX24], cwd=self.dir)
        s.wait_for("Enter Filename:", row=24)
        s.keys("Enter")
        self.open_window(s)
        s.keys("Down")  # from A.TXT to NOTES.DOC, below it
        s.wait_until(lambda: "   21 " in s.row(4), "the details of NOTES.DOC")
        s.keys("Enter")
        s.wait_for("the notes", row=1)
        self.assertEqual(s.row(2).rstrip(), "line two")
        s.wait_until(lambda: s.row(24).startswith("NOTES.DOC"), "the file name on the message row")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_ctrl_p_writes_the_listing_to_the_file_rix_printer_names(self):
        listing = os.path.join(self.dir, "listing.prn")
        s = start(self, [RIX24, "Notes.doc"], cwd=self.dir, env={"RIX_PRINTER": listing})
        s.wait_for("the notes", row=1)
        s.keys("C-p")
        s.wait_for("Lines per page (CR=55):", row=24)
        s.type("1")
        s.keys("Enter")
        heading = b" List of file:  NOTES.DOC"
        expected = (b"\r\n" + b" " * ((80 - len(heading)) // 2) + heading + b"\r\n\r\n" +
                    b"the notes\r\n\x0c\r\n" +
                    b"\r\n" + b" " * 34 + b"Page   2\r\n\r\n" + b"line two\r\n\x0c\r\n")
        s.wait_until(lambda: os.path.exists(listing) and read(listing) == expected, "the listing")
        s.wait_until(lambda: s.row(24).startswith("NOTES.DOC"), "the standing text after printing")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(listing), expected)


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    if not tmux_available():
        print("tmux is missing")
        sys.exit(1)
    unittest.main(verbosity=2)
