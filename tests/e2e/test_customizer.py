"""The customizer in a real terminal, on a copy of the editor: colours and
tab spacing changed and saved show in the editor's next run; the heap size
set to 16 blocks shows in the editor's memory report; leaving without
saving leaves the program byte for byte as it was.

    python3 test_customizer.py path/to/rix24     (rixset24 lies beside it)
"""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import check_options, read, start, temp_directory, tmux_available, write  # noqa: E402

RIX24 = None
RIXSET24 = None
MENU = "RIX Customizing Menu"


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class CustomizerInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-cust-")
        self.copy = os.path.join(self.dir, "rix24")
        shutil.copy2(RIX24, self.copy)
        self.original = read(self.copy)

    def customizer(self):
        """rixset24 on the copy, at its main menu."""
        s = start(self, [RIXSET24, "rix24"], cwd=self.dir)
        s.wait_for("Do you wish to create a backup copy of RIX (Y/N): ")
        s.type("n")
        s.wait_for(MENU)
        return s

    def leave(self, s):
        """Esc at the main menu: the run ends with its closing line."""
        s.wait_for(MENU)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.row(1).startswith("RIX customizing program has completed!"), s.dump())
        s.kill()

    def editor(self, *args):
        s = start(self, [self.copy] + list(args), cwd=self.dir)
        s.wait_for("F1-Help", row=25)
        return s

    def test_colour_and_tab_spacing_reach_the_editor(self):
        s = self.customizer()
        # The main menu's first item is highlighted: bright white on black.
        row = s.row_cells(7)
        self.assertEqual("".join(c for c, _ in row[17:38]), " Display Colors Menu ")
        self.assertEqual((row[18][1]["fg"], row[18][1]["bg"]), (15, 0))
        s.keys("Enter")
        s.wait_for("RIX Colors Menu")
        s.keys("Enter")
        s.wait_for("Selecting General Color")
        # The marker on 0x1F's cell (column 68, row 16) blinks.
        s.wait_until(lambda: s.row_cells(16)[67][1]["blink"], "the marker blinking")
        s.keys("Down")  # 0x2F: bright white on green
        s.wait_until(lambda: s.row_cells(17)[67][1]["blink"], "the marker one row down")
        s.keys("Enter")
        s.wait_for("RIX Colors Menu")
        s.escape()
        s.wait_for(MENU)
        s.keys("Down", "Enter")
        s.wait_for("RIX Setup Menu")
        s.keys("Up", "Up", "Enter")
        s.wait_for("Left and right tab spacing is now 5")
        s.type("51")
        s.keys("Enter")
        s.wait_for("Be reaonable(1 and 50)!")
        s.wait_for("Press a Key...")
        s.keys("x")
        s.wait_until(lambda: "Be reaonable" not in "".join(s.screen()), "the question again")
        s.type("8")
        s.keys("Enter")
        s.wait_for("RIX Setup Menu")
        s.escape()
        s.wait_for(MENU)
        s.keys("Down", "Down", "Enter")  # from Setup Menu to Save changes
        s.wait_for("Options Saved!")
        s.keys("x")
        self.leave(s)
        self.assertNotEqual(read(self.copy), self.original)
        self.assertTrue(os.access(self.copy, os.X_OK))

        write(os.path.join(self.dir, "t.txt"), b"one\r\ntwo\r\n")
        e = self.editor("t.txt")
        cells = e.row_cells(1)
        self.assertEqual("".join(c for c, _ in cells[:3]), "one")
        for ch, style in cells[:10]:
            self.assertEqual((style["fg"], style["bg"]), (15, 2), ch)
        e.keys("Tab")
        e.wait_until(lambda: e.cursor()[:2] == (9, 1), "the cursor 8 columns on")
        e.keys("Tab")
        e.wait_until(lambda: e.cursor()[:2] == (17, 1), "and 8 more")
        e.escape()
        self.assertEqual(e.wait_exit(), 0)

    def test_heap_size_16_gives_the_editor_a_small_work_space(self):
        def work_space(e):
            e.keys("C-k")
            rows = e.wait_for("Work Space Avail: ", row=24)
            return int(re.search(r"Work Space Avail: (\d+)K", rows[23]).group(1))

        e = self.editor("t.txt")
        before = work_space(e)
        e.escape()
        e.wait_exit()
        e.kill()

        s = self.customizer()
        s.keys("Down", "Down", "Enter")
        s.wait_for("RIX Utility Menu")
        s.keys("Down", "Enter")
        s.wait_for("Current stack/heap size = 181 4K blocks.")
        s.wait_for("New Stack/Heap size in 4K blocks (16-181): ")
        s.type("15")
        s.keys("Enter")
        s.wait_for("Must be between 16 and 181!!!")
        s.type("16")
        s.keys("Enter")
        s.wait_for("File rix24 modified!")
        s.keys("x")
        s.wait_for("RIX Utility Menu")
        s.escape()
        self.leave(s)

        e = self.editor("t.txt")
        after = work_space(e)
        self.assertLess(after, 64)
        self.assertGreater(before, 600)
        e.escape()
        self.assertEqual(e.wait_exit(), 0)

    def test_exit_without_saving_leaves_the_program_as_it_was(self):
        s = self.customizer()
        s.keys("Down", "Down", "Enter")
        s.wait_for("RIX Utility Menu")
        s.keys("Enter")  # Explode windows
        s.wait_for("Do you want exploding windows (Y/N): ")
        s.type("n")
        s.keys("Enter")
        s.wait_for("RIX Utility Menu")
        s.escape()
        self.leave(s)
        self.assertEqual(read(self.copy), self.original)
        self.assertEqual(sorted(os.listdir(self.dir)), ["rix24"])


    def test_options_answer_without_touching_the_terminal_or_the_program(self):
        cases = (
            (["--help"], 0, "stdout", "Usage: rixset24 [--] [program]"),
            (["-h"], 0, "stdout", "Usage: rixset24 [--] [program]"),
            (["--version"], 0, "stdout", "rixset24 24.0"),
            (["--bogus"], 2, "stderr", "rixset24: unknown option --bogus"),
            (["rix24", "--bogus"], 2, "stderr", "Usage: rixset24"),
        )
        check_options(self, RIXSET24, cases, self.dir,
                      lambda: os.listdir(self.dir) == ["rix24"] and read(self.copy) == self.original)

    def test_double_dash_names_a_program_that_begins_with_a_dash(self):
        os.rename(self.copy, os.path.join(self.dir, "-rix24"))
        s = start(self, [RIXSET24, "--", "-rix24"], cwd=self.dir)
        s.wait_for("Do you wish to create a backup copy of RIX (Y/N): ")
        s.type("n")
        self.leave(s)


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    RIXSET24 = os.path.join(os.path.dirname(RIX24), "rixset24")
    unittest.main(verbosity=2)
