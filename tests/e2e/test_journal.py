"""Work survives a kill: while a text has unsaved changes, its crash journal
is on disk within two seconds of the last change; after kill -9 the next
start asks "Unsaved work found for NAME from hh:mm - (R)ecover, (C)ompare,
(D)iscard, (L)ater:", and R brings the text back exactly as the screen
showed it, marked modified, so that F3 saves it. Also for a text larger than
memory after a replace-all and block moves, and for two files. A second
editor on a file whose journal belongs to a running one names its process.

    python3 test_journal.py path/to/rix24
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available  # noqa: E402

RIX24 = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"
QUESTION = "Unsaved work found for"


def numbered(n, ends=b"\n"):
    return b"".join(b"line %d of the text" % i + ends for i in range(1, n + 1))


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class JournalInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-journal-")
        self.state = temp_directory(self, "rix-e2e-state-")
        self.env = {"XDG_STATE_HOME": self.state}

    def journals(self):
        d = os.path.join(self.state, "rix24")
        return sorted(n for n in os.listdir(d) if n.endswith(".rj")) if os.path.isdir(d) else []

    def editor(self, *args):
        s = start(self, [RIX24] + list(args), cwd=self.dir, env=self.env)
        return s

    def text_rows(self, s):
        return [s.row(y).rstrip() for y in range(1, 24)]

    def kill_after_journal(self, s):
        """Waits until the journal has the last change (more than 2 s), then kill -9."""
        time.sleep(2.5)
        s.signal(signal.SIGKILL)
        self.assertEqual(s.wait_exit(timeout=10), 128 + signal.SIGKILL)
        s.kill()

    def recover(self, s, name):
        s.wait_for(QUESTION, timeout=20)
        screen = s.dump()
        self.assertIn(name, screen)
        self.assertIn("(R)ecover, (C)ompare,", screen)
        s.type("r")
        s.wait_until(lambda: QUESTION not in s.dump(), "the question closed", timeout=20)

    def test_typed_work_comes_back_after_kill_9(self):
        with open(os.path.join(self.dir, "notes.txt"), "wb") as f:
            f.write(numbered(40))
        s = self.editor("notes.txt")
        s.wait_for(KEY_BAR, row=25, timeout=20)
        self.assertEqual(self.journals(), [])  # nothing before a change
        s.keys("Down", "Down", "End")
        s.type(" and more typed")
        s.keys("Enter")
        s.type("a new line")
        s.keys("Down", "C-y")
        s.wait_for("a new line", timeout=5)
        before = self.text_rows(s)
        cursor = s.cursor()
        self.kill_after_journal(s)
        self.assertEqual(len(self.journals()), 1)
        self.assertEqual(os.stat(os.path.join(self.state, "rix24", self.journals()[0])).st_mode & 0o777, 0o600)

        s = self.editor("notes.txt")
        self.recover(s, "NOTES.TXT")
        s.wait_for("a new line", timeout=10)
        self.assertEqual(self.text_rows(s), before)
        self.assertEqual(s.cursor(), cursor)
        # Marked modified: F3 saves it, and the journal goes with the save.
        s.keys("F3")
        s.wait_for("Save file:", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT"), "saved", timeout=10)
        lines = read(os.path.join(self.dir, "notes.txt")).split(b"\n")
        self.assertEqual(lines[2], b"line 3 of the text and more typed")
        self.assertEqual(lines[3], b"a new line")
        self.assertEqual(lines[4], b"line 5 of the text")
        s.wait_until(lambda: self.journals() == [], "the journal gone after the save", timeout=5)
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(self.journals(), [])

    def test_a_running_owner_is_named_and_later_keeps_the_work(self):
        with open(os.path.join(self.dir, "notes.txt"), "wb") as f:
            f.write(numbered(10))
        first = self.editor("notes.txt")
        first.wait_for(KEY_BAR, row=25, timeout=20)
        first.type("CHANGED ")
        first.wait_until(lambda: len(self.journals()) == 1, "a journal", timeout=5)
        pid = first.program_pid()
        second = self.editor("notes.txt")
        second.wait_for("NOTES.TXT is being edited by process %d" % pid, row=24, timeout=20)
        second.wait_for("line 1 of the text", row=1, timeout=10)  # opened all the same
        self.assertNotIn(QUESTION, second.dump())
        second.keys("F4")
        self.assertEqual(second.wait_exit(timeout=10), 0)
        second.kill()
        self.kill_after_journal(first)
        # L opens the file and keeps the work; D deletes it after asking again.
        s = self.editor("notes.txt")
        s.wait_for(QUESTION, timeout=20)
        s.type("l")
        s.wait_for("line 1 of the text", row=1, timeout=10)
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=10), 0)
        s.kill()
        self.assertEqual(len(self.journals()), 1)
        s = self.editor("notes.txt")
        s.wait_for(QUESTION, timeout=20)
        s.type("d")
        s.wait_for("for good (Y/N):", timeout=10)
        s.type("y")
        s.wait_for("line 1 of the text", row=1, timeout=10)
        self.assertEqual(self.journals(), [])
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=10), 0)

    def test_a_text_larger_than_memory_after_replace_all_and_block_moves(self):
        # 3000 lines with a line budget of 300: the text lives in the overflow file.
        with open(os.path.join(self.dir, "big.txt"), "wb") as f:
            f.write(numbered(3000, b"\r\n"))
        s = self.editor("big.txt", "120", "300")
        s.wait_for(KEY_BAR, row=25, timeout=20)
        # Replace "text" by "TEXT" everywhere (options A and G: all, from the top).
        s.keys("F8")
        s.wait_for("Option (R,N,P,F1):", row=24, timeout=5)
        s.type("r")
        s.wait_for("Find:", row=24, timeout=5)
        s.type("text")
        s.keys("Enter")
        s.wait_for("Option (C,A,P,G):", row=24, timeout=5)
        s.type("ag")
        s.keys("Enter")
        s.wait_for("Replace With:", row=24, timeout=5)
        s.type("TEXT")
        s.keys("Enter")
        s.wait_for("line 3000 of the TEXT", timeout=60)
        s.wait_for("BIG.TXT", row=24, timeout=60)
        # Two block moves in the window the replace ended on: two lines
        # below the next four, then the window's last line to its top.
        s.wait_until(lambda: s.row(1).startswith("line 2999 of"), "the replace's last line on top", timeout=60)
        s.keys("PPage", "PPage", "PPage")
        s.wait_until(lambda: "line 3000 of" not in s.dump() and s.row(23).startswith("line 29"),
                     "a full window", timeout=20)
        s.keys("C-Home")
        top = self.text_rows(s)
        s.keys("F9")
        s.type("s")
        s.keys("Down")
        s.keys("F9")
        s.type("e")
        for _ in range(5):
            s.keys("Down")
        s.keys("F9")
        s.type("m")
        s.wait_until(lambda: self.text_rows(s) != top, "the first block moved", timeout=10)
        s.keys("C-Home", "Home", "Down", "Down")
        s.keys("F9")
        s.type("s")
        s.keys("Down", "Down")
        s.keys("F9")
        s.type("e")
        s.keys("C-End")
        last = self.text_rows(s)
        s.keys("F9")
        s.type("m")
        s.wait_until(lambda: self.text_rows(s) != last, "the second block moved", timeout=10)
        s.keys("C-Home", "Home")
        s.type("TYPED ")
        s.wait_for("TYPED ", timeout=5)
        before = self.text_rows(s)
        self.kill_after_journal(s)

        s = self.editor("big.txt", "120", "300")
        self.recover(s, "BIG.TXT")
        s.wait_for("TYPED", timeout=20)
        self.assertEqual(self.text_rows(s), before)
        s.keys("F3")
        s.wait_for("Save file:", row=24)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("BIG.TXT"), "saved", timeout=30)
        lines = read(os.path.join(self.dir, "big.txt")).split(b"\r\n")
        self.assertEqual(len(lines), 3001)
        self.assertEqual(lines[-1], b"")
        self.assertTrue(all(b" of the TEXT" in l for l in lines[:-1]))
        # Every line once (one typed into), and the window's lines as shown.
        self.assertEqual(sum(l.startswith(b"TYPED ") for l in lines), 1)
        plain = [l.replace(b"TYPED ", b"", 1) for l in lines[:-1]]
        self.assertEqual(sorted(plain), sorted(b"line %d of the TEXT" % i for i in range(1, 3001)))
        at = lines.index(before[0].encode())
        self.assertEqual([l.decode() for l in lines[at:at + 23]], before)
        self.assertNotEqual(plain[at:at + 23], [b"line %d of the TEXT" % i for i in range(at + 1, at + 24)])
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        s.kill()
        self.assertEqual(self.journals(), [])
        self.assertEqual([n for n in os.listdir(self.dir) if n.endswith(".tmp")], [])

    def test_a_directory_that_cannot_be_made_says_so_once(self):
        with open(os.path.join(self.dir, "notes.txt"), "wb") as f:
            f.write(numbered(10))
        plain = os.path.join(self.dir, "plain")
        with open(plain, "wb") as f:
            f.write(b"a file, not a directory\n")
        s = start(self, [RIX24, "notes.txt"], cwd=self.dir, env={"XDG_STATE_HOME": plain})
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.type("x")
        s.keys("Down")  # the next command shows it
        s.wait_for("Journal directory not usable -- no crash journal!", row=24, timeout=10)
        s.wait_for("NOTES.TXT", row=24, timeout=10)
        for _ in range(3):
            s.type("y")
            time.sleep(1.2)
            s.keys("Down")
        time.sleep(0.5)
        self.assertNotIn("no crash journal", s.row(24))
        s.wait_for("xline 1 of the text", row=1, timeout=5)  # the editing went on
        s.keys("F4")
        s.wait_for("Save changes (y/n):", row=24, timeout=5)
        s.type("n")
        self.assertEqual(s.wait_exit(timeout=10), 0)

    def test_the_copy_a_hang_up_wrote_is_offered_at_the_next_start(self):
        with open(os.path.join(self.dir, "notes.txt"), "wb") as f:
            f.write(numbered(10))
        s = self.editor("notes.txt")
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.type("HUNG UP ")
        s.wait_for("HUNG UP line 1", row=1, timeout=5)
        before = self.text_rows(s)
        s.signal(signal.SIGHUP)
        self.assertEqual(s.wait_exit(timeout=10), 128 + signal.SIGHUP)
        s.kill()
        # A text that is no DOS text keeps its whole name in its copy.
        self.assertTrue(os.path.exists(os.path.join(self.dir, "notes.txt.sav")))
        self.assertEqual(self.journals(), [])  # the copy holds the work
        s = self.editor("notes.txt")
        self.recover(s, "NOTES.TXT")
        s.wait_for("HUNG UP line 1", row=1, timeout=10)
        self.assertEqual(self.text_rows(s), before)
        s.keys("F4")
        s.wait_for("Save changes (y/n):", row=24, timeout=5)  # marked modified
        s.type("y")
        s.wait_for("Save file:", row=24, timeout=5)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(read(os.path.join(self.dir, "notes.txt")).split(b"\n")[0], b"HUNG UP line 1 of the text")

    def test_compare_a_text_larger_than_memory_with_the_file_on_disk(self):
        with open(os.path.join(self.dir, "big.txt"), "wb") as f:
            f.write(numbered(3000, b"\r\n"))
        s = self.editor("big.txt", "120", "300")
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.keys("Down", "Down")
        s.type("CHANGED ")
        s.wait_for("CHANGED line 3", row=3, timeout=5)
        self.kill_after_journal(s)
        s = self.editor("big.txt", "120", "300")
        s.wait_for(QUESTION, timeout=20)
        s.type("c")
        # Side by side, linked, both at their first difference.
        s.wait_for("Record not equal", row=24, timeout=20)
        self.assertTrue(s.row(1).startswith("CHANGED line 3 of the text"), s.dump())
        self.assertIn("\u2551line 3 of the text", s.row(1))
        self.assertEqual(s.row(25)[78:80], "Lk")
        s.keys("F3")  # the active window holds the work
        s.wait_for("Save file:", row=24, timeout=5)
        s.keys("Enter")
        s.wait_until(lambda: s.row(24).startswith("BIG.TXT"), "saved", timeout=20)
        self.assertEqual(read(os.path.join(self.dir, "big.txt")).split(b"\r\n")[2], b"CHANGED line 3 of the text")

    def test_two_files_come_back(self):
        for name in ("one.txt", "two.txt"):
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(numbered(20))
        s = self.editor("one.txt")
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.type("FIRST ")
        s.keys("F5")
        s.wait_for("Enter Filename:", row=24, timeout=5)
        s.type("two.txt")
        s.keys("Enter")
        s.wait_for("TWO.TXT", row=24, timeout=10)
        s.keys("Down")
        s.type("SECOND ")
        s.wait_until(lambda: s.row(2).startswith("SECOND "), "typed", timeout=5)
        two = self.text_rows(s)
        s.keys("F5")  # back to the first
        s.wait_for("ONE.TXT", row=24, timeout=5)
        one = self.text_rows(s)
        self.kill_after_journal(s)
        self.assertEqual(len(self.journals()), 2)

        s = self.editor("one.txt")
        self.recover(s, "ONE.TXT")
        s.wait_for("FIRST ", row=1, timeout=10)
        self.assertEqual(self.text_rows(s), one)
        s.keys("F5")
        s.wait_for("Enter Filename:", row=24, timeout=5)
        s.type("two.txt")
        s.keys("Enter")
        self.recover(s, "TWO.TXT")
        s.wait_for("SECOND ", row=2, timeout=10)
        self.assertEqual(self.text_rows(s), two)


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
