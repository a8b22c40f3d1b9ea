"""Bytes the editor sends to the terminal per keystroke.

Runs rix24 under a pseudo-terminal of 80 x 25 on a file that fills the
window, sends one key at a time and counts the bytes written back until the
output has been quiet for a while. Reports the median, the smallest and the
largest count for a typed character, a Down key inside the window and a Down
key that scrolls the window (the clock on the message row adds its bytes to
the key that happens to share its second; the median is not moved by that).

    python3 bench/terminal_bytes.py path/to/rix24 [keys per kind, default 60]
"""

import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

QUIET = 0.08      # seconds without output that end one key's answer
START_WAIT = 3.0  # seconds for the first screen

DOWN = b"\x1b[B"


def timed_until_quiet(fd, quiet=QUIET, limit=2.0):
    """All bytes the program writes until it has been quiet for `quiet`
    seconds (reading for `limit` seconds at the most), and the seconds from
    the call to the last byte."""
    data = b""
    t0 = time.monotonic()
    last = t0
    while time.monotonic() - t0 < limit:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        last = time.monotonic()
    return data, last - t0


def read_until_quiet(fd, quiet=QUIET, limit=2.0):
    """All bytes the program writes until it has been quiet for `quiet` seconds."""
    return timed_until_quiet(fd, quiet, limit)[0]


# The terminal the program is told it runs on; BENCH_TERM names another
# entry (tmux-256color, say) to see what its capabilities cost.
TERM = os.environ.get("BENCH_TERM", "xterm-256color")


def start(rix24, directory, name, seen=None):
    """Starts rix24 on name; seen, when given, is handed the bytes of the first screen."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = dict(os.environ, TERM=TERM, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execve(rix24, [rix24, name], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    first = read_until_quiet(fd, quiet=0.5, limit=START_WAIT)
    if seen:
        seen(first)
    return pid, fd, len(first)


def per_key(fd, key, count, undo=None, seen=None):
    """Bytes answered to each of count presses of key; undo, when given, is
    sent (and not counted) after each press, so that the text stays as it was;
    seen, when given, is handed every byte read."""
    sizes = []
    for _ in range(count):
        os.write(fd, key)
        out = read_until_quiet(fd)
        sizes.append(len(out))
        if seen:
            seen(out)
        if undo:
            os.write(fd, undo)
            out = read_until_quiet(fd)
            if seen:
                seen(out)
    return sizes


def write_full_text(directory, count, name="FULL.TXT"):
    """A text of count lines of some 70 characters in directory, CR LF ended."""
    lines = ["Line %d of a window full of text, seventy characters or so long." % i
             for i in range(1, count + 1)]
    with open(os.path.join(directory, name), "wb") as f:
        f.write(b"".join(l.encode() + b"\r\n" for l in lines))


def report(what, sizes):
    print("%-40s median %6.1f  min %5d  max %5d  (%d keys)" % (
        what, statistics.median(sizes), min(sizes), max(sizes), len(sizes)))


def stop(pid, fd):
    # Esc, then "n" if the save question comes; the program ends by itself.
    for key in (b"\x1b", b"n"):
        os.write(fd, key)
        time.sleep(0.3)
        read_until_quiet(fd, quiet=0.2)
    end = time.monotonic() + 5
    while time.monotonic() < end:
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                break
        except ChildProcessError:
            break
        time.sleep(0.1)
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(fd)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rix24 = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    directory = tempfile.mkdtemp(prefix="rix-bytes-")
    try:
        write_full_text(directory, 399)

        pid, fd, first = start(rix24, directory, "FULL.TXT")
        print("first screen: %d bytes" % first)
        # Typing on the top line, each character taken back by Backspace so
        # that the line never fills up: one row repainted per key.
        report("typed character (insert mode)", per_key(fd, b"x", count, undo=b"\x7f"))
        stop(pid, fd)

        pid, fd, _ = start(rix24, directory, "FULL.TXT")
        # 21 Down keys move the cursor inside the window to its last row but
        # one; every Down after that scrolls the window by one row.
        inside = per_key(fd, DOWN, 21)
        report("Down inside the window", inside)
        report("Down that scrolls the window", per_key(fd, DOWN, count))
        stop(pid, fd)
    finally:
        shutil.rmtree(directory, True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
