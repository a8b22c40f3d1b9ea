"""A small model of an xterm-like screen, enough to follow what rix24 sends to
an xterm-256color terminal: which rows a key's bytes changed and what they
show. Characters only (colours are not kept); a sequence it does not know
is skipped.
"""

import re

CSI = re.compile(rb"\x1b\[([?<=>]?)([0-9;]*)([ -/]*)([@-~])")


class Screen:
    def __init__(self, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        self.cells = [[" "] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.top, self.bottom = 0, rows - 1
        self.last = " "
        self.pending = b""

    def text(self, row):
        """The characters of row up to its last non-blank one."""
        return "".join(self.cells[row]).rstrip(" ")

    def snapshot(self):
        return [self.text(r) for r in range(self.rows)]

    def _scroll(self, top, bottom, n):
        # n > 0: rows move up (the bottom rows open); n < 0: down.
        region = self.cells[top:bottom + 1]
        blank = [[" "] * self.cols for _ in range(abs(n))]
        region = region[n:] + blank if n > 0 else blank + region[:n]
        self.cells[top:bottom + 1] = region[:bottom + 1 - top]

    def _put(self, ch):
        if self.col >= self.cols:
            self.col = 0
            self._linefeed()
        self.cells[self.row][self.col] = ch
        self.last = ch
        self.col += 1

    def _linefeed(self):
        if self.row == self.bottom:
            self._scroll(self.top, self.bottom, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _csi(self, mark, params, final):
        p = [int(x) if x else 0 for x in params.split(";")] if params else []
        a = p[0] if p else 0
        one = max(a, 1)
        line = self.cells[self.row]
        if mark:
            return
        if final == "H" or final == "f":
            self.row = min(max((p[0] if p else 1), 1), self.rows) - 1
            self.col = min(max((p[1] if len(p) > 1 else 1), 1), self.cols) - 1
        elif final == "G":
            self.col = min(one, self.cols) - 1
        elif final == "d":
            self.row = min(one, self.rows) - 1
        elif final == "C":
            self.col = min(self.col + one, self.cols - 1)
        elif final == "D":
            self.col = max(min(self.col, self.cols - 1) - one, 0)
        elif final == "A":
            self.row = max(self.row - one, self.top if self.row >= self.top else 0)
        elif final == "B":
            self.row = min(self.row + one, self.bottom if self.row <= self.bottom else self.rows - 1)
        elif final == "K":
            c = min(self.col, self.cols - 1)
            if a == 0:
                line[c:] = [" "] * (self.cols - c)
            elif a == 1:
                line[:c + 1] = [" "] * (c + 1)
            else:
                line[:] = [" "] * self.cols
        elif final == "J":
            if a == 2 or a == 3:
                self.cells = [[" "] * self.cols for _ in range(self.rows)]
            elif a == 0:
                line[self.col:] = [" "] * (self.cols - self.col)
                for r in range(self.row + 1, self.rows):
                    self.cells[r] = [" "] * self.cols
        elif final == "X":
            c = min(self.col, self.cols - 1)
            n = min(one, self.cols - c)
            line[c:c + n] = [" "] * n
        elif final == "P":
            c = min(self.col, self.cols - 1)
            n = min(one, self.cols - c)
            del line[c:c + n]
            line.extend([" "] * n)
        elif final == "@":
            c = min(self.col, self.cols - 1)
            n = min(one, self.cols - c)
            line[c:c] = [" "] * n
            del line[self.cols:]
        elif final == "b":
            for _ in range(one):
                self._put(self.last)
        elif final == "r":
            self.top = (p[0] if p and p[0] else 1) - 1
            self.bottom = (p[1] if len(p) > 1 and p[1] else self.rows) - 1
            self.row = self.col = 0
        elif final == "S":
            self._scroll(self.top, self.bottom, one)
        elif final == "T":
            self._scroll(self.top, self.bottom, -one)
        elif final == "L" and self.top <= self.row <= self.bottom:
            self._scroll(self.row, self.bottom, -one)
            self.col = 0
        elif final == "M" and self.top <= self.row <= self.bottom:
            self._scroll(self.row, self.bottom, one)
            self.col = 0

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                if i + 1 >= len(data):
                    self.pending = data[i:]
                    return
                m = CSI.match(data, i)
                if data[i + 1:i + 2] == b"[":
                    if not m:
                        self.pending = data[i:]
                        return
                    self._csi(m.group(1).decode(), m.group(2).decode(), m.group(4).decode())
                    i = m.end()
                    continue
                nxt = data[i + 1:i + 2]
                if nxt == b"M":
                    if self.row == self.top:
                        self._scroll(self.top, self.bottom, -1)
                    elif self.row > 0:
                        self.row -= 1
                elif nxt == b"D":
                    self._linefeed()
                elif nxt == b"E":
                    self.col = 0
                    self._linefeed()
                elif nxt in (b"(", b")"):
                    i += 1
                i += 2
                continue
            if b == 0x0D:
                self.col = 0
            elif b == 0x0A:
                self._linefeed()
            elif b == 0x08:
                self.col = max(min(self.col, self.cols - 1) - 1, 0)
            elif b < 0x20 or b == 0x7F:
                pass
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    self.pending = data[i:]
                    return
                self._put(data[i:i + n].decode("utf-8", "replace"))
                i += n
                continue
            i += 1
