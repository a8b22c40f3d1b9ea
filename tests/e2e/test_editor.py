"""The editor as a person uses it, in a real terminal (tmux): start-up, the
screen it shows, the commands of the main loop, and the ways it ends.

Usage: test_editor.py PATH/rix24 [unittest options]
"""

import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rixtmux  # noqa: E402

RIX = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"


class EditorInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = rixtmux.temp_directory(self, "rix-e2e-")

    def write(self, name, data):
        rixtmux.write(os.path.join(self.dir, name), data)

    def start(self, *args, term="tmux-256color"):
        return rixtmux.start(self, [RIX] + list(args), cwd=self.dir, term=term)

    def assertNoOverflowFiles(self):
        left = [n for n in os.listdir(self.dir) if re.fullmatch(r"T\d{6}\.TMP|t\d{6}\.tmp", n, re.I)]
        self.assertEqual(left, [], "overflow files left behind")

    def test_undo_takes_back_typing_a_line_delete_and_upper_case(self):
        self.write("notes.txt", b"first line\nsecond line\n")
        s = self.start("notes.txt")
        s.wait_for(KEY_BAR, row=25)
        s.type("abc")
        s.wait_until(lambda: s.row(1).startswith("abcfirst line"), "the typed text")
        s.keys("C-y")
        s.wait_until(lambda: s.row(1).startswith("second line"), "the line deleted")
        s.keys("M-a")
        s.type("U")
        s.wait_until(lambda: s.row(1).startswith("SECOND LINE"), "upper case")
        for shown in ("second line", "abcfirst line", "first line"):
            s.keys("C-z")
            s.wait_until(lambda: s.row(1).rstrip() == shown, shown)
        s.wait_until(lambda: s.row(1).rstrip() == "first line" and s.row(2).rstrip() == "second line",
                     "the text as loaded")
        # Back to the text as loaded: Esc quits without asking.
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        with open(os.path.join(self.dir, "notes.txt"), "rb") as f:
            self.assertEqual(f.read(), b"first line\nsecond line\n")

    def test_title_screen_then_prompt_then_text(self):
        self.write("notes.txt", b"first line\r\n\tindented\r\nlast\r\n")
        s = self.start()
        rows = s.wait_for("Enter Filename: ", row=24)
        # The title screen stays above the prompt until the first file is painted.
        self.assertIn("Release 2.4", rows[21])
        self.assertEqual(rows[0][0], "╔")
        self.assertIn("\u2588", "".join(rows[2:9]))
        s.type("notes.txt")
        s.keys("Enter")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "first line")
        self.assertEqual(rows[1].rstrip(), "        indented")
        self.assertEqual(rows[2].rstrip(), "last")
        self.assertTrue(rows[23].startswith("NOTES.TXT"), rows[23])
        row25 = s.row(25)
        self.assertEqual(row25[0:43], KEY_BAR)
        self.assertEqual(row25[44:48], "Isrt")
        self.assertEqual(row25[49:78], "Tos=1   Cp=1   Col=1   Row=1 ")
        # The clock: hh:mm:ss  mm/dd/yy at column 63 of row 24, black on cyan.
        s.wait_until(lambda: re.fullmatch(r"\d\d:\d\d:\d\d  \d\d/\d\d/\d\d", s.row(24)[62:80]), "the clock")
        cell = s.row_cells(24)[62]
        self.assertEqual((cell[1]["fg"], cell[1]["bg"]), (0, 6))
        self.assertEqual(s.cursor(), (1, 1, True))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertNoOverflowFiles()

    def test_new_file_and_closing_text(self):
        s = self.start("missing.txt")
        s.wait_for("New File...", row=25)
        s.wait_for(KEY_BAR, row=25)
        self.assertTrue(s.row(24).startswith("MISSING.TXT"))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        # The closing text stays readable in the terminal after the program ended.
        self.assertTrue(s.row(1).startswith("RIX has Completed!"), s.dump())
        self.assertFalse(os.path.exists(os.path.join(self.dir, "missing.txt")))
        self.assertNoOverflowFiles()

    def test_the_shell_line_before_the_start_is_back_after_esc(self):
        # The editor draws on the alternate screen: what the shell showed
        # before is there again when it ends, with the closing text below it.
        self.write("a.txt", b"some text\r\n")
        s = rixtmux.start(self, ["sh", "-c", "echo the line before; exec %s a.txt" % RIX], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25)
        self.assertNotIn("the line before", "\n".join(s.screen()))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.row(1).rstrip(), "the line before", s.dump())
        self.assertEqual(s.row(2).rstrip(), "RIX has Completed!", s.dump())
        self.assertEqual(s.cursor()[:2], (1, 3))

    def test_line_length_exit_codes(self):
        message = "Text Line Length Must Be Between 80 and 240 Characters - Correct and Retry"
        # The code is the low 8 bits of the whole number given (99999999999 is 0x174876E7FF).
        for length, code in (("79", 79), ("241", 241), ("abc", 2), ("99999999999", 255)):
            with self.subTest(length=length):
                s = self.start("a.txt", length)
                self.assertEqual(s.wait_exit(), code)
                s.wait_for(message)
                s.kill()
        s = self.start("a.txt", "01200")  # cut to 0120: accepted
        s.wait_for(KEY_BAR, row=25)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_options_answer_without_touching_the_terminal(self):
        cases = (
            (["--help"], 0, "stdout", "Usage: rix24 [+line] [--] [file [line-length [line-budget]]]"),
            (["-h"], 0, "stdout", "Usage: rix24 [+line] [--] [file [line-length [line-budget]]]"),
            (["+x", "notes.txt"], 2, "stderr", "rix24: not a line number: +x"),
            # A line budget that is not a whole number from 0 up.
            (["notes.txt", "120", "-5"], 2, "stderr", "Usage: rix24"),
            (["notes.txt", "120", "abc"], 2, "stderr", "Usage: rix24"),
            (["notes.txt", "120", "99999999999"], 2, "stderr", "Usage: rix24"),
            (["--version"], 0, "stdout", "rix24 "),
            (["--bogus"], 2, "stderr", "rix24: unknown option --bogus"),
            (["notes.txt", "--bogus"], 2, "stderr", "Usage: rix24"),
        )
        rixtmux.check_options(self, RIX, cases, self.dir, lambda: os.listdir(self.dir) == [])

    def test_double_dash_opens_a_file_whose_name_starts_with_a_dash(self):
        self.write("--notes.txt", b"dash file\r\n")
        s = self.start("--", "--notes.txt")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "dash file")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_pasted_lines_go_in_as_pasted(self):
        lines = ["%sitem %d\tend" % ("  " * (i % 4), i) for i in range(1, 51)]
        self.write("p.txt", b"")
        s = self.start("p.txt")
        s.wait_for(KEY_BAR, row=25)
        # tmux sends the buffer between the paste markers (the editor asked for
        # them) and its line ends as CR, as a terminal does.
        s._tmux("set-buffer", "\n".join(lines) + "\n")
        s._tmux("paste-buffer", "-p", "-t", "0")
        s.wait_until(lambda: "Cp=51 " in s.row(25), "the cursor after the paste")
        s.keys("F3")
        s.wait_for("Save file: P.TXT", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("P.TXT "), "the save to end")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        # An empty file is saved as a new text is, with LF line ends.
        saved = rixtmux.read(os.path.join(self.dir, "p.txt")).decode("latin-1").split("\n")
        # Tabs expanded to stops of 8 as on loading, and back to tabs on saving,
        # so the saved lines are the lines pasted.
        expanded = [l.expandtabs(8) for l in lines]
        self.assertEqual([l.expandtabs(8) for l in saved[:50]], expanded)
        self.assertEqual(saved[50:], ["", ""])

    def test_paste_whose_end_marker_stops_halfway_ends_and_keys_go_on(self):
        self.write("h.txt", b"")
        s = self.start("h.txt")
        s.wait_for(KEY_BAR, row=25)
        # The terminal sends the start of an end marker and never the rest:
        # after the wait for it the paste goes in with those bytes as text,
        # and what is typed next is keys again.
        s.raw(b"\x1b[200~half\x1b[20")
        s.wait_until(lambda: s.row(1).startswith("half\u2190[20"), "the paste taken as it stood", timeout=5)
        s.type("k")
        s.wait_until(lambda: s.row(1).startswith("half\u2190[20k"), "the key after the paste", timeout=5)

    def test_screen_commands(self):
        self.write("a.txt", b"".join(b"line %d\r\n" % i for i in range(1, 101)))
        self.write("b.txt", b"other file\r\n")
        s = self.start("a.txt")
        s.wait_for(KEY_BAR, row=25)

        # Ctrl-K: the memory report on the message row, then the name comes back.
        s.keys("C-k")
        rows = s.wait_for("Work Space Avail: ", row=24)
        self.assertRegex(rows[23], r"^Work Space Avail: \d+K \*\*  DOS Space Avail: \d+K")
        s.wait_for("A.TXT", row=24, timeout=6)

        # Ctrl-G L 50: line 50 at the top of the window.
        s.keys("C-g")
        s.wait_for("Percent/Line no.:", row=24)
        s.type("L50")
        s.keys("Enter")
        s.wait_until(lambda: s.row(1).startswith("line 50 "), "line 50 at the top")
        s.wait_for("Tos=50  Cp=50", row=25)
        # Ctrl-G P 10: ten percent of 100 lines.
        s.keys("C-g")
        s.wait_for("Percent/Line no.:", row=24)
        s.type("P10")
        s.keys("Enter")
        s.wait_until(lambda: s.row(1).startswith("line 10 "), "line 10 at the top")

        # Ctrl-F4: the key ring, then the screen back as it was.
        before = s.screen()[:23]
        s.keys("C-F4")
        rows = s.wait_for("Last key was #")
        self.assertRegex(rows[0], r"^      01\. \d{3}   Hex: [0-9A-F]{4}")
        self.assertIn("Hex: 0007", "".join(rows))  # Ctrl-G was recorded
        s.keys("Enter")
        s.wait_until(lambda: s.screen()[:23] == before, "the text back after the key ring")

        # Ctrl-C: the drive/directory prompt with the current directory proposed.
        s.keys("C-c")
        rows = s.wait_for("Enter Drive/Dir: ", row=24)
        self.assertIn("C:\\", rows[23])
        s.keys("Enter")
        s.wait_for("A.TXT", row=24)

        # Ctrl-F10: "Lk" at column 79 and off again.
        s.keys("C-F10")
        s.wait_until(lambda: s.row(25)[78:80] == "Lk", "Lk shown")
        s.keys("C-F10")
        s.wait_until(lambda: s.row(25)[78:80] == "  ", "Lk gone")

        # F2: another file into the window.
        s.keys("F2")
        s.wait_for("Enter Filename: ", row=24)
        s.type("b.txt")
        s.keys("Enter")
        s.wait_until(lambda: s.row(1).startswith("other file"), "b.txt shown")
        self.assertTrue(s.row(24).startswith("B.TXT"))
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertNoOverflowFiles()

    def test_termination_signals_clean_up(self):
        self.write("a.txt", b"some text\r\n")
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                s = self.start("a.txt")
                s.wait_for(KEY_BAR, row=25)
                # A text that fits in memory makes no overflow file.
                self.assertEqual(os.listdir(self.dir), ["a.txt"])
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                modes = s.terminal_modes().split()
                for flag in ("icanon", "echo", "icrnl", "isig", "ixon", "opost"):
                    self.assertIn(flag, modes)
                self.assertNoOverflowFiles()
                self.assertEqual(rixtmux.read(os.path.join(self.dir, "a.txt")), b"some text\r\n")
                s.kill()

    @unittest.skipUnless(os.path.isdir("/sys/kernel"), "needs a directory where no file can be made")
    def test_fatal_file_error_text_stays_and_is_the_exit_code(self):
        # In /sys no overflow file can be created, neither in the current
        # directory nor in the temporary one: a text larger than memory (300
        # lines of it fit) cannot be loaded, and the editor ends with the
        # error's text on a cleared screen, the name of the file it could not
        # make under it, and the error's number.
        big = os.path.join(self.dir, "big.txt")
        self.write("big.txt", b"".join(b"line %d\r\n" % i for i in range(3000)))
        s = rixtmux.start(self, [RIX, big, "120", "300"], cwd="/sys/kernel", env={"TMPDIR": "/sys/kernel"})
        code = s.wait_exit(timeout=10)
        self.assertIn(code, (5, 2, 3))
        texts = {5: "File access denied", 2: "File not found", 3: "Path not found"}
        self.assertEqual(s.row(1).rstrip(), texts[code], s.dump())
        self.assertRegex(s.row(2).rstrip(), r"^C:\\SYS\\KERNEL\\T[0-9A-Z]{6}\.TMP$", s.dump())
        modes = s.terminal_modes().split()
        self.assertIn("icanon", modes)

    def test_screen_256color_shows_the_same(self):
        self.write("a.txt", b"caf\x82 \xc9\xcd\xbb\r\n")
        s = self.start("a.txt", term="screen-256color")
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "café ╔═╗")
        s.keys("C-PPage", "C-F10")
        s.wait_until(lambda: s.row(25)[78:80] == "Lk", "Lk shown under screen-256color")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    RIX = os.path.abspath(sys.argv.pop(1))
    if not rixtmux.tmux_available():
        print("tmux is missing")
        sys.exit(1)
    unittest.main(verbosity=2)
