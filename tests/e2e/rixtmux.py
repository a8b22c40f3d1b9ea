"""Drives a program in a real terminal: a private tmux server, one 80 x 25 pane.

Every end-to-end test uses this. A Session starts the program through a
wrapper shell that records its exit code and then keeps the pane open, so
that what the terminal shows after the program has ended can still be read.

    with Session([rix24, "TEXT.TXT"], cwd=tmp) as s:
        s.wait_for("TEXT.TXT")
        s.keys("F1")
        s.escape()
        code = s.wait_exit()
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

# Longer than the programs' Esc delay, so that a lone Escape is not merged
# with the next key into an Alt key.
ESC_PAUSE = 0.12
# How long a screen must stay the same to count as drawn (see wait_for).
SETTLE = 0.03


class TmuxError(AssertionError):
    pass


def tmux_available():
    return shutil.which("tmux") is not None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def temp_directory(test, prefix, files=None):
    """A fresh temporary directory, removed when the test ends, holding files
    (a dict of name to bytes)."""
    directory = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, directory, True)
    for name, data in (files or {}).items():
        write(os.path.join(directory, name), data)
    return directory


def check_options(test, program, cases, cwd, untouched):
    """Runs program with each case's arguments, away from any terminal: a case
    is (arguments, exit code, "stdout" or "stderr", a text that stream holds).
    untouched() must still be true after each: an option changes no file."""
    for argv, code, stream, text in cases:
        with test.subTest(argv=argv):
            p = subprocess.run([program] + argv, cwd=cwd, capture_output=True, text=True,
                               stdin=subprocess.DEVNULL, timeout=10)
            test.assertEqual(p.returncode, code, p)
            test.assertIn(text, getattr(p, stream))
            test.assertTrue(untouched(), "an option must not change a file")


def start(test, argv, **options):
    """A Session (see Session for the options) ended when the test ends."""
    s = Session(argv, **options)
    test.addCleanup(s.kill)
    return s


class Session:
    def __init__(self, argv, cwd=None, term="tmux-256color", env=None, width=80, height=25):
        self.dir = tempfile.mkdtemp(prefix="rixtmux-")
        self.socket = os.path.join(self.dir, "sock")
        self.rc_file = os.path.join(self.dir, "rc")
        self.term = term
        self.cwd = cwd or self.dir
        conf = os.path.join(self.dir, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\n")
            f.write("set -g default-terminal %s\n" % term)
            f.write("set -g escape-time 0\n")
            f.write("set -g history-limit 100\n")
            f.write("set -g remain-on-exit off\n")
        self.conf = conf
        # Crash journals go to the session's own directory unless a test names one.
        variables = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": term,
                     "XDG_STATE_HOME": os.path.join(self.dir, "state")}
        variables.update(env or {})
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in variables.items())
        # The wrapper records $? and then stays, so the pane keeps the screen.
        command = "export %s; %s; echo $? > %s; exec sleep 100000" % (
            exports, " ".join(shlex.quote(a) for a in argv), shlex.quote(self.rc_file))
        self._tmux("-f", conf, "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-c", self.cwd, "sh", "-c", command)
        self._tmux("set-option", "-g", "window-size", "manual")
        self.shell_pid = int(self._tmux("display-message", "-p", "#{pane_pid}").strip())
        self.closed = False

    # --- plumbing -----------------------------------------------------------
    def _tmux(self, *args, check=True):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        p = subprocess.run(["tmux", "-u", "-S", self.socket] + list(args), capture_output=True,
                           env=env, timeout=20)
        if check and p.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(args), p.stderr.decode(errors="replace")))
        return p.stdout.decode("utf-8", errors="replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    def kill(self):
        """Ends the tmux server (and with it the program) and removes the files."""
        if not self.closed:
            self._tmux("kill-server", check=False)
            self.closed = True
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- keys ---------------------------------------------------------------
    def keys(self, *names):
        """Named keys as tmux knows them: "F1", "C-F5", "M-a", "BTab", "Enter",
        "PPage", "IC", "C-c", ... (see tmux send-keys). Never "Escape": use
        escape()."""
        for n in names:
            if n == "Escape":
                raise TmuxError("use escape() for the Esc key")
        self._tmux("send-keys", "-t", "0", *names)

    def type(self, text):
        """Literal text, sent as its UTF-8 bytes."""
        self._tmux("send-keys", "-t", "0", "-l", text)

    def raw(self, data):
        """Raw bytes, e.g. b"\\x1b[1;5P"."""
        self._tmux("send-keys", "-t", "0", "-H", *("%02x" % b for b in data))

    def escape(self):
        """A lone Esc: sent on its own; once the program (or a child of it)
        has read it, a pause longer than the Esc delay. A busy program would
        otherwise find the Esc and the next key together, which is an Alt key."""
        before = self._bytes_read()
        self._tmux("send-keys", "-t", "0", "Escape")
        if before is not None:
            deadline = time.monotonic() + 3.0
            while time.monotonic() < deadline:
                now = self._bytes_read()
                if now is None or now > before:
                    break
                time.sleep(0.005)
        time.sleep(ESC_PAUSE)

    def _bytes_read(self):
        """The bytes read so far by the program and its children (rchar of
        /proc/PID/io), or None when no program runs any more."""
        total, found, pending = 0, False, [self.shell_pid]
        while pending:
            pid = pending.pop()
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    kids = [int(k) for k in f.read().split()]
            except OSError:
                continue
            for kid in kids:
                try:
                    with open("/proc/%d/io" % kid) as f:
                        total += int(next(l for l in f if l.startswith("rchar:")).split()[1])
                    found = True
                except (OSError, StopIteration, ValueError):
                    pass
                pending.append(kid)
        return total if found else None

    # --- the screen ---------------------------------------------------------
    def screen(self):
        """The pane's rows as text (trailing blanks kept as tmux gives them)."""
        return self._tmux("capture-pane", "-p", "-t", "0", "-N").split("\n")[: self.size()[1]]

    def row(self, y):
        """Row y (1-based) as 80 characters."""
        text = self._tmux("capture-pane", "-p", "-N", "-t", "0", "-S", str(y - 1), "-E", str(y - 1))
        text = text.rstrip("\n")
        return text.ljust(self.size()[0])

    def row_cells(self, y):
        """Row y (1-based) as a list of (character, style) where style is a dict of
        fg (0..15 in ANSI numbering, None = default), bg, bold, blink."""
        text = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "0", "-S", str(y - 1), "-E", str(y - 1))
        return parse_sgr_row(text.rstrip("\n"))

    def dump(self):
        return "\n".join("%2d|%s|" % (i + 1, r) for i, r in enumerate(self.screen()))

    def cursor(self):
        """(column, row) 1-based, and whether the cursor is shown."""
        x, y, flag = self._tmux("display-message", "-p", "-t", "0",
                                "#{cursor_x},#{cursor_y},#{cursor_flag}").strip().split(",")
        return int(x) + 1, int(y) + 1, flag == "1"

    def size(self):
        w, h = self._tmux("display-message", "-p", "-t", "0", "#{pane_width},#{pane_height}").strip().split(",")
        return int(w), int(h)

    def _wait(self, probe, failure, timeout):
        """Calls probe() until it gives a true value, which it returns; after
        timeout seconds fails with failure and the screen dumped."""
        deadline = time.monotonic() + timeout
        while True:
            result = probe()
            if result:
                return result
            if time.monotonic() > deadline:
                raise TmuxError("%s within %.1f s; the screen:\n%s" % (failure, timeout, self.dump()))
            time.sleep(0.02)

    def wait_for(self, text, timeout=5.0, row=None):
        """Waits until text appears (on a row when given) and returns the rows,
        once the screen stands still: a capture taken while tmux is still
        taking in one update could show some of its rows and not others.
        Fails with the screen dumped."""
        def probe():
            rows = self.screen()
            found = text in rows[row - 1] if row else any(text in r for r in rows)
            if not found:
                return None
            time.sleep(SETTLE)
            return rows if self.screen() == rows else None
        return self._wait(probe, "%r did not appear%s" % (text, " on row %d" % row if row else ""), timeout)

    def wait_until(self, predicate, what, timeout=5.0):
        """Waits until predicate() is true; fails with the screen dumped."""
        self._wait(predicate, "%s did not happen" % what, timeout)

    # --- the program --------------------------------------------------------
    def program_pid(self, timeout=5.0):
        """The pid of the program (the wrapper shell's child)."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open("/proc/%d/task/%d/children" % (self.shell_pid, self.shell_pid)) as f:
                    kids = f.read().split()
                if kids and not os.path.exists(self.rc_file):
                    return int(kids[0])
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise TmuxError("the program's process was not found")
            time.sleep(0.02)

    def signal(self, sig):
        os.kill(self.program_pid(), sig)

    def processes_below(self, pid=None):
        """The processes that descend from pid (the pane's shell when None), as {pid: command name}."""
        parents, names = {}, {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    head, tail = f.read().rsplit(")", 1)
            except OSError:
                continue  # ended meanwhile
            names[int(entry)] = head.split("(", 1)[1]
            parents[int(entry)] = int(tail.split()[1])
        top = self.shell_pid if pid is None else pid
        below = {}
        for p in names:
            q = parents.get(p)
            while q and q != top:
                q = parents.get(q)
            if q == top:
                below[p] = names[p]
        return below

    def wait_for_process(self, name, below=None, timeout=5.0):
        """Waits until a process of that command name runs below pid (the pane's shell when None); returns its pid."""
        def probe():
            found = [p for p, n in self.processes_below(below).items() if n == name]
            return found[0] if found else None
        return self._wait(probe, "no process %r started" % name, timeout)

    @staticmethod
    def ignores_signal(pid, sig):
        """True when the process ignores the signal now."""
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigIgn:"):
                    return bool(int(line.split()[1], 16) >> (sig - 1) & 1)
        return False

    def cpu_ticks(self, pid):
        """User + system time of a process in clock ticks."""
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def exit_code(self):
        """The exit code when the program has ended, else None."""
        try:
            with open(self.rc_file) as f:
                text = f.read().strip()
            return int(text) if text else None
        except OSError:
            return None

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end; returns its exit code (128 + n for signal n)."""
        deadline = time.monotonic() + timeout
        while True:
            code = self.exit_code()
            if code is not None:
                return code
            if time.monotonic() > deadline:
                raise TmuxError("the program did not end within %.1f s; the screen:\n%s" % (timeout, self.dump()))
            time.sleep(0.02)

    def terminal_modes(self):
        """The pane's terminal settings (stty -a) as the shell sees them now."""
        tty = self._tmux("display-message", "-p", "-t", "0", "#{pane_tty}").strip()
        with open(tty) as f:
            p = subprocess.run(["stty", "-a"], stdin=f, capture_output=True, timeout=5)
        return p.stdout.decode()

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_sgr_row(text):
    """Splits a capture-pane -e row into cells of (character, style)."""
    style = {"fg": None, "bg": None, "bold": False, "blink": False}
    cells = []
    pos = 0
    while pos < len(text):
        m = _SGR.match(text, pos)
        if m:
            codes = [int(c) if c else 0 for c in re.split("[;:]", m.group(1))] if m.group(1) else [0]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    style = {"fg": None, "bg": None, "bold": False, "blink": False}
                elif c == 1:
                    style["bold"] = True
                elif c == 22:
                    style["bold"] = False
                elif c == 5:
                    style["blink"] = True
                elif c == 25:
                    style["blink"] = False
                elif 30 <= c <= 37:
                    style["fg"] = c - 30
                elif 90 <= c <= 97:
                    style["fg"] = c - 90 + 8
                elif c == 39:
                    style["fg"] = None
                elif 40 <= c <= 47:
                    style["bg"] = c - 40
                elif 100 <= c <= 107:
                    style["bg"] = c - 100 + 8
                elif c == 49:
                    style["bg"] = None
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    style["fg" if c == 38 else "bg"] = codes[i + 2]
                    i += 2
                i += 1
            pos = m.end()
            continue
        if text[pos] == "\x1b":  # some other sequence: skip it
            m2 = re.match(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b.", text[pos:])
            pos += m2.end() if m2 else 1
            continue
        cells.append((text[pos], dict(style)))
        pos += 1
    return cells
