"""Saving in a real terminal: F3 writes a CR LF text with CR LF line ends and
blanks of edited lines compressed to tabs (a line not edited keeps its bytes),
a new text with LF,
the previous version becomes the backup, the quit
command asks "Save changes (y/n):" after a change, and a save into a full
file system shows the alert and leaves the old file as it was.

    python3 test_save.py path/to/rix24
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rixtmux import read, start, temp_directory, tmux_available, write  # noqa: E402

RIX24 = None
ORIGINAL = b"hello\r\nworld   \r\n"


def user_files(directory):
    """The directory's entries without the editor's own overflow files."""
    return sorted(n for n in os.listdir(directory) if not (n.upper().startswith("T") and n.upper().endswith(".TMP")))


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class SaveInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = temp_directory(self, "rix-e2e-save-")

    def start(self, cwd=None):
        s = start(self, [RIX24, "notes.txt"], cwd=cwd or self.dir)
        s.wait_for("NOTES.TXT", row=24)
        return s

    def save(self, s):
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_for("NOTES.TXT ", row=24)
        s.wait_until(lambda: not s.row(24).startswith("Save file"), "the dialog to close")

    def test_save_writes_the_text_and_keeps_the_previous_version(self):
        path = os.path.join(self.dir, "notes.txt")
        write(path, ORIGINAL)
        s = self.start()
        s.type("a       ")  # "a" and 7 blanks before hello: one tab
        s.wait_for("a       hello", row=1)
        self.save(s)
        s.wait_until(lambda: os.path.exists(os.path.join(self.dir, "notes.bck")), "the backup to appear")
        self.assertEqual(read(path), b"a\thello\r\nworld   \r\n")
        self.assertEqual(read(os.path.join(self.dir, "notes.bck")), ORIGINAL)

        # A second save: the backup is now the version of the first save.
        s.type("x")
        s.wait_for("a       xhello", row=1)
        self.save(s)
        s.wait_until(lambda: read(path) == b"a\txhello\r\nworld   \r\n", "the second save")
        self.assertEqual(read(os.path.join(self.dir, "notes.bck")), b"a\thello\r\nworld   \r\n")

        # Nothing changed since: Esc quits without a question.
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(user_files(self.dir), ["notes.bck", "notes.txt"])

    def test_esc_at_save_file_writes_nothing(self):
        path = os.path.join(self.dir, "notes.txt")
        write(path, ORIGINAL)
        s = self.start()
        s.type("q")
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.escape()
        s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "the file name to come back")
        self.assertEqual(read(path), ORIGINAL)
        self.assertEqual(user_files(self.dir), ["notes.txt"])
        s.escape()
        s.wait_for("Save changes (y/n):", row=24)
        s.type("n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(path), ORIGINAL)

    def test_a_new_script_saved_with_lf_runs(self):
        # New texts take the host's LF line ends: the shell runs the script,
        # and its backup name keeps the whole name.
        s = start(self, [RIX24, "hello.sh"], cwd=self.dir)
        s.wait_for("HELLO.SH", row=24)
        s.type("#!/bin/sh")
        s.keys("Enter")
        s.type("echo hi")
        s.wait_for("echo hi", row=2)
        s.keys("F3")
        s.wait_for("Save file: HELLO.SH", row=24)
        s.keys("Enter")
        path = os.path.join(self.dir, "hello.sh")
        s.wait_until(lambda: os.path.exists(path) and read(path) == b"#!/bin/sh\necho hi\n", "the save")
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        os.chmod(path, 0o755)
        run = subprocess.run([path], cwd=self.dir, capture_output=True)
        self.assertEqual((run.returncode, run.stdout), (0, b"hi\n"))
        self.assertEqual(os.listdir(self.dir), ["hello.sh"])  # no overflow file, no backup of a new file

    def test_save_changes_question(self):
        cases = [
            # answer, then keys, the file afterwards, the backup afterwards
            ("y", b"zhello\r\nworld   \r\n", ORIGINAL),
            ("n", ORIGINAL, None),
            ("esc", ORIGINAL, None),
        ]
        for answer, text, backup in cases:
            with self.subTest(answer=answer):
                for n in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, n))
                path = os.path.join(self.dir, "notes.txt")
                write(path, ORIGINAL)
                s = self.start()
                s.type("z")
                s.wait_for("zhello", row=1)
                s.escape()
                s.wait_for("Save changes (y/n):", row=24)
                self.assertEqual(s.cursor()[:2], (21, 24))
                if answer == "y":
                    s.type("y")
                    s.wait_for("Save file: NOTES.TXT", row=24)
                    s.keys("Enter")
                elif answer == "n":
                    s.type("n")
                else:
                    # Esc goes back to editing with the change kept; the next
                    # quit asks again.
                    s.escape()
                    s.wait_until(lambda: s.row(24).startswith("NOTES.TXT "), "editing to go on")
                    self.assertIsNone(s.exit_code())
                    self.assertTrue(s.row(1).startswith("zhello"))
                    s.escape()
                    s.wait_for("Save changes (y/n):", row=24)
                    s.type("n")
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(read(path), text)
                bck = os.path.join(self.dir, "notes.bck")
                if backup is None:
                    self.assertFalse(os.path.exists(bck))
                else:
                    self.assertEqual(read(bck), backup)
                s.kill()

    def test_full_file_system_keeps_the_old_file(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        mnt = os.path.join(self.dir, "mnt")
        os.mkdir(mnt)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt],
                          capture_output=True).returncode != 0:
            self.skipTest("cannot mount a small file system here")
        self.addCleanup(subprocess.run, ["umount", "-l", mnt], capture_output=True)
        path = os.path.join(mnt, "notes.txt")
        write(path, ORIGINAL)
        s = self.start(cwd=mnt)
        s.type("full ")
        s.wait_for("full hello", row=1)
        # Fill what is left of the file system.
        fd = os.open(os.path.join(mnt, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_for("Caution: *** Error writing to Disk(7-101) **")
        s.escape()
        s.wait_until(lambda: "Caution" not in "".join(s.screen()), "the alert to close")
        self.assertEqual(read(path), ORIGINAL)
        self.assertEqual(user_files(mnt), ["filler", "notes.txt"])
        # The change is still unsaved: quitting asks.
        s.escape()
        s.wait_for("Save changes (y/n):", row=24)
        s.type("n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(path), ORIGINAL)

    def test_a_save_beyond_the_file_size_limit_keeps_the_old_file_and_the_editor(self):
        # ulimit -f: the write fails with EFBIG; the system's SIGXFSZ must not
        # end the editor with the text unsaved and the terminal raw.
        path = os.path.join(self.dir, "notes.txt")
        old = b"".join(b"line %03d of the text\n" % i for i in range(300))  # 6600 bytes
        write(path, old)
        # Python ignores SIGXFSZ, and an exec would pass that on: the signal gets its default back.
        limited = "import os, resource, signal, sys; resource.setrlimit(resource.RLIMIT_FSIZE, (8192, 8192)); " \
                  "signal.signal(signal.SIGXFSZ, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])"
        s = start(self, [sys.executable, "-c", limited, RIX24, "notes.txt"], cwd=self.dir)
        s.wait_for("NOTES.TXT", row=24)
        for _ in range(20):  # 2000 bytes more: the new text no longer fits under the limit
            s.type("w" * 99)
            s.keys("Enter")
        s.wait_for("line 000 of the text", row=21)
        s.keys("F3")
        s.wait_for("Save file: NOTES.TXT", row=24)
        s.keys("Enter")
        s.wait_for("Caution: *** Error writing to Disk(7-101) *** -- file too large")
        s.escape()
        s.wait_until(lambda: "Caution" not in "".join(s.screen()), "the alert to close")
        self.assertEqual(read(path), old)
        self.assertEqual(user_files(self.dir), ["notes.txt"])
        s.escape()
        s.wait_for("Save changes (y/n):", row=24)
        s.type("n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read(path), old)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_save.py path/to/rix24")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
