// The screen writer (see screen_writer.h). Every choice is priced in bytes:
// a flush first moves rows that shifted (a scroll region or deleted and
// inserted lines), then brings each changed row up to date (insert or delete
// characters when its tail shifted, erase for blank runs, repeat for runs of
// one character, plain characters otherwise), visiting the rows in the order
// that costs the fewest cursor motions and attribute changes, and ends with
// the cursor where the program put it.
#include "common/screen_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/utf8.h"

// After our headers: term.h defines macros with common names.
#include <term.h>

namespace {

// ---------------------------------------------------------------- terminfo

std::string* collecting = nullptr;
int Collect(int c) {
  collecting->push_back(static_cast<char>(c));
  return c;
}

// A fixed capability with its padding removed, "" when the entry lacks it.
std::string Fixed(const char* name) {
  char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return ExpandCap(s);
}
// A capability as its terminfo format.
std::string Format(const char* name) {
  char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

}  // namespace

std::string ExpandCap(const std::string& format, int p1, int p2) {
  if (format.empty()) return "";
  const char* text = format.c_str();
  if (format.find('%') != std::string::npos) text = tiparm(text, p1, p2);
  if (!text) return "";
  std::string out;
  if (format.find("$<") == std::string::npos) return text;
  collecting = &out;
  tputs(text, 1, Collect);
  collecting = nullptr;
  // Padding the terminal asks for is time, sent as pad characters: none here.
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return out;
}

void ReadTermCaps(TermCaps& c) {
  c = TermCaps{};
  c.cr = Fixed("cr");
  c.cuf1 = Fixed("cuf1");
  c.cub1 = Fixed("cub1");
  c.cuu1 = Fixed("cuu1");
  c.cud1 = Fixed("cud1");
  c.home = Fixed("home");
  c.el = Fixed("el");
  c.ich1 = Fixed("ich1");
  c.dch1 = Fixed("dch1");
  c.il1 = Fixed("il1");
  c.dl1 = Fixed("dl1");
  c.ind = Fixed("ind");
  c.ri = Fixed("ri");
  c.sgr0 = Fixed("sgr0");
  c.bold = Fixed("bold");
  c.blink = Fixed("blink");
  c.rev = Fixed("rev");
  c.civis = Fixed("civis");
  c.cnorm = Fixed("cnorm");
  c.smcup = Fixed("smcup");
  c.rmcup = Fixed("rmcup");
  c.smkx = Fixed("smkx");
  c.rmkx = Fixed("rmkx");
  c.clear = Fixed("clear");
  c.bel = Fixed("bel");
  c.cup = Format("cup");
  c.hpa = Format("hpa");
  c.vpa = Format("vpa");
  c.cuf = Format("cuf");
  c.cub = Format("cub");
  c.cuu = Format("cuu");
  c.cud = Format("cud");
  c.ich = Format("ich");
  c.dch = Format("dch");
  c.il = Format("il");
  c.dl = Format("dl");
  c.ech = Format("ech");
  c.rep = Format("rep");
  c.csr = Format("csr");
  c.indn = Format("indn");
  c.rin = Format("rin");
  c.setaf = Format("setaf");
  c.setab = Format("setab");
  c.setf = Format("setf");
  c.setb = Format("setb");
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;
  c.bce = tigetflag("bce") > 0;
  c.colours = std::max(0, tigetnum("colors"));
}

ColourForm ColourFormOf(const TermCaps& c) {
  bool fg = !c.setaf.empty() || !c.setf.empty(), bg = !c.setab.empty() || !c.setb.empty();
  if (c.colours >= 16 && !c.setaf.empty() && !c.setab.empty()) return ColourForm::Sixteen;
  if (c.colours >= 8 && fg && bg) return ColourForm::Eight;
  return ColourForm::None;
}

Look LookOfAttr(uint8_t attr, ColourForm form) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 15, bg = (attr >> 4) & 7;
  Look blink = (attr & 0x80) ? LookBlink : 0;
  switch (form) {
    case ColourForm::Sixteen: return MakeLook(ansi[fg & 7] + 8 * (fg >> 3), ansi[bg], blink);
    case ColourForm::Eight: return MakeLook(ansi[fg & 7], ansi[bg], blink | ((fg & 8) ? LookBold : 0));
    case ColourForm::None: break;
  }
  return MakeLook(DefaultColour, DefaultColour, blink | ((fg & 8) ? LookBold : 0) | (bg ? LookReverse : 0));
}

ShownCell CanonicalCell(ShownCell c) {
  if (c.cp != U' ') return c;
  const Look blink = c.look & LookBlink;  // not seen on a blank, but read back by tests of the terminal
  if (c.look & LookReverse) return {U' ', MakeLook(LookFg(c.look), DefaultColour, LookReverse | (c.look & LookBold) | blink)};
  return {U' ', MakeLook(DefaultColour, LookBg(c.look), blink)};
}

namespace {

int Utf8Len(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

ShownCell& Shown(ScreenWriter& w, int row, int col) { return w.shown[row * ScreenCols + col]; }
ShownCell Want(const ShownCell* want, int row, int col) { return CanonicalCell(want[row * ScreenCols + col]); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---------------------------------------------------------------- attributes

// Joins the SGR sequences (ESC [ params m) among seq into one; other
// sequences (a character set choice, SI) go first, unchanged. Text that is
// not a sequence keeps everything as it was.
std::string MergeSgr(const std::string& seq) {
  std::string other, params;
  size_t sgrCount = 0;
  for (size_t i = 0; i < seq.size();) {
    if (seq[i] == '\033' && i + 1 < seq.size() && seq[i + 1] == '[') {
      size_t j = i + 2;
      while (j < seq.size() && ((seq[j] >= '0' && seq[j] <= '9') || seq[j] == ';')) ++j;
      if (j < seq.size() && seq[j] == 'm') {
        std::string p = seq.substr(i + 2, j - i - 2);
        if (p.empty()) p = "0";
        params += (params.empty() ? "" : ";") + p;
        ++sgrCount;
        i = j + 1;
        continue;
      }
      j = i + 2;
      while (j < seq.size() && !(seq[j] >= 0x40 && seq[j] <= 0x7E)) ++j;
      other += seq.substr(i, j + 1 - i);
      i = j + 1;
    } else if (seq[i] == '\033' && i + 1 < seq.size()) {
      size_t j = i + 1;
      while (j < seq.size() && seq[j] >= 0x20 && seq[j] <= 0x2F) ++j;
      other += seq.substr(i, j + 1 - i);
      i = j + 1;
    } else if (static_cast<unsigned char>(seq[i]) < 0x20) {
      other += seq[i++];
    } else {
      return seq;
    }
  }
  if (sgrCount < 2) return seq;
  return other + "\033[" + params + "m";
}

std::string ColourString(const TermCaps& c, bool fg, int colour) {
  static const int pcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI order back to the PC's
  const std::string& ansi = fg ? c.setaf : c.setab;
  if (!ansi.empty()) return ExpandCap(ansi, colour);
  return ExpandCap(fg ? c.setf : c.setb, pcOrder[colour & 7]);
}

std::string LookString(const ScreenWriter& w, Look to) {
  if (w.sgrKnown && w.sgr == to) return "";
  const TermCaps& c = *w.caps;
  const Look flags = LookBold | LookBlink | LookReverse;
  bool reset = !w.sgrKnown || (w.sgr & flags & ~to) != 0 || (LookFg(to) == DefaultColour && LookFg(w.sgr) != DefaultColour) ||
               (LookBg(to) == DefaultColour && LookBg(w.sgr) != DefaultColour);
  Look from = reset ? MakeLook(DefaultColour, DefaultColour, 0) : w.sgr;
  std::string s = reset ? c.sgr0 : "";
  if (LookFg(to) != LookFg(from)) s += ColourString(c, true, LookFg(to));
  if (LookBg(to) != LookBg(from)) s += ColourString(c, false, LookBg(to));
  Look add = to & flags & ~from;
  if (add & LookBold) s += c.bold;
  if (add & LookBlink) s += c.blink;
  if (add & LookReverse) s += c.rev;
  return MergeSgr(s);
}

// The cell an erase leaves in the attributes look.
ShownCell ErasedCell(const ScreenWriter& w, Look look) {
  if (!w.caps->bce || (look & LookReverse)) return {U' ', MakeLook(DefaultColour, DefaultColour, 0)};
  return {U' ', MakeLook(DefaultColour, LookBg(look), 0)};
}

// ---------------------------------------------------------------- motion

// A relative move down or up that would cross the scroll region's edge
// stops there (or scrolls, for a line feed): not used across it.
bool SafeDown(const ScreenWriter& w, int from, int to) {
  return w.regionFull || (w.regionTop >= 0 && !(from <= w.regionBottom && to > w.regionBottom));
}
bool SafeUp(const ScreenWriter& w, int from, int to) {
  return w.regionFull || (w.regionTop >= 0 && !(from >= w.regionTop && to < w.regionTop));
}

// Rewriting the cells between from and to (exclusive) of row moves the
// cursor right where they already show what the attributes in force give.
bool Overwrite(const ScreenWriter& w, int row, int from, int to, std::string& out) {
  if (!w.sgrKnown || to - from > 8) return false;
  for (int x = from; x < to; ++x) {
    const ShownCell& s = w.shown[row * ScreenCols + x];
    if (s == UnknownCell || CanonicalCell({s.cp, w.sgr}) != s) return false;
    AppendUtf8(out, s.cp);
  }
  return true;
}

void Cheaper(std::string& best, bool& have, const std::string& candidate) {
  if (!have || candidate.size() < best.size()) {
    best = candidate;
    have = true;
  }
}

// The horizontal moves on row from column from to column to.
void HorizontalMoves(const ScreenWriter& w, int row, int from, int to, std::vector<std::string>& out) {
  const TermCaps& c = *w.caps;
  out.clear();
  if (from == to) {
    out.push_back("");
    return;
  }
  std::string s;
  if (!c.hpa.empty()) out.push_back(ExpandCap(c.hpa, to));
  if (!c.cr.empty()) {
    if (to == 0) {
      out.push_back(c.cr);
    } else {
      if (!c.cuf.empty()) out.push_back(c.cr + ExpandCap(c.cuf, to));
      if (!c.cuf1.empty() && to <= 4) out.push_back(c.cr + Repeat(c.cuf1, to));
      s = c.cr;
      if (Overwrite(w, row, 0, to, s)) out.push_back(s);
    }
  }
  if (to > from) {
    int n = to - from;
    if (!c.cuf.empty()) out.push_back(ExpandCap(c.cuf, n));
    if (!c.cuf1.empty() && n <= 4) out.push_back(Repeat(c.cuf1, n));
    s.clear();
    if (Overwrite(w, row, from, to, s)) out.push_back(s);
  } else {
    int n = from - to;
    if (!c.cub.empty()) out.push_back(ExpandCap(c.cub, n));
    if (!c.cub1.empty() && n <= 4) out.push_back(Repeat(c.cub1, n));
  }
}

std::string BestMove(const ScreenWriter& w, int row, int col) {
  const TermCaps& c = *w.caps;
  if (w.row == row && w.col == col) return "";
  std::string best;
  bool have = false;
  if (!c.cup.empty()) Cheaper(best, have, ExpandCap(c.cup, row, col));
  if (row == 0 && col == 0 && !c.home.empty()) Cheaper(best, have, c.home);
  if (w.row >= 0 && w.col >= 0) {
    std::vector<std::string> vertical;
    int d = row - w.row;
    if (d == 0) {
      vertical.push_back("");
    } else {
      if (!c.vpa.empty()) vertical.push_back(ExpandCap(c.vpa, row));
      if (d > 0 && SafeDown(w, w.row, row)) {
        if (!c.cud1.empty() && d <= 4) vertical.push_back(Repeat(c.cud1, d));
        if (!c.cud.empty()) vertical.push_back(ExpandCap(c.cud, d));
      }
      if (d < 0 && SafeUp(w, w.row, row)) {
        if (!c.cuu1.empty() && -d <= 4) vertical.push_back(Repeat(c.cuu1, -d));
        if (!c.cuu.empty()) vertical.push_back(ExpandCap(c.cuu, -d));
      }
    }
    std::vector<std::string> horizontal;
    HorizontalMoves(w, row, w.col, col, horizontal);
    for (const std::string& v : vertical)
      for (const std::string& h : horizontal) Cheaper(best, have, v + h);
  }
  return best;
}

// ---------------------------------------------------------------- cells

// The last column of the terminal's last row cannot be written on a terminal
// that wraps at once (am without xenl): it would scroll the screen.
bool Writable(const ScreenWriter& w, int row, int col) {
  return !(w.caps->am && !w.caps->xenl && row == w.termRows - 1 && col == w.termCols - 1);
}

// The cursor after writing up to column col (exclusive) of row: past the last
// column the terminal waits to wrap (or wrapped), which is not relied on.
void Advanced(ScreenWriter& w, int col) {
  if (col >= w.termCols) {
    w.row = -1;
    w.col = -1;
  } else {
    w.col = col;
  }
}

void PutCell(ScreenWriter& w, int row, int col, ShownCell cell, std::string& out) {
  WriteLook(w, cell.look, out);
  AppendUtf8(out, cell.cp);
  Shown(w, row, col) = CanonicalCell(cell);
  Advanced(w, col + 1);
}

// The length of the run of cells from col on that are the same real cell.
int SameRun(const ShownCell* want, int row, int col) {
  const ShownCell first = want[row * ScreenCols + col];
  int n = 1;
  while (col + n < ScreenCols && want[row * ScreenCols + col + n] == first) ++n;
  return n;
}
// The length of the run of blanks from col on that look alike.
int BlankRun(const ShownCell* want, int row, int col) {
  const ShownCell first = Want(want, row, col);
  if (first.cp != U' ') return 0;
  int n = 1;
  while (col + n < ScreenCols && Want(want, row, col + n) == first) ++n;
  return n;
}

// The attributes under which an erase leaves the blank b, or false.
bool EraseLook(const ScreenWriter& w, ShownCell b, Look real, Look& look) {
  if (w.sgrKnown && ErasedCell(w, w.sgr) == b) {
    look = w.sgr;
    return true;
  }
  if (ErasedCell(w, real) == b) {
    look = real;
    return true;
  }
  return false;
}

// Writes row from column x on until it shows want; the cursor is anywhere.
void RewriteRow(ScreenWriter& w, int row, int x, const ShownCell* want, std::string& out) {
  const TermCaps& c = *w.caps;
  while (x < ScreenCols) {
    while (x < ScreenCols && (Shown(w, row, x) == Want(want, row, x) || !Writable(w, row, x))) ++x;
    if (x >= ScreenCols) return;
    WriteMove(w, row, x, out);
    const ShownCell real = want[row * ScreenCols + x];
    const ShownCell cell = Want(want, row, x);
    const int blanks = BlankRun(want, row, x);
    Look look;
    // A blank tail: erase to the end of the line (on a wider terminal only
    // where the erase leaves the terminal's own colours past column 80).
    if (blanks > 0 && x + blanks == ScreenCols && !c.el.empty() && EraseLook(w, cell, real.look, look) &&
        (w.termCols == ScreenCols || !c.bce)) {
      int differing = 0;
      for (int i = x; i < ScreenCols; ++i) differing += Shown(w, row, i) != cell;
      size_t erase = LookString(w, look).size() + c.el.size();
      if (erase <= static_cast<size_t>(differing) + LookString(w, real.look).size()) {
        WriteLook(w, look, out);
        out += c.el;
        for (int i = x; i < ScreenCols; ++i) Shown(w, row, i) = ErasedCell(w, look);
        return;
      }
    }
    // A run of blanks inside the line: erase characters, then step over them.
    if (blanks >= 6 && x + blanks < ScreenCols && !c.ech.empty() && EraseLook(w, cell, real.look, look)) {
      ScreenWriter after = w;
      std::string erase = LookString(w, look) + ExpandCap(c.ech, blanks);
      after.sgr = look;
      after.sgrKnown = true;
      for (int i = x; i < x + blanks; ++i) Shown(after, row, i) = ErasedCell(w, look);
      erase += BestMove(after, row, x + blanks);
      if (static_cast<int>(erase.size()) < blanks + static_cast<int>(LookString(w, real.look).size())) {
        WriteLook(w, look, out);
        out += ExpandCap(c.ech, blanks);
        for (int i = x; i < x + blanks; ++i) Shown(w, row, i) = ErasedCell(w, look);
        x += blanks;
        continue;
      }
    }
    // A run of one character: the character, then repeat it. Only an ASCII
    // one: tmux (3.3a) repeats nothing after a character of more bytes, so
    // a box's line of "═" would show as one.
    int same = std::min(SameRun(want, row, x), w.termCols - 1 - x);
    // Cells at the run's end that already show it are skipped, not repeated.
    while (same > 1 && Shown(w, row, x + same - 1) == cell) --same;
    if (same >= 3 && !c.rep.empty() && real.cp < 0x80) {
      std::string expanded = ExpandCap(c.rep, 'A', same);
      if (!expanded.empty() && expanded[0] == 'A' &&
          expanded.size() - 1 < static_cast<size_t>(same - 1)) {
        PutCell(w, row, x, real, out);
        out += expanded.substr(1);
        for (int i = x + 1; i < x + same; ++i) Shown(w, row, i) = cell;
        x += same;
        Advanced(w, x);
        continue;
      }
    }
    PutCell(w, row, x, real, out);
    ++x;
  }
}

// Shifts the shown cells of row from col on by k (> 0 right, as an insert
// does; < 0 left, as a delete does); the cells it opens are unknown.
void ShiftShown(ScreenWriter& w, int row, int col, int k) {
  ShownCell* r = &w.shown[row * ScreenCols];
  if (k > 0) {
    std::memmove(r + col + k, r + col, sizeof(ShownCell) * static_cast<size_t>(ScreenCols - col - k));
    for (int i = col; i < col + k; ++i) r[i] = UnknownCell;
  } else {
    k = -k;
    std::memmove(r + col, r + col + k, sizeof(ShownCell) * static_cast<size_t>(ScreenCols - col - k));
    for (int i = ScreenCols - k; i < ScreenCols; ++i) r[i] = UnknownCell;
  }
}

// Cells of row from col on that would show want after a shift by k.
int Matches(const ScreenWriter& w, const ShownCell* want, int row, int col, int k) {
  int n = 0;
  for (int x = col; x < ScreenCols; ++x) {
    int from = x - k;
    if (from < col || from >= ScreenCols) continue;
    n += w.shown[row * ScreenCols + from] == Want(want, row, x);
  }
  return n;
}

std::string ShiftString(const TermCaps& c, int k) {
  if (k == 1 && !c.ich1.empty()) return c.ich1;
  if (k > 0) return ExpandCap(c.ich, k);
  if (k == -1 && !c.dch1.empty()) return c.dch1;
  return ExpandCap(c.dch, -k);
}

// Brings row up to date from its first changed column on, with the cursor
// anywhere: inserts or deletes characters first when the tail shifted and
// that is cheaper.
void WriteRow(ScreenWriter& w, int row, const ShownCell* want, std::string& out) {
  int first = 0;
  while (first < ScreenCols && Shown(w, row, first) == Want(want, row, first)) ++first;
  if (first >= ScreenCols) return;
  int bestShift = 0;
  // Insert and delete shift the whole tail of the terminal's line: only when
  // that tail is ours.
  if (w.termCols == ScreenCols) {
    const TermCaps& c = *w.caps;
    int base = Matches(w, want, row, first, 0), bestGain = 3;
    for (int k = -16; k <= 16; ++k) {
      if (k == 0 || first + std::abs(k) >= ScreenCols) continue;
      if (k > 0 && c.ich.empty() && !(k == 1 && !c.ich1.empty())) continue;
      if (k < 0 && c.dch.empty() && !(k == -1 && !c.dch1.empty())) continue;
      int gain = Matches(w, want, row, first, k) - base;
      if (gain > bestGain) {
        bestGain = gain;
        bestShift = k;
      }
    }
  }
  if (bestShift != 0) {
    ScreenWriter plain = w, shifted = w;
    std::string a, b;
    RewriteRow(plain, row, first, want, a);
    WriteMove(shifted, row, first, b);
    b += ShiftString(*w.caps, bestShift);
    ShiftShown(shifted, row, first, bestShift);
    RewriteRow(shifted, row, first, want, b);
    if (b.size() < a.size()) {
      WriteMove(w, row, first, out);
      out += ShiftString(*w.caps, bestShift);
      ShiftShown(w, row, first, bestShift);
    }
  }
  RewriteRow(w, row, first, want, out);
}

// ---------------------------------------------------------------- rows that moved

// A cheap estimate of the bytes that bring shown row s to wanted row t.
int RowCost(const ShownCell* s, const ShownCell* want, int row) {
  int cost = 0;
  bool inRun = false;
  for (int x = 0; x < ScreenCols; ++x) {
    ShownCell t = Want(want, row, x);
    if (s[x] == t) {
      inRun = false;
      continue;
    }
    cost += Utf8Len(t.cp) + (inRun ? 0 : 4);
    inRun = true;
  }
  return cost;
}

void SetRegion(ScreenWriter& w, int top, int bottom, std::string& out) {
  bool full = top == 0 && bottom == w.termRows - 1;
  if (w.regionTop == top && w.regionBottom == bottom) return;
  out += ExpandCap(w.caps->csr, top, bottom);
  w.regionTop = top;
  w.regionBottom = bottom;
  w.regionFull = full;
  w.row = w.col = -1;  // terminfo leaves the cursor undefined after csr
}

// Moves rows top..bottom up by k (k < 0: down); the rows it opens are
// unknown. With a scroll region or with deleted and inserted lines,
// whichever costs less.
void ScrollRows(ScreenWriter& w, int top, int bottom, int k, std::string& out) {
  const TermCaps& c = *w.caps;
  const int n = std::abs(k);
  // On a larger terminal the rows it opens reach past the screen: there
  // they must stay in the terminal's own colours.
  if (c.bce && (w.termCols > ScreenCols || w.termRows > ScreenRows))
    WriteLook(w, MakeLook(DefaultColour, DefaultColour, 0), out);
  std::string viaRegion, viaLines;
  if (!c.csr.empty() && ((k > 0 && (!c.ind.empty() || !c.indn.empty())) || (k < 0 && (!c.ri.empty() || !c.rin.empty())))) {
    ScreenWriter t = w;
    SetRegion(t, top, bottom, viaRegion);
    WriteMove(t, k > 0 ? bottom : top, 0, viaRegion);
    const std::string& one = k > 0 ? c.ind : c.ri;
    const std::string& many = k > 0 ? c.indn : c.rin;
    std::string repeated = one.empty() ? "" : Repeat(one, n), counted = ExpandCap(many, n);
    viaRegion += (counted.empty() || (!repeated.empty() && repeated.size() <= counted.size())) ? repeated : counted;
  }
  bool canLines = (k > 0 ? (!c.dl.empty() || !c.dl1.empty()) && (!c.il.empty() || !c.il1.empty() || bottom == w.termRows - 1)
                         : (!c.il.empty() || !c.il1.empty()) && (!c.dl.empty() || !c.dl1.empty() || bottom == w.termRows - 1));
  ScreenWriter t = w;  // after the lines' way
  if (canLines) {
    // Inserted and deleted lines act inside the scroll region only: the
    // whole terminal's, so that they reach down to its last row.
    SetRegion(t, 0, w.termRows - 1, viaLines);
    auto lineOps = [&](const std::string& one, const std::string& many) {
      return (n == 1 && !one.empty()) ? one : !many.empty() ? ExpandCap(many, n) : Repeat(one, n);
    };
    if (k > 0) {
      WriteMove(t, top, 0, viaLines);
      viaLines += lineOps(c.dl1, c.dl);
      if (bottom != w.termRows - 1) {
        t.row = top;
        t.col = 0;
        WriteMove(t, bottom - n + 1, 0, viaLines);
        viaLines += lineOps(c.il1, c.il);
      }
    } else {
      if (bottom != w.termRows - 1) {
        WriteMove(t, bottom - n + 1, 0, viaLines);
        viaLines += lineOps(c.dl1, c.dl);
        t.row = bottom - n + 1;
        t.col = 0;
      }
      WriteMove(t, top, 0, viaLines);
      viaLines += lineOps(c.il1, c.il);
    }
    // Inserting or deleting lines keeps the cursor's row; a terminal either
    // keeps its column or puts it at the left margin, and both are column 0
    // here, since every such step was written from column 0.
    t.col = 0;
  }
  bool region = !viaRegion.empty() && (viaLines.empty() || viaRegion.size() <= viaLines.size());
  if (region) {
    SetRegion(w, top, bottom, out);
    WriteMove(w, k > 0 ? bottom : top, 0, out);
    const std::string& one = k > 0 ? c.ind : c.ri;
    const std::string& many = k > 0 ? c.indn : c.rin;
    std::string repeated = one.empty() ? "" : Repeat(one, n), counted = ExpandCap(many, n);
    out += (counted.empty() || (!repeated.empty() && repeated.size() <= counted.size())) ? repeated : counted;
    w.row = k > 0 ? bottom : top;
    w.col = 0;
  } else {
    out += viaLines;
    w.regionTop = t.regionTop;
    w.regionBottom = t.regionBottom;
    w.regionFull = t.regionFull;
    w.row = t.row;
    w.col = t.col;
  }
  // With bce the rows it opens are blank in the background in force, as
  // an erase leaves them; otherwise they are not relied on.
  const ShownCell opened = c.bce && w.sgrKnown && !(w.sgr & LookReverse) ? ErasedCell(w, w.sgr) : UnknownCell;
  ShownCell* s = w.shown;
  if (k > 0) {
    std::memmove(s + top * ScreenCols, s + (top + n) * ScreenCols, sizeof(ShownCell) * static_cast<size_t>((bottom - top + 1 - n) * ScreenCols));
    for (int i = (bottom - n + 1) * ScreenCols; i < (bottom + 1) * ScreenCols; ++i) s[i] = opened;
  } else {
    std::memmove(s + (top + n) * ScreenCols, s + top * ScreenCols, sizeof(ShownCell) * static_cast<size_t>((bottom - top + 1 - n) * ScreenCols));
    for (int i = top * ScreenCols; i < (top + n) * ScreenCols; ++i) s[i] = opened;
  }
}

// A band of rows whose old text is mostly not wanted (a new page) can be
// blanked by scrolling all of it out, when the terminal fills what opens with
// the background in force: then no row needs its old tail erased. The
// estimated saving, 0 when none, and the band and its blank.
int ClearGain(const ScreenWriter& w, const ShownCell* want, int& top, int& bottom, Look& look) {
  if (!w.caps->bce || w.termCols != ScreenCols) return 0;
  // The band is blanked in the look of the first wanted blank, which is
  // then in force for the text written on it.
  int i = 0;
  while (i < ScreenCols * ScreenRows && !(want[i].cp == U' ' && !(want[i].look & LookReverse))) ++i;
  if (i == ScreenCols * ScreenRows) return 0;
  look = want[i].look;
  const ShownCell blank = ErasedCell(w, look);
  // Each row priced exactly as it is and blanked, from its first change on.
  auto price = [&](ScreenWriter& t, int r) {
    int first = 0;
    while (first < ScreenCols && Shown(t, r, first) == Want(want, r, first)) ++first;
    if (first >= ScreenCols) return 0;
    t.row = r;
    t.col = first;
    t.sgr = want[r * ScreenCols + first].look;
    t.sgrKnown = true;
    std::string bytes;
    WriteRow(t, r, want, bytes);
    return static_cast<int>(bytes.size());
  };
  int gain[ScreenRows];
  for (int r = 0; r < ScreenRows; ++r) {
    ScreenWriter t = w;
    gain[r] = price(t, r);
    t = w;
    for (int x = 0; x < ScreenCols; ++x) Shown(t, r, x) = blank;
    gain[r] -= price(t, r);
  }
  int best = 0;
  for (int t = 0; t < ScreenRows; ++t) {
    int total = 0;
    for (int b = t; b < ScreenRows; ++b) {
      total += gain[b];
      if (total > best) {
        best = total;
        top = t;
        bottom = b;
      }
    }
  }
  return best;
}

// Blanks rows top..bottom in look (the look in force when it leaves the same blank).
void ClearRows(ScreenWriter& w, int top, int bottom, Look look, std::string& out) {
  WriteLook(w, w.sgrKnown && ErasedCell(w, w.sgr) == ErasedCell(w, look) ? w.sgr : look, out);
  ScrollRows(w, top, bottom, bottom - top + 1, out);
}


bool CanScroll(const TermCaps& c) {
  return !c.csr.empty() || ((!c.dl.empty() || !c.dl1.empty()) && (!c.il.empty() || !c.il1.empty()));
}

// Finds the shift of rows that saves most and does it; false when none saves.
bool ScrollOnce(ScreenWriter& w, const ShownCell* want, std::string& out) {
  static const ShownCell unknownRow[ScreenCols] = {};
  int now[ScreenRows], full[ScreenRows];
  int changed = 0;
  for (int r = 0; r < ScreenRows; ++r) {
    now[r] = RowCost(&w.shown[r * ScreenCols], want, r);
    full[r] = RowCost(unknownRow, want, r) + 8;
    changed += now[r] > 0;
  }
  if (changed < 2) return false;
  // Estimated first, then the best candidate is priced exactly.
  const int opGuess = 12;
  int bestGain = 0, bestTop = 0, bestBottom = 0, bestK = 0;
  for (int k = -(ScreenRows - 1); k <= ScreenRows - 1; ++k) {
    if (k == 0) continue;
    const int n = std::abs(k);
    int gain[ScreenRows], loss[ScreenRows];
    bool any = false;
    for (int r = 0; r < ScreenRows; ++r) {
      int from = r + k;
      // Only a row that comes out (nearly) right counts as moved: rows of
      // unrelated text that happen to share some cells do not.
      int after = (from >= 0 && from < ScreenRows) ? RowCost(&w.shown[from * ScreenCols], want, r) : full[r];
      gain[r] = after * 4 <= now[r] ? now[r] - after : std::min(0, now[r] - after);
      any = any || gain[r] > 0;
      loss[r] = full[r] - now[r];
    }
    if (!any) continue;
    // Rows top..bottom move by k; the n rows at one end of them open.
    for (int top = 0; top < ScreenRows; ++top) {
      int moved = 0;
      for (int bottom = top + n; bottom < ScreenRows; ++bottom) {
        int opened = 0;
        if (k > 0) {
          moved += gain[bottom - n];
          for (int r = bottom - n + 1; r <= bottom; ++r) opened += loss[r];
        } else {
          moved += gain[bottom];
          for (int r = top; r < top + n; ++r) opened += loss[r];
        }
        int total = moved - opened - opGuess;
        if (total > bestGain) {
          bestGain = total;
          bestTop = top;
          bestBottom = bottom;
          bestK = k;
        }
      }
    }
  }
  if (bestK == 0) return false;
  ScreenWriter t = w;
  std::string priced;
  ScrollRows(t, bestTop, bestBottom, bestK, priced);
  if (priced.empty() || static_cast<int>(priced.size()) >= bestGain + opGuess) return false;
  ScrollRows(w, bestTop, bestBottom, bestK, out);
  return true;
}

// ---------------------------------------------------------------- the order of the rows

// One changed row: where its writing starts and ends, in which attributes,
// and what it costs in itself.
struct RowJob {
  int row;
  int startCol;
  Look firstLook;
  int endRow, endCol;  // -1: the cursor is not known afterwards
  Look lastLook;
  bool lastKnown;
  int cost;
};

int TransitionCost(const ScreenWriter& w, int fromRow, int fromCol, Look fromLook, bool lookKnown, const RowJob& to) {
  ScreenWriter t = w;
  t.row = fromRow;
  t.col = fromCol;
  t.sgr = fromLook;
  t.sgrKnown = lookKnown;
  return static_cast<int>(BestMove(t, to.row, to.startCol).size() + LookString(t, to.firstLook).size());
}

}  // namespace

void WriteMove(ScreenWriter& w, int row, int col, std::string& out) {
  out += BestMove(w, row, col);
  w.row = row;
  w.col = col;
}

void WriteLook(ScreenWriter& w, Look look, std::string& out) {
  out += LookString(w, look);
  w.sgr = look;
  w.sgrKnown = true;
}

void StartWriter(ScreenWriter& w, const TermCaps& caps, ColourForm form, int cols, int rows) {
  w.caps = &caps;
  w.form = form;
  w.termCols = cols;
  w.termRows = rows;
  for (ShownCell& c : w.shown) c = UnknownCell;
  w.row = w.col = -1;
  w.sgrKnown = false;
  w.regionTop = 0;
  w.regionBottom = rows - 1;
  w.regionFull = true;  // as a terminal starts; ForgetRegion when it may not be
}

void ForgetRegion(ScreenWriter& w) {
  w.regionTop = w.regionBottom = -1;
  w.regionFull = false;
}

void WriteClear(ScreenWriter& w, std::string& out) {
  const Look plain = MakeLook(DefaultColour, DefaultColour, 0);
  if (!w.caps->csr.empty()) SetRegion(w, 0, w.termRows - 1, out);
  WriteLook(w, plain, out);
  if (!w.caps->clear.empty()) {
    out += w.caps->clear;
    for (ShownCell& c : w.shown) c = {U' ', plain};
    w.row = w.col = 0;
  } else {
    for (ShownCell& c : w.shown) c = UnknownCell;
  }
}

void WriteNeutral(ScreenWriter& w, std::string& out) {
  if (!w.regionFull && !w.caps->csr.empty()) SetRegion(w, 0, w.termRows - 1, out);
  out += w.caps->sgr0;
  w.sgrKnown = false;
}

namespace {

// Each changed row as a job, priced on its own from its first changed cell.
std::vector<RowJob> ChangedRows(ScreenWriter& w, const ShownCell* want) {
  std::vector<RowJob> jobs;
  for (int r = 0; r < ScreenRows; ++r) {
    int first = 0;
    while (first < ScreenCols && Shown(w, r, first) == Want(want, r, first)) ++first;
    if (first >= ScreenCols) continue;
    RowJob j{};
    j.row = r;
    j.startCol = first;
    j.firstLook = want[r * ScreenCols + first].look;
    ScreenWriter t = w;
    t.row = r;
    t.col = first;
    t.sgr = j.firstLook;
    t.sgrKnown = true;
    std::string bytes;
    WriteRow(t, r, want, bytes);
    j.cost = static_cast<int>(bytes.size());
    j.endRow = t.row;
    j.endCol = t.col;
    j.lastLook = t.sgr;
    j.lastKnown = t.sgrKnown;
    jobs.push_back(j);
  }
  return jobs;
}

// For a few rows every order is priced, the move to the cursor included, and
// the cheapest taken: `order` comes in as the rows top down.
void CheapestOrder(const ScreenWriter& w, const std::vector<RowJob>& jobs, int row, int col, bool moveCursor,
                   std::vector<int>& order) {
  const int n = static_cast<int>(jobs.size());
  std::vector<int> from(static_cast<size_t>((n + 1) * n));  // row n: from the present state
  for (int a = 0; a <= n; ++a)
    for (int b = 0; b < n; ++b) {
      if (a < n) {
        const RowJob& j = jobs[static_cast<size_t>(a)];
        from[static_cast<size_t>(a * n + b)] = TransitionCost(w, j.endRow, j.endCol, j.lastLook, j.lastKnown, jobs[static_cast<size_t>(b)]);
      } else {
        from[static_cast<size_t>(a * n + b)] = TransitionCost(w, w.row, w.col, w.sgr, w.sgrKnown, jobs[static_cast<size_t>(b)]);
      }
    }
  std::vector<int> finish(static_cast<size_t>(n));
  for (int a = 0; a < n; ++a) {
    const RowJob& j = jobs[static_cast<size_t>(a)];
    ScreenWriter t = w;
    t.row = j.endRow;
    t.col = j.endCol;
    finish[static_cast<size_t>(a)] = moveCursor ? static_cast<int>(BestMove(t, row, col).size()) : 0;
  }
  std::vector<int> p = order, best = order;
  int bestCost = 1 << 30;
  do {
    int cost = from[static_cast<size_t>(n * n + p[0])];
    for (int i = 1; i < n; ++i) cost += from[static_cast<size_t>(p[static_cast<size_t>(i - 1)] * n + p[static_cast<size_t>(i)])];
    cost += finish[static_cast<size_t>(p[static_cast<size_t>(n - 1)])];
    if (cost < bestCost) {
      bestCost = cost;
      best = p;
    }
  } while (std::next_permutation(p.begin(), p.end()));
  order = best;
}

// For many rows trying every order costs too much: the nearest row goes next.
void NearestRowOrder(const ScreenWriter& w, const std::vector<RowJob>& jobs, int row, int col, bool moveCursor,
                     std::vector<int>& order) {
  const int n = static_cast<int>(jobs.size());
  std::vector<bool> done(static_cast<size_t>(n), false);
  int r = w.row, c = w.col;
  Look look = w.sgr;
  bool known = w.sgrKnown;
  for (int i = 0; i < n; ++i) {
    int pick = -1, pickCost = 1 << 30;
    for (int b = 0; b < n; ++b) {
      if (done[static_cast<size_t>(b)]) continue;
      int cost = TransitionCost(w, r, c, look, known, jobs[static_cast<size_t>(b)]);
      if (cost < pickCost) {
        pickCost = cost;
        pick = b;
      }
    }
    done[static_cast<size_t>(pick)] = true;
    order[static_cast<size_t>(i)] = pick;
    const RowJob& j = jobs[static_cast<size_t>(pick)];
    r = j.endRow;
    c = j.endCol;
    look = j.lastLook;
    known = j.lastKnown;
  }
  // The nearest row next can leave a far row for the end: the rows top
  // down, or bottom up, may cost less, the move to the cursor included.
  auto price = [&](const std::vector<int>& o) {
    int cost = 0, pr = w.row, pc = w.col;
    Look pl = w.sgr;
    bool pk = w.sgrKnown;
    for (int i : o) {
      const RowJob& j = jobs[static_cast<size_t>(i)];
      cost += TransitionCost(w, pr, pc, pl, pk, j);
      pr = j.endRow;
      pc = j.endCol;
      pl = j.lastLook;
      pk = j.lastKnown;
    }
    ScreenWriter t = w;
    t.row = pr;
    t.col = pc;
    return cost + (moveCursor ? static_cast<int>(BestMove(t, row, col).size()) : 0);
  };
  std::vector<int> down(static_cast<size_t>(n)), up(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    down[static_cast<size_t>(i)] = i;
    up[static_cast<size_t>(i)] = n - 1 - i;
  }
  int best = price(order);
  for (const std::vector<int>* o : {&down, &up}) {
    int cost = price(*o);
    if (cost < best) {
      best = cost;
      order = *o;
    }
  }
}

// The frame from the shown cells as they are.
void WriteChanges(ScreenWriter& w, const ShownCell* want, int row, int col, bool moveCursor, std::string& out) {
  if (CanScroll(*w.caps))
    for (int i = 0; i < 4 && ScrollOnce(w, want, out); ++i) {
    }
  const std::vector<RowJob> jobs = ChangedRows(w, want);
  // The order: every order of a few rows, else the nearest row next.
  const int n = static_cast<int>(jobs.size());
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  if (n > 1 && n <= 5)
    CheapestOrder(w, jobs, row, col, moveCursor, order);
  else if (n > 5)
    NearestRowOrder(w, jobs, row, col, moveCursor, order);
  for (int i : order) {
    const RowJob& j = jobs[static_cast<size_t>(i)];
    WriteMove(w, j.row, j.startCol, out);
    WriteLook(w, j.firstLook, out);
    WriteRow(w, j.row, want, out);
  }
  if (moveCursor) WriteMove(w, row, col, out);
}

}  // namespace

void WriteFrame(ScreenWriter& w, const ShownCell* want, int row, int col, bool moveCursor, std::string& out) {
  // A new page: blanking the rows first may save erasing their old tails.
  // Both ways are written out and the cheaper one is sent.
  int top = 0, bottom = -1;
  Look look = 0;
  if (CanScroll(*w.caps) && ClearGain(w, want, top, bottom, look) > 0) {
    ScreenWriter cleared = w;
    std::string viaClear;
    ClearRows(cleared, top, bottom, look, viaClear);
    WriteChanges(cleared, want, row, col, moveCursor, viaClear);
    ScreenWriter plain = w;
    std::string direct;
    WriteChanges(plain, want, row, col, moveCursor, direct);
    const bool clear = viaClear.size() < direct.size();
    w = clear ? cleared : plain;
    out += clear ? viaClear : direct;
    return;
  }
  WriteChanges(w, want, row, col, moveCursor, out);
}
