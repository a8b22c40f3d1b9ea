"""F10 in a real terminal: a command through the interpreter writes its file
and the pause shows below its output; the interactive shell takes the
terminal and gives it back with the editor's screen intact; a macro edited at
the prompt runs and is proposed next time; the swap file exists while the
child runs and is gone when the editor ends, also when a hang-up ends it.

    python3 test_shell.py path/to/rix24
"""

import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rixtmux  # noqa: E402

RIX = None
KEY_BAR = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck"
PAUSE = "Press any key to continue..."
TEXT = b"first line\r\nsecond line\r\n"


@unittest.skipUnless(rixtmux.tmux_available(), "tmux is not installed")
class ShellInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = rixtmux.temp_directory(self, "rix-e2e-shell-", {"a.txt": TEXT})

    def start(self, own_group=False):
        # With own_group the editor runs as a job of its own in the terminal,
        # as from an interactive shell: Ctrl-C then signals it and its child only.
        argv = ["bash", "-m", "-c", '"$0" a.txt; exit $?', RIX] if own_group else [RIX, "a.txt"]
        s = rixtmux.start(self, argv, cwd=self.dir, env={"COMSPEC": "/bin/sh", "PS1": "$ "})
        s.wait_for(KEY_BAR, row=25)
        return s

    def path(self, name):
        return os.path.join(self.dir, name)

    def swap_files(self):
        return [n for n in os.listdir(self.dir) if re.fullmatch(r"swap\d*\.\$\$\$", n, re.I)]

    def wait_for_child(self, s, name):
        """Waits until the command `name` runs as the editor's child and the
        editor waits for it (Ctrl-C ignored meanwhile); returns the editor's pid."""
        editor = s.wait_for_process("rix24")
        s.wait_for_process(name, below=editor)
        s.wait_until(lambda: s.ignores_signal(editor, signal.SIGINT), "the editor waiting for its child")
        return editor

    def command(self, s, text):
        s.keys("F10")
        s.wait_for("Cmd:(F10) ", row=24)
        s.type(text)
        s.keys("Enter")

    def assertEditorScreen(self, s):
        rows = s.wait_for(KEY_BAR, row=25)
        self.assertEqual(rows[0].rstrip(), "first line")
        self.assertEqual(rows[1].rstrip(), "second line")
        self.assertTrue(rows[23].startswith("A.TXT"), rows[23])
        for r in rows[2:23]:
            self.assertEqual(r.strip(), "")

    def test_command_through_the_interpreter_writes_its_file_and_pauses(self):
        s = self.start()
        self.command(s, "%echo hello > out.txt; echo shown")
        rows = s.wait_for(PAUSE)
        self.assertEqual(rows[0].rstrip(), "Type exit to return to RIX!")
        self.assertEqual(rows[1].rstrip(), "Releasing memory...")
        self.assertEqual(rows[2].rstrip(), "shown")
        self.assertEqual(rows[4].rstrip(), "Memory restored...")
        self.assertEqual(rows[5].rstrip(), PAUSE)
        self.assertEqual(rixtmux.read(self.path("out.txt")), b"hello\n")
        # The editor's texts before and after the child are in the text colour,
        # as the text of the edit window is.
        styles = [s.row_cells(y)[0][1] for y in (1, 2, 5, 6)]
        s.type("x")
        self.assertEditorScreen(s)
        text_style = s.row_cells(1)[0][1]
        for style in styles:
            self.assertEqual(style, text_style)
        self.assertNotEqual(text_style, s.row_cells(24)[0][1])
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(rixtmux.read(self.path("a.txt")), TEXT)

    def test_a_second_command_starts_on_a_line_of_its_own(self):
        # The children run on the normal screen one after another: the second
        # banner goes below the first pause, never after it on its row.
        s = self.start()
        self.command(s, "%echo one")
        s.wait_for(PAUSE)
        s.type("x")
        self.assertEditorScreen(s)
        self.command(s, "%echo two")
        s.wait_until(lambda: s.screen().count(PAUSE) == 2, "the second pause")
        rows = [r.rstrip() for r in s.screen()]
        first = rows.index(PAUSE)
        self.assertEqual(rows[first + 1], "Type exit to return to RIX!", rows)
        self.assertEqual(rows[first + 2], "Releasing memory...", rows)
        self.assertEqual(rows[first + 3], "two", rows)
        s.type("x")
        self.assertEditorScreen(s)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_the_shell_takes_the_terminal_and_gives_it_back(self):
        s = self.start()
        s.keys("F10")
        s.wait_for("Cmd:(F10) ", row=24)
        s.keys("Enter")
        s.wait_for("Type exit to return to RIX!", row=1)
        s.wait_for("$ ")
        # The shell reads the terminal in its own modes; one that changes them
        # leaves the editor's screen no worse.
        s.type("stty -echo; echo inside")
        s.keys("Enter")
        s.wait_for("inside")
        s.type("exit")
        s.keys("Enter")
        s.wait_for(PAUSE)
        s.keys("Enter")
        self.assertEditorScreen(s)
        # Keys still go to the editor in its raw modes.
        s.type("Z")
        s.wait_for("Zfirst line", row=1)
        self.assertEqual(s.cursor()[:2], (2, 1))

    def test_an_edited_macro_runs_and_is_proposed_next(self):
        s = self.start()
        s.keys("F10")
        s.wait_for("Cmd:(F10) ", row=24)
        s.keys("F10")
        s.wait_for("Enter macro function key: ", row=24)
        s.keys("F3")
        s.wait_for("Mac: F3", row=24)
        s.type("%echo mac > m.txt")
        s.keys("Enter")
        s.wait_for(PAUSE)
        self.assertEqual(rixtmux.read(self.path("m.txt")), b"mac\n")
        s.keys("Enter")
        self.assertEditorScreen(s)
        s.keys("F10")
        s.wait_for("Cmd:(F10) %echo mac > m.txt", row=24)
        s.escape()
        self.assertEditorScreen(s)

    def test_the_swap_file_lives_while_the_child_runs(self):
        s = self.start()
        self.command(s, "%ls -a > list.txt")
        s.wait_for(PAUSE)
        listed = rixtmux.read(self.path("list.txt")).decode().split()
        self.assertIn("swap.$$$", listed)
        self.assertEqual(os.stat(self.path("swap.$$$")).st_mode & 0o777, 0o600)
        s.keys("Enter")
        self.assertEditorScreen(s)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.swap_files(), [])

    def test_a_signal_while_the_shell_or_a_command_runs_saves_the_work_and_ends(self):
        # As a user runs it: from an interactive shell, which makes the editor
        # a job of its own; the shell of F10 (bash, from SHELL) takes the
        # terminal for its own jobs, and bash ignores SIGTERM.
        cases = [(signal.SIGHUP, ""), (signal.SIGTERM, ""), (signal.SIGHUP, "%sleep 20"),
                 (signal.SIGTERM, "%sleep 20")]
        for sig, command in cases:
            with self.subTest(signal=sig.name, command=command):
                for n in os.listdir(self.dir):
                    os.remove(self.path(n))
                rixtmux.write(self.path("a.txt"), TEXT)
                env = {"PS1": "$ ", "SHELL": "/bin/bash", "HOME": self.dir}
                s = rixtmux.start(self, ["bash", "--norc", "--noprofile", "-i"], cwd=self.dir, env=env)
                s.wait_for("$ ", row=1)
                s.type(RIX + " a.txt; echo status $?")
                s.keys("Enter")
                s.wait_for(KEY_BAR, row=25)
                s.type("EDITED ")
                s.wait_until(lambda: s.row(1).startswith("EDITED "), "the edit shown")
                self.command(s, command)
                name = "sleep" if command else "bash"
                editor = self.wait_for_child(s, name)
                kid = s.wait_for_process(name, below=editor)
                if not command:
                    # The shell has the terminal: its prompt (the system's bashrc may set it).
                    s.wait_until(lambda: s.row(4).rstrip().endswith(("$", "#")), "the shell's prompt")
                os.kill(editor, sig)
                rows = s.wait_for("status %d" % (128 + sig), timeout=10)
                screen = "\n".join(rows)
                self.assertNotIn("Stopped", screen)
                self.assertIn("Changes to A.TXT saved in ", screen)
                saved = [n for n in os.listdir(self.dir) if n.lower().endswith(".sav")]
                self.assertEqual(len(saved), 1, os.listdir(self.dir))
                self.assertTrue(rixtmux.read(self.path(saved[0])).startswith(b"EDITED first line"))
                self.assertEqual(rixtmux.read(self.path("a.txt")), TEXT)
                self.assertEqual(self.swap_files(), [])
                self.assertEqual([n for n in os.listdir(self.dir) if re.fullmatch(r"T\d{6}\.TMP", n, re.I)], [])
                s.wait_until(lambda: not os.path.exists("/proc/%d" % kid), "the child gone too")
                s.kill()

    def test_a_signal_at_the_pause_after_a_command_says_where_the_work_went(self):
        # The terminal is still lent while "Press any key to continue..."
        # waits: the closing text must be seen all the same.
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                for n in os.listdir(self.dir):
                    os.remove(self.path(n))
                rixtmux.write(self.path("a.txt"), TEXT)
                s = self.start()
                s.type("EDITED ")
                s.wait_until(lambda: s.row(1).startswith("EDITED "), "the edit shown")
                self.command(s, "%true")
                s.wait_for(PAUSE)
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                s.wait_for("Changes to A.TXT saved in ")
                self.assertTrue(rixtmux.read(self.path("a.sav")).startswith(b"EDITED first line"))
                self.assertEqual(rixtmux.read(self.path("a.txt")), TEXT)
                s.kill()

    def test_a_hang_up_while_the_child_runs_cleans_up(self):
        s = self.start()
        self.command(s, "%sleep 30")
        s.wait_for("Releasing memory...", row=2)
        s.wait_until(lambda: self.swap_files(), "the swap file")
        self.wait_for_child(s, "sleep")
        s.signal(signal.SIGHUP)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGHUP)
        self.assertEqual(self.swap_files(), [])
        left = [n for n in os.listdir(self.dir) if re.fullmatch(r"T\d{6}\.TMP", n, re.I)]
        self.assertEqual(left, [], "overflow files left behind")
        modes = s.terminal_modes().split()
        for flag in ("icanon", "echo", "isig"):
            self.assertIn(flag, modes)

    def test_ctrl_c_reaches_the_child_only(self):
        s = self.start(own_group=True)
        self.command(s, "%sleep 20")
        s.wait_for("Releasing memory...", row=2)
        self.wait_for_child(s, "sleep")
        started = time.monotonic()
        s.keys("C-c")
        s.wait_for(PAUSE, timeout=5)
        self.assertLess(time.monotonic() - started, 5)
        self.assertIsNone(s.exit_code())
        s.keys("Enter")
        self.assertEditorScreen(s)
        s.escape()
        self.assertEqual(s.wait_exit(), 0)

    def test_a_stop_and_go_on_while_the_child_runs_leaves_the_terminal_to_the_child(self):
        s = self.start()
        # The child reads the terminal's modes well after the editor went on.
        # (Started from the pane's shell without job control, the editor's
        # process group is orphaned: a stop by default is dropped, so only a
        # handler of the signal, such as curses' own, could act on it.)
        self.command(s, "%sleep 2; stty -a > m.txt; echo after")
        s.wait_for("Releasing memory...", row=2)
        editor = self.wait_for_child(s, "sleep")
        os.kill(editor, signal.SIGTSTP)
        os.kill(editor, signal.SIGCONT)
        rows = s.wait_for(PAUSE)
        self.assertEqual(rows[0].rstrip(), "Type exit to return to RIX!")
        self.assertEqual(rows[2].rstrip(), "after")
        # The terminal stayed in the normal modes the child runs in.
        modes = rixtmux.read(self.path("m.txt")).decode().split()
        self.assertIn("icanon", modes)
        self.assertIn("echo", modes)
        s.keys("Enter")
        self.assertEditorScreen(s)

    def test_a_swap_file_cut_short_ends_the_editor_with_254_and_the_terminal_back(self):
        s = self.start()
        self.command(s, "%truncate -s 0 'swap.$$$'")
        self.assertEqual(s.wait_exit(), 254)
        modes = s.terminal_modes().split()
        for flag in ("icanon", "echo", "isig", "icrnl"):
            self.assertIn(flag, modes)


if __name__ == "__main__":
    RIX = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.abspath("build/rix24")
    unittest.main()
