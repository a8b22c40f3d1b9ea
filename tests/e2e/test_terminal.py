"""The terminal presenter in a real terminal (tmux), through terminal_probe.

Usage: test_terminal.py PATH/rix24 [unittest options]; terminal_probe is found
next to rix24.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rixtmux  # noqa: E402

PROBE = None

# The PC's pictures for the control bytes; the rest of code page 437 comes
# from Python's own codec.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


def ansi(pc):
    """The terminal colour number of a PC colour."""
    return [0, 4, 2, 6, 1, 5, 3, 7][pc & 7] + 8 * (pc >> 3)


# tmux key name, KeyCode: every key of the editor's command table and menus.
NAMED_KEYS = [
    ("F1", 315), ("F2", 316), ("F3", 317), ("F4", 318), ("F5", 319), ("F6", 320), ("F7", 321),
    ("F8", 322), ("F9", 323), ("F10", 324),
    ("C-F1", 350), ("C-F2", 351), ("C-F3", 352), ("C-F4", 353), ("C-F5", 354), ("C-F6", 355),
    ("C-F7", 356), ("C-F8", 357), ("C-F9", 358), ("C-F10", 359),
    ("BTab", 271), ("M-a", 286), ("M-A", 286), ("M-z", 300), ("M-q", 272),
    ("Home", 327), ("End", 335), ("Up", 328), ("Down", 336), ("Right", 333), ("Left", 331),
    ("PPage", 329), ("NPage", 337), ("IC", 338), ("DC", 339),
    ("C-Left", 371), ("C-Right", 372), ("C-End", 373), ("C-Home", 375), ("C-NPage", 374), ("C-PPage", 388),
    ("BSpace", 8), ("C-h", 8), ("Enter", 13), ("Tab", 9),
    ("C-c", 3), ("C-d", 4), ("C-g", 7), ("C-k", 11), ("C-l", 12), ("C-p", 16), ("C-t", 20),
    ("C-x", 24), ("C-y", 25), ("C-s", 19), ("C-z", 26), ("C-a", 1),
]


def assert_cooked(test, modes):
    """The terminal is back in the modes a shell expects (stty -a output)."""
    flags = modes.split()
    for flag in ("icanon", "echo", "icrnl", "isig", "ixon", "opost"):
        test.assertIn(flag, flags)


class ProbeSession(rixtmux.Session):
    def __init__(self, *options, term="tmux-256color", **kw):
        super().__init__([PROBE] + list(options), term=term, **kw)
        self.count = 0
        self.wait_for("RIX terminal probe", row=1)

    def key_row(self):
        words = self.row(20).split()
        return (int(words[1]), int(words[3])) if len(words) >= 4 and words[0] == "keys:" else (0, 0)

    def next_key(self, send, what):
        """Sends one key and returns the code it decoded to; fails if it gave
        no key or more than one."""
        send()
        self.count += 1
        self.wait_until(lambda: self.key_row()[0] >= self.count, "key %s decoded" % what, timeout=3)
        count, code = self.key_row()
        if count != self.count:
            raise AssertionError("%s gave %d keys: %s" % (what, count - self.count + 1, self.row(21).strip()))
        return code


class TerminalChecks:
    """Checks that must hold under each TERM."""
    term = None

    def test_glyphs_come_back_exactly(self):
        with ProbeSession(term=self.term) as s:
            for r in range(8):
                expected = "".join(glyph(32 * r + c) for c in range(32))
                self.assertEqual(s.row(2 + r)[:32], expected, "glyph row %d" % r)

    def test_colours_in_pc_order_and_blink(self):
        with ProbeSession(term=self.term) as s:
            for bg in range(8):
                cells = s.row_cells(11 + bg)
                for fg in range(16):
                    for col, blink in ((fg, False), (20 + fg, True)):
                        ch, style = cells[col]
                        self.assertEqual(ch, "0123456789ABCDEF"[fg])
                        where = "fg %d bg %d blink %s" % (fg, bg, blink)
                        self.assertEqual(style["fg"], ansi(fg), where)
                        self.assertEqual(style["bg"], ansi(bg), where)
                        self.assertEqual(style["blink"], blink, where)

    def test_every_command_key_decodes(self):
        with ProbeSession(term=self.term) as s:
            for name, code in NAMED_KEYS:
                self.assertEqual(s.next_key(lambda: s.keys(name), name), code, name)
            for text, code in (("F", 70), ("h", 104), ("é", 130), ("░", 176)):
                self.assertEqual(s.next_key(lambda: s.type(text), text), code, text)
            for data, code in ((b"\x7f", 8), (b"\x08", 8), (b"\x11", 17), (b"\x1b[1;5P", 350), (b"\x1b[Z", 271)):
                self.assertEqual(s.next_key(lambda: s.raw(data), repr(data)), code, repr(data))
            self.assertEqual(s.next_key(s.escape, "lone Escape"), 27)
            # An unknown sequence is dropped whole: the next key is the only one.
            s.raw(b"\x1b[99~")
            self.assertEqual(s.next_key(lambda: s.type("k"), "k after an unknown sequence"), 107)

    def test_the_lines_of_a_box_come_back_whole(self):
        # Runs of one character: under a TERM with the repeat, tmux repeats
        # only an ASCII character.
        directory = rixtmux.temp_directory(self, "rix-e2e-")
        rixtmux.write(os.path.join(directory, "a.txt"), b"hello\n")
        with rixtmux.Session([RIX24, "a.txt"], cwd=directory, term=self.term) as s:
            s.wait_for("F1-Help", row=25)
            s.keys("F1")
            s.wait_for("R I X   T E X T   E D I T O R", row=3)
            self.assertEqual(s.row(1), "╔" + "═" * 78 + "╗")
            self.assertEqual(s.row(5), "║" + "═" * 78 + "║")

    def test_cursor_position_and_visibility(self):
        with ProbeSession(term=self.term) as s:
            s.wait_until(lambda: s.cursor() == (11, 23, True), "cursor shown at column 11, row 23")
        with ProbeSession("--cursor=hidden", term=self.term) as s:
            s.wait_until(lambda: not s.cursor()[2], "cursor hidden")

    def test_end_leaves_text_and_gives_terminal_back(self):
        with ProbeSession("--exit=7", term=self.term) as s:
            s.keys("C-q")
            s.keys("C-q")
            self.assertEqual(s.wait_exit(), 7)
            self.assertEqual(s.row(1).rstrip(), "probe ended")
            col, row, shown = s.cursor()
            self.assertEqual((col, row, shown), (1, 2, True))
            assert_cooked(self, s.terminal_modes())


class UnderTmux256(TerminalChecks, unittest.TestCase):
    term = "tmux-256color"


class UnderScreen256(TerminalChecks, unittest.TestCase):
    term = "screen-256color"


class UnderXterm256(TerminalChecks, unittest.TestCase):
    term = "xterm-256color"


class EightColourTerminal(unittest.TestCase):
    """A terminal description with 8 colours (plain xterm): every attribute is
    shown in its colours, bright foregrounds in bold, not in reverse video."""

    def test_colours_with_bright_as_bold(self):
        with ProbeSession(term="xterm") as s:
            for bg in range(8):
                cells = s.row_cells(11 + bg)
                for fg in range(16):
                    ch, style = cells[fg]
                    where = "fg %d bg %d" % (fg, bg)
                    self.assertEqual(ch, "0123456789ABCDEF"[fg])
                    self.assertEqual(style["fg"], ansi(fg & 7), where)
                    self.assertEqual(style["bg"], ansi(bg), where)
                    self.assertEqual(style["bold"], fg >= 8, where)

    def test_editor_text_in_its_colours(self):
        directory = rixtmux.temp_directory(self, "rix-e2e-")
        rixtmux.write(os.path.join(directory, "a.txt"), b"hello\r\n")
        with rixtmux.Session([RIX24, "a.txt"], cwd=directory, term="xterm") as s:
            s.wait_for("F1-Help", row=25)
            ch, style = s.row_cells(1)[0]
            # The text colour as delivered, 0x1F: bright white on blue.
            self.assertEqual((ch, style["fg"], style["bg"], style["bold"]), ("h", 7, 4, True))


class UnaddressableTerminal(unittest.TestCase):
    def test_dumb_terminal_is_refused_before_the_screen_is_touched(self):
        for program in (PROBE, RIX24):
            with self.subTest(program=os.path.basename(program)):
                with rixtmux.Session([program], term="dumb") as s:
                    self.assertEqual(s.wait_exit(), 2)
                    s.wait_for("RIX cannot use this terminal (TERM=dumb)", row=1)


class SizeAndSignals(unittest.TestCase):
    def test_too_small_terminal_is_refused(self):
        for width, height in ((79, 25), (80, 24)):
            with self.subTest(size="%dx%d" % (width, height)):
                with rixtmux.Session([PROBE], width=width, height=height) as s:
                    self.assertEqual(s.wait_exit(), 2)
                    s.wait_for("RIX needs a terminal of at least 80 x 25 characters (this one is %dx%d)."
                               % (width, height), row=1)

    def test_rix24_is_refused_too(self):
        with rixtmux.Session([RIX24], width=79, height=25) as s:
            self.assertEqual(s.wait_exit(), 2)
            s.wait_for("this one is 79x25")

    def test_resize_shows_notice_then_repaints(self):
        with ProbeSession() as s:
            s.resize(70, 20)
            rows = s.wait_for("70x20).")
            # Wrapped between words.
            self.assertEqual([r.rstrip() for r in rows[:2]],
                             ["RIX needs a terminal of at least 80 x 25 characters (this one is", "70x20)."])
            s.resize(100, 30)
            s.wait_for("RIX terminal probe", row=1)
            self.assertEqual(s.row(9)[:32], "".join(glyph(224 + c) for c in range(32)))
            self.assertNotIn("needs a terminal", "\n".join(s.screen()))
            s.resize(80, 25)
            s.wait_until(lambda: s.cursor() == (11, 23, True), "cursor back after the resize")

    def test_keys_typed_while_the_notice_shows_are_dropped(self):
        # They would act on a screen no one can see (an Esc, a "y").
        with ProbeSession() as s:
            s.resize(70, 20)
            s.wait_for("70x20).")
            s.type("ab")
            s.keys("Enter", "F1")
            time.sleep(0.3)
            s.resize(80, 25)
            s.wait_for("RIX terminal probe", row=1)
            self.assertEqual(s.next_key(lambda: s.type("k"), "k after the notice"), 107)
            self.assertEqual(s.row(21).split(), ["107"])

    def test_a_paste_goes_on_through_the_notice_and_keys_do_not(self):
        # The window made too small while a paste comes in (a resize while
        # pasting): the paste is text and stays whole; a key typed then is
        # dropped.
        directory = rixtmux.temp_directory(self, "rix-e2e-")
        with rixtmux.Session([RIX24, "new.txt"], cwd=directory) as s:
            s.wait_for("F1-Help", row=25)
            s.raw(b"\x1b[200~line one\r")
            s.resize(70, 20)
            s.wait_for("70x20).")
            s.raw(b"line two\rline three\x1b[201~")
            s.type("x")
            time.sleep(0.3)
            s.resize(80, 25)
            s.wait_for("line three", row=3)
            self.assertEqual([s.row(r).rstrip() for r in (1, 2, 3, 4)], ["line one", "line two", "line three", ""])
            s.keys("F3")
            s.wait_for("Save file: NEW.TXT", row=24)
            s.keys("Enter")
            s.wait_until(lambda: os.path.exists(os.path.join(directory, "new.txt")), "the save")
            self.assertEqual(rixtmux.read(os.path.join(directory, "new.txt")), b"line one\nline two\nline three\n")

    def test_a_burst_of_keys_larger_than_one_read_decodes_whole(self):
        # A key held down or typed ahead arrives faster than it is read: one
        # read takes 4096 bytes and stops inside a sequence, whose rest comes
        # with the next read. 4096 = 682 x 6 + 4 cuts a Ctrl-Left after
        # "ESC [ 1 ;"; 4096 = 1365 x 3 + 1 leaves an F1's ESC alone (a quit).
        for name, code in (("C-Left", 371), ("F1", 315)):
            with self.subTest(key=name):
                with ProbeSession() as s:
                    s.keys(*[name] * 1000)
                    s.wait_until(lambda: s.key_row()[0] >= 1000, "1000 keys decoded")
                    time.sleep(0.2)
                    self.assertEqual(s.key_row(), (1000, code), s.row(21))
                    self.assertEqual(set(s.row(21).split()), {str(code)})

    def test_termination_signals_give_terminal_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                with ProbeSession() as s:
                    s.signal(sig)
                    self.assertEqual(s.wait_exit(), 128 + sig)
                    assert_cooked(self, s.terminal_modes())
                    # The last screen stays readable, the cursor on the row
                    # below its last text (the colour table ends on row 18).
                    self.assertEqual(s.row(1).rstrip(), "RIX terminal probe")
                    self.assertEqual(s.cursor(), (1, 19, True))

    def test_a_stop_gives_the_terminal_back_and_fg_takes_it_again(self):
        # Under a shell with job control (a stop signal to a program without
        # one is discarded by the system).
        with rixtmux.Session(["bash", "--norc", "--noprofile", "-i"], env={"PS1": "$ "}) as s:
            s.wait_for("$ ")
            s.type("echo the line before; %s" % PROBE)
            s.keys("Enter")
            s.wait_for("RIX terminal probe", row=1)
            s.wait_until(lambda: s.cursor() == (11, 23, True), "the probe drawn")
            shell = s.program_pid()
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                probe = int(f.read().split()[0])
            os.kill(probe, signal.SIGTSTP)
            # Stopped: the shell's screen is back, with its line from before.
            s.wait_for("Stopped")
            self.assertIn("the line before", "\n".join(s.screen()))
            self.assertNotIn("RIX terminal probe", "\n".join(s.screen()))
            s.type("fg")
            s.keys("Enter")
            s.wait_for("RIX terminal probe", row=1)
            self.assertEqual(s.row(2)[:32], "".join(glyph(c) for c in range(32)))
            self.assertNotIn("icanon", s.terminal_modes().split())
            s.keys("C-s")
            s.wait_until(lambda: s.row(20).split()[:4] == ["keys:", "1", "last:", "19"], "C-s decoded after fg")

    def test_crash_gives_terminal_back(self):
        # SIGQUIT and SIGXCPU end with a core as the crashes do.
        for sig in (signal.SIGSEGV, signal.SIGILL, signal.SIGQUIT, signal.SIGXCPU):
            with self.subTest(signal=sig.name):
                with ProbeSession() as s:
                    s.signal(sig)
                    self.assertEqual(s.wait_exit(), 128 + sig)
                    assert_cooked(self, s.terminal_modes())
                    self.assertTrue(s.cursor()[2])

    def test_idle_clock_uses_almost_no_cpu(self):
        with ProbeSession("--clock") as s:
            pid = s.program_pid()
            s.wait_until(lambda: s.row(24)[2] == ":", "clock shown")
            first = s.row(24)[:8]
            before = s.cpu_ticks(pid)
            time.sleep(3.0)
            used = s.cpu_ticks(pid) - before
            ticks = os.sysconf("SC_CLK_TCK")
            print("\nidle CPU with the clock running: %d ticks of 1/%d s in 3 s (%.2f %%)"
                  % (used, ticks, 100.0 * used / (3 * ticks)), file=sys.stderr)
            self.assertNotEqual(s.row(24)[:8], first, "the clock did not advance")
            self.assertLessEqual(used, 0.03 * 3 * ticks)

    def test_child_gets_a_normal_terminal_and_screen_comes_back(self):
        with ProbeSession("--child") as s:
            s.type("c")
            s.wait_for("child ran")
            s.wait_for("RIX terminal probe", row=1)
            s.wait_until(lambda: "child ran" not in "\n".join(s.screen()), "screen repainted")
            self.assertEqual(s.row(2)[:32], "".join(glyph(c) for c in range(32)))
            s.count = 1
            self.assertEqual(s.next_key(lambda: s.keys("C-F1"), "C-F1 after the child"), 350)
            self.assertEqual(s.next_key(lambda: s.keys("C-s"), "C-s after the child"), 19)

    def test_long_work_shows_progress(self):
        with ProbeSession("--work") as s:
            s.type("w")
            seen = set()
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                text = s.row(22).split()
                if text[:2] == ["work", "done"]:
                    break
                if len(text) == 2 and text[0] == "work":
                    seen.add(int(text[1]))
                time.sleep(0.02)
            self.assertGreaterEqual(len(seen), 3, "progress steps seen during the work: %s" % sorted(seen))


def last_shape(out):
    shapes = [b"\x1b[%d q" % n for n in range(7)]
    return max(shapes, key=out.rfind) if any(x in out for x in shapes) else None


class ProbeInPty:
    """The terminal probe in a pseudo-terminal of 80 x 25 under TERM=term;
    out holds every byte it sent so far."""

    def __init__(self, term, *args):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # The size is set on the child's own side before the probe starts,
            # so that it never sees the new terminal's 0 x 0.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM=term)
            os.execv(PROBE, [PROBE, *args])
        self.out = b""

    def read_until(self, marker, timeout=10):
        """Reads until marker has come or timeout seconds passed; true when it came."""
        deadline = time.monotonic() + timeout
        while marker not in self.out and time.monotonic() < deadline:
            if select.select([self.fd], [], [], 0.05)[0]:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    break
        return marker in self.out

    def write(self, data):
        os.write(self.fd, data)

    def end(self):
        """Waits for the probe to end; returns its wait status."""
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status


class CursorShapeBytes(unittest.TestCase):
    """The cursor's shape is not visible through tmux; read the bytes sent."""

    def run_probe(self, option, shown):
        """Runs the probe in a pseudo-terminal of 80 x 25 until it has drawn
        its screen and sent shown, then ends it with Ctrl-Q twice; returns the
        bytes before the Ctrl-Qs, the bytes after them, and the wait status."""
        p = ProbeInPty("tmux-256color", option)
        self.assertTrue(p.read_until(b"probe"), p.out[-200:])
        self.assertTrue(p.read_until(shown), p.out[-200:])
        # Anything sent after it (a later shape would be a fault) is taken too.
        p.read_until(b"\x00", timeout=0.2)
        started = p.out
        p.write(b"\x11\x11")
        p.read_until(b"probe ended")
        p.read_until(b"\x1b[0 q", timeout=5)
        status = p.end()
        return started, p.out[len(started):], status

    def test_shapes_and_reset(self):
        for option, sent in (("--cursor=insert", b"\x1b[4 q"), ("--cursor=overwrite", b"\x1b[2 q")):
            with self.subTest(option=option):
                started, ended, status = self.run_probe(option, sent)
                # The last shape sent is the one asked for.
                self.assertEqual(last_shape(started), sent)
                self.assertIn(b"\x1b[0 q", ended)
                self.assertEqual(os.waitstatus_to_exitcode(status), 0)
                # The program draws on the alternate screen and ends on the normal one.
                self.assertIn(b"\x1b[?1049h", started)
                self.assertIn(b"\x1b[?1049l", ended)
        started, _, _ = self.run_probe("--cursor=hidden", b"\x1b[?25l")
        self.assertGreater(started.rfind(b"\x1b[?25l"), started.rfind(b"\x1b[?25h"))


class SynchronizedOutput(unittest.TestCase):
    """A terminal that answers the question for mode 2026 gets each update
    between its begin and end; one that does not answer never gets them."""

    def run_probe(self, answer):
        p = ProbeInPty("xterm-256color")
        self.assertTrue(p.read_until(b"\x1b[?2026$p", timeout=5), p.out[:200])
        self.assertTrue(p.read_until(b"probe", timeout=5), p.out[-200:])
        if answer:
            p.write(answer)
        time.sleep(0.2)
        before = len(p.out)
        p.write(b"k")
        p.read_until(b"107", timeout=5)
        update = p.out[before:]
        p.write(b"\x11\x11")
        p.read_until(b"probe ended", timeout=5)
        p.end()
        return update

    def test_begin_and_end_around_an_update_only_after_the_answer(self):
        update = self.run_probe(b"\x1b[?2026;2$y")
        self.assertTrue(update.startswith(b"\x1b[?2026h"), update)
        self.assertTrue(update.endswith(b"\x1b[?2026l"), update)
        for answer in (None, b"\x1b[?2026;0$y"):
            with self.subTest(answer=answer):
                update = self.run_probe(answer)
                self.assertIn(b"107", update)
                self.assertNotIn(b"\x1b[?2026h", update)


class KeysThatMakeNoKey(unittest.TestCase):
    """Bytes waiting when a key's change is drawn hold the drawing back (a
    burst is drawn once); when they end as no key (an answer of the terminal
    that nobody asked for), the screen must still come before the wait."""

    def test_a_change_held_back_for_an_answer_is_drawn_before_the_wait(self):
        p = ProbeInPty("xterm-256color")
        try:
            self.assertTrue(p.read_until(b"RIX terminal probe"), p.out[-200:])
            p.read_until(b"\x00", timeout=0.3)
            # A key and the start of a colour answer in one read, its end at once after.
            p.write(b"a\x1b]11;rgb:0000/")
            time.sleep(0.005)
            p.write(b"0000/0000\x1b\\")
            # No key comes after them: the probe must draw the key without one.
            self.assertTrue(p.read_until(b"keys: 1 last: 97", timeout=2), p.out[-300:])
        finally:
            p.write(b"\x11\x11")
            p.read_until(b"probe ended", timeout=5)
            p.end()


RIX24 = None

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_terminal.py PATH/rix24 [unittest options]")
    RIX24 = os.path.abspath(sys.argv.pop(1))
    PROBE = os.path.join(os.path.dirname(RIX24), "terminal_probe")
    if not rixtmux.tmux_available():
        print("tmux is not installed: skipped")
        sys.exit(0)
    if not os.path.exists(PROBE):
        sys.exit("terminal_probe not found next to %s" % RIX24)
    unittest.main()
