"""What the editor does to the files of a real host, in a real terminal: a
hang-up or a SIGTERM never loses unsaved changes (they go whole to a new
NAME.SAV beside the file, the file itself stays as it was, the closing text
says where), a pipe or a device is refused at the file prompt instead of
hanging the editor, a current directory that cannot take the overflow file
sends it to $TMPDIR, and the exit codes are the editor's own even with a line
budget (a sanitized build sees them too).

    python3 test_host_files.py path/to/rix24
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


def numbered(n):
    return b"".join(b"line %d of the text\r\n" % i for i in range(1, n + 1))


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class HostFilesInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-host-", {"notes.txt": numbered(3000)})

    def test_a_signal_saves_the_changes_beside_the_file(self):
        original = read(os.path.join(self.dir, "notes.txt"))
        for sig, extra in ((signal.SIGHUP, []), (signal.SIGTERM, ["120", "300"])):
            with self.subTest(signal=sig.name, args=extra):
                for n in os.listdir(self.dir):
                    if n != "notes.txt":
                        os.remove(os.path.join(self.dir, n))
                s = start(self, [RIX24, "notes.txt"] + extra, cwd=self.dir)
                s.wait_for(KEY_BAR, row=25, timeout=20)
                s.wait_for("NOTES.TXT", row=24, timeout=20)
                # Deep into the text (through the overflow file with a
                # budget), then an edit that only memory holds.
                for _ in range(20):
                    s.keys("NPage")
                s.wait_until(lambda: not s.row(24).startswith("Reading"), "paging done")
                s.type("EDITED ")
                s.wait_until(lambda: s.row(1).startswith("EDITED "), "the edit shown")
                top = s.row(1).rstrip()
                s.signal(sig)
                self.assertEqual(s.wait_exit(timeout=20), 128 + sig)
                saved = read(os.path.join(self.dir, "notes.sav"))
                self.assertEqual(read(os.path.join(self.dir, "notes.txt")), original)
                expected = original.split(b"\r\n")
                index = expected.index(top[len("EDITED "):].encode())
                expected[index] = top.encode()
                self.assertEqual(saved, b"\r\n".join(expected))
                self.assertTrue(s.row(1).startswith("Changes to NOTES.TXT saved in C:\\"), s.dump())
                self.assertIn("NOTES.SAV", s.row(1))
                # No overflow file is left behind.
                self.assertEqual(sorted(os.listdir(self.dir)), ["notes.sav", "notes.txt"])
                s.kill()

    def test_an_unchanged_text_saves_nothing_on_a_signal(self):
        s = start(self, [RIX24, "notes.txt"], cwd=self.dir)
        s.wait_for(KEY_BAR, row=25, timeout=20)
        s.signal(signal.SIGTERM)
        self.assertEqual(s.wait_exit(timeout=20), 128 + signal.SIGTERM)
        self.assertEqual(sorted(os.listdir(self.dir)), ["notes.txt"])

    def test_files_left_by_kill_9_go_at_the_next_start(self):
        tmp = temp_directory(self, "rix-e2e-register-")
        env = {"TMPDIR": tmp}
        s = start(self, [RIX24, "notes.txt", "120", "300"], cwd=self.dir, env=env)
        s.wait_for(KEY_BAR, row=25, timeout=20)
        left = [n for n in os.listdir(self.dir) if n.endswith(".tmp")]
        self.assertEqual(len(left), 1, left)
        s.signal(signal.SIGKILL)
        self.assertEqual(s.wait_exit(timeout=10), 128 + signal.SIGKILL)
        s.kill()
        self.assertTrue(os.path.exists(os.path.join(self.dir, left[0])))
        # A file of the user's that merely looks like an overflow file stays.
        with open(os.path.join(self.dir, "t999999.tmp"), "wb") as f:
            f.write(b"mine\r\n")
        time.sleep(1.1)  # the next overflow file gets the name of another second
        s = start(self, [RIX24, "notes.txt", "120", "300"], cwd=self.dir, env=env)
        s.wait_for(KEY_BAR, row=25, timeout=20)
        now = sorted(n for n in os.listdir(self.dir) if n.endswith(".tmp"))
        self.assertNotIn(left[0], now)
        self.assertIn("t999999.tmp", now)
        self.assertEqual(len(now), 2, now)
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.endswith(".tmp")), ["t999999.tmp"])

    def test_a_pipe_or_a_device_is_refused_at_the_prompt(self):
        os.mkfifo(os.path.join(self.dir, "pipe"))
        for name in ("pipe", "/dev/zero"):
            with self.subTest(name=name):
                s = start(self, [RIX24, name], cwd=self.dir)
                s.wait_for("Name is a device or pipe!", row=24, timeout=10)
                s.wait_for("Enter Filename:", row=24, timeout=10)
                s.escape()
                self.assertEqual(s.wait_exit(timeout=10), 0)
                s.kill()

    def test_the_overflow_file_goes_to_tmpdir_when_the_directory_cannot_take_it(self):
        tmp = temp_directory(self, "rix-e2e-tmpdir-")
        path = os.path.join(self.dir, "notes.txt")
        s = start(self, [RIX24, path, "120", "300"], cwd="/proc/self", env={"TMPDIR": tmp})
        s.wait_for(KEY_BAR, row=25, timeout=20)
        # Beside it only the register of the editor's temporary files.
        names = [n for n in os.listdir(tmp) if not n.startswith("rix24-")]
        self.assertEqual(len(names), 1, names)
        self.assertRegex(names[0], r"^t\d{6}\.tmp$")
        self.assertEqual(os.path.getsize(os.path.join(tmp, names[0])), os.path.getsize(path))
        s.keys("F4")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertEqual([n for n in os.listdir(tmp) if not n.startswith("rix24-")], [])


if __name__ == "__main__":
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
