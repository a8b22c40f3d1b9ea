"""What the editor does to ordinary files of this host, in a real terminal: a
copy of /etc/services (LF line ends, tabs) loaded, one line edited and saved
with F3 differs from the original in that line alone and keeps its LF line
ends; and a load given up after N at "Save changes (y/n):" keeps the edit,
so that the quit asks again.

    python3 test_files.py path/to/rix24
"""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available, write  # noqa: E402

RIX24 = None


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class FilesInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-files-")

    def test_a_host_file_saved_after_one_edit_differs_in_that_line_only(self):
        if not os.path.isfile("/etc/services"):
            self.skipTest("no /etc/services on this host")
        path = os.path.join(self.dir, "services")
        shutil.copyfile("/etc/services", path)
        original = read(path)
        self.assertNotIn(b"\r\n", original)
        s = start(self, [RIX24, "services"], cwd=self.dir)
        s.wait_for("SERVICES", row=24)
        first = original.split(b"\n")[0].decode("latin-1")
        s.wait_for(first[:20], row=1)
        s.type("X")
        s.wait_for("X" + first[:20], row=1)
        s.keys("F3")
        s.wait_for("Save file: SERVICES", row=24)
        s.keys("Enter")
        s.wait_until(lambda: read(path) != original, "the save")
        saved = read(path)
        self.assertNotIn(b"\r", saved)
        old_lines, new_lines = original.split(b"\n"), saved.split(b"\n")
        self.assertEqual(len(old_lines), len(new_lines))
        differ = [i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b]
        self.assertEqual(differ, [0])
        self.assertEqual(new_lines[0], b"X" + old_lines[0])
        self.assertEqual(read(os.path.join(self.dir, "services.bck")), original)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_a_load_given_up_after_n_keeps_the_edit(self):
        path = os.path.join(self.dir, "notes.txt")
        write(path, b"hello\n")
        s = start(self, [RIX24, "notes.txt"], cwd=self.dir)
        s.wait_for("NOTES.TXT", row=24)
        s.type("XYZ")
        s.wait_for("XYZhello", row=1)
        s.keys("F2")
        s.wait_for("Save changes (y/n):", row=24)
        s.type("n")
        s.wait_for("Enter Filename:", row=24)
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "editing to go on")
        self.assertTrue(s.row(1).startswith("XYZhello"))
        s.escape()
        s.wait_for("Save changes (y/n):", row=24)
        s.type("y")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(path), b"XYZhello\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_files.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
