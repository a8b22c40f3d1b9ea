"""F10 in a pseudo-terminal: the time from the Enter at "Cmd:(F10) " with the
command %true to the moment "Press any key to continue..." has arrived at the
terminal, with swapping on and off, beside starting `sh -c true` alone in the
same run. Unlike bench/shell_bench.cpp this includes handing the terminal
over and the output the editor sends.

    python3 bench/shell_terminal_time.py path/to/rix24 [runs, default 40]
"""

import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

F10 = b"\x1b[21~"
PAUSE = b"Press any key to continue..."
# The built-in values of parameters 1..17, then parameter 18 (swapping).
PARAMS_BEFORE_SWAP = [3, 6, 1, 999, 55, 5, 63, 32, 10, 58, 2, 1, 0, 1, 1, 50, 50]


def read_until(fd, marker, limit=5.0):
    data = b""
    t0 = time.monotonic()
    while marker not in data:
        if time.monotonic() - t0 > limit:
            raise RuntimeError("%r did not arrive; got %r" % (marker, data[-200:]))
        ready, _, _ = select.select([fd], [], [], 0.5)
        if ready:
            data += os.read(fd, 65536)
    return data


def drain(fd, quiet=0.1):
    while select.select([fd], [], [], quiet)[0]:
        if not os.read(fd, 65536):
            return


def run(rix24, swapping, runs):
    directory = tempfile.mkdtemp(prefix="rix-shell-bench-")
    try:
        with open(os.path.join(directory, "text.txt"), "w") as f:
            for n in range(4000):
                f.write("Line %d the quick brown fox jumps over the lazy dog\r\n" % n)
        with open(os.path.join(directory, "RIX.PRM"), "w") as f:
            for n in range(1, 11):
                f.write("F%d\r\n" % n)
            for v in PARAMS_BEFORE_SWAP + [1 if swapping else 0]:
                f.write("%3d\r\n" % v)
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(directory)
            env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", COMSPEC="/bin/sh")
            os.execve(rix24, [rix24, "text.txt"], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        read_until(fd, b"TEXT.TXT")
        drain(fd, 0.5)
        times = []
        for i in range(runs):
            os.write(fd, F10)
            read_until(fd, b"Cmd:(F10)")
            drain(fd, 0.05)
            if i == 0:
                os.write(fd, b"%true")
                read_until(fd, b"true")
            t0 = time.monotonic()
            os.write(fd, b"\r")
            read_until(fd, PAUSE)
            times.append(time.monotonic() - t0)
            os.write(fd, b" ")
            read_until(fd, b"TEXT.TXT")
            drain(fd, 0.05)
        os.write(fd, b"\x1b")
        time.sleep(0.2)
        os.write(fd, b"\x1b")
        os.waitpid(pid, 0)
        os.close(fd)
        return times
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def main():
    rix24 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.abspath("build/release/rix24")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    alone = []
    for _ in range(runs):
        t0 = time.monotonic()
        subprocess.run(["/bin/sh", "-c", "true"], check=True)
        alone.append(time.monotonic() - t0)
    on = run(rix24, True, runs)
    off = run(rix24, False, runs)
    ms = lambda v: statistics.median(v) * 1000
    print("sh -c true alone (from Python):  median %.2f ms" % ms(alone))
    print("F10 %%true to the pause, swapping off: median %.2f ms" % ms(off))
    print("F10 %%true to the pause, swapping on:  median %.2f ms" % ms(on))


if __name__ == "__main__":
    main()
