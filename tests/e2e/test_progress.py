"""Long work is seen while it runs: a text of some hundred MB shows
"Creating overflow file!" while it loads; a small file's first screen is
sent once, finished, without the title's animation or the load's texts.

Usage: test_progress.py PATH/rix24 [unittest options]
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import rixtmux  # noqa: E402
import terminal_bytes  # noqa: E402

RIX = None
KEY_BAR = "F1-Help  F4-Quit"


class ProgressInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = rixtmux.temp_directory(self, "rix-e2e-")

    def test_spill_text_is_seen_while_a_large_text_loads(self):
        line = b"a line of a large text that spills into the overflow file\r\n"
        chunk = line * 20000
        with open(os.path.join(self.dir, "big.txt"), "wb") as f:
            for _ in range(600 * 1000 * 1000 // len(chunk)):
                f.write(chunk)
        s = rixtmux.start(self, [RIX, "big.txt"], cwd=self.dir)
        seen = set()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            row = s.row(25)
            if KEY_BAR in row:
                break
            if "Creating overflow file!" in row:
                seen.add("creating")
            time.sleep(0.01)
        self.assertIn("creating", seen, "the spill's text was never on the terminal")
        s.wait_for(KEY_BAR, row=25)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_small_file_first_screen_is_sent_finished(self):
        with open(os.path.join(self.dir, "small.txt"), "wb") as f:
            f.write(b"".join(b"line %d\r\n" % i for i in range(10)))
        pid, fd, size = terminal_bytes.start(RIX, self.dir, "small.txt")
        try:
            self.assertLess(size, 3000, "the first screen of a small file")
        finally:
            terminal_bytes.stop(pid, fd)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_progress.py PATH/rix24 [unittest options]")
    RIX = os.path.abspath(sys.argv.pop(1))
    if not rixtmux.tmux_available():
        print("tmux is not installed: skipped")
        sys.exit(0)
    unittest.main()
