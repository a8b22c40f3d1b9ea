// The screen writer against a model terminal: long random sessions replayed
// on each kind of terminal must leave the model showing exactly the wanted
// cells after every flush, and a table of small changes must be sent as the
// exact cheapest sequences.
#include "common/screen_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/tests/vt_model.h"

#include <term.h>

namespace {

// A terminfo entry loaded for one test, with some capabilities taken away
// to stand for a terminal that lacks them.
struct Entry {
  TermCaps caps;
  TERMINAL* term = nullptr;
  bool Load(const char* name, const std::vector<std::string>& without = {}) {
    int fd = open("/dev/null", O_WRONLY);
    int err = 0;
    bool ok = setupterm(name, fd, &err) == 0;
    close(fd);
    if (!ok) return false;
    term = cur_term;
    ReadTermCaps(caps);
    for (const std::string& name : without) {
      std::string* fields[] = {&caps.ich, &caps.ich1, &caps.dch, &caps.dch1, &caps.csr, &caps.il, &caps.il1,
                               &caps.dl, &caps.dl1, &caps.ech, &caps.rep, &caps.hpa, &caps.vpa, &caps.indn,
                               &caps.rin, &caps.cuf, &caps.cub, &caps.cuu, &caps.cud};
      const char* names[] = {"ich", "ich1", "dch", "dch1", "csr", "il", "il1", "dl", "dl1", "ech",
                             "rep", "hpa", "vpa", "indn", "rin", "cuf", "cub", "cuu", "cud"};
      for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (name == names[i]) fields[i]->clear();
    }
    return true;
  }
  ~Entry() {
    if (term) del_curterm(term);
  }
};

// The PC screen a session draws: bytes and attributes, as video memory holds them.
struct PcScreen {
  uint8_t ch[ScreenCells];
  uint8_t attr[ScreenCells];
  int row = 0, col = 0;  // the cursor, 0-based
  void Fill(uint8_t c, uint8_t a) {
    for (int i = 0; i < ScreenCells; ++i) {
      ch[i] = c;
      attr[i] = a;
    }
  }
  void Want(ColourForm form, ShownCell* want) const {
    for (int i = 0; i < ScreenCells; ++i) want[i] = {Cp437CodePoint(ch[i]), LookOfAttr(attr[i], form)};
  }
};

// The model's cell shows what the wanted cell asks for: the same character,
// in the same colours and attributes (a blank in the same background).
bool SameCell(const VtCell& m, ShownCell w, std::string& why) {
  auto colour = [](int c) { return c == DefaultColour ? -1 : c; };
  int fg = colour(LookFg(w.look)), bg = colour(LookBg(w.look));
  bool reverse = w.look & LookReverse;
  if (m.cp != w.cp) {
    why = "character";
    return false;
  }
  if (w.cp == U' ') {
    int shownBg = m.reverse ? m.fg : m.bg, wantBg = reverse ? fg : bg;
    why = "blank's background";
    return shownBg == wantBg && m.blink == bool(w.look & LookBlink) && !m.other;
  }
  why = "attributes";
  return m.fg == fg && m.bg == bg && m.bold == bool(w.look & LookBold) && m.blink == bool(w.look & LookBlink) &&
         m.reverse == reverse && !m.other;
}

::testing::AssertionResult ModelShows(const VtModel& m, const ShownCell* want, int row, int col) {
  if (!m.Error().empty()) return ::testing::AssertionFailure() << "the model met " << m.Error();
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenCols; ++c) {
      std::string why;
      if (!SameCell(m.Cell(r, c), want[r * ScreenCols + c], why))
        return ::testing::AssertionFailure() << "cell row " << r + 1 << " column " << c + 1 << ": " << why
                                             << " (shown U+" << std::hex << uint32_t(m.Cell(r, c).cp)
                                             << ", wanted U+" << uint32_t(want[r * ScreenCols + c].cp) << ")";
    }
  if (m.Row() != row || m.Col() != col)
    return ::testing::AssertionFailure() << "cursor at " << m.Row() << "," << m.Col() << " instead of " << row
                                         << "," << col;
  return ::testing::AssertionSuccess();
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B)
      out += "\\E";
    else if (c < 0x20)
      out += "^" + std::string(1, static_cast<char>(c + 64));
    else
      out += static_cast<char>(c);
  }
  return out;
}

// ---------------------------------------------------------------- random sessions

const char* const Words[] = {"the", "editor", "keeps", "a", "chain", "of", "lines", "in", "memory", "and",
                             "window", "on", "screen", "while", "rest", "waits", "overflow", "file"};

struct Session {
  std::mt19937 rnd;
  PcScreen s;
  bool split = false;
  std::vector<uint8_t> saved;  // the cells under an open pop-up
  int popX1 = 0, popY1 = 0, popX2 = 0, popY2 = 0;
  const uint8_t text = 0x1F, status = 0x70;

  explicit Session(unsigned seed) : rnd(seed) {
    s.Fill(' ', text);
    for (int r = 0; r < 23; ++r) Line(r);
    StatusRows();
  }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); }

  void Line(int r) {
    std::string line;
    int words = Pick(0, 13);
    for (int i = 0; i < words; ++i) line += std::string(i ? " " : "") + Words[Pick(0, 17)];
    if (Pick(0, 9) == 0) line += "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB1\xB1 caf\x82";
    for (int c = 0; c < ScreenCols; ++c) {
      s.ch[r * ScreenCols + c] = c < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[static_cast<size_t>(c)]) : ' ';
      s.attr[r * ScreenCols + c] = text;
    }
  }
  void StatusRows() {
    char buf[81];
    snprintf(buf, sizeof buf, "TEXT.TXT  Line %5d  Col %3d  Insert", Pick(1, 99999), s.col + 1);
    for (int c = 0; c < ScreenCols; ++c) {
      s.ch[23 * ScreenCols + c] = c < static_cast<int>(strlen(buf)) ? static_cast<uint8_t>(buf[c]) : ' ';
      s.attr[23 * ScreenCols + c] = status;
      s.ch[24 * ScreenCols + c] = static_cast<uint8_t>("F1-Help F2-Load F3-Save "[c % 24]);
      s.attr[24 * ScreenCols + c] = static_cast<uint8_t>(c % 8 == 0 ? 0x74 : 0x30);
    }
  }
  // The rows of the window the cursor is in.
  void Window(int& top, int& bottom) {
    if (!split) {
      top = 0;
      bottom = 22;
    } else if (Pick(0, 1)) {
      top = 0;
      bottom = 10;
    } else {
      top = 12;
      bottom = 22;
    }
  }

  void Step() {
    int top, bottom;
    Window(top, bottom);
    int r = Pick(top, bottom), c = Pick(0, 79);
    uint8_t* row = &s.ch[r * ScreenCols];
    switch (Pick(0, 11)) {
      case 0: case 1: case 2:  // a character typed in the middle of a line
        memmove(row + c + 1, row + c, static_cast<size_t>(ScreenCols - 1 - c));
        row[c] = static_cast<uint8_t>(Pick(0, 3) ? 'a' + Pick(0, 25) : Pick(128, 254));
        s.row = r;
        s.col = std::min(c + 1, 79);
        break;
      case 3:  // a character deleted
        memmove(row + c, row + c + 1, static_cast<size_t>(ScreenCols - 1 - c));
        row[ScreenCols - 1] = ' ';
        s.row = r;
        s.col = c;
        break;
      case 4: case 5: {  // the window scrolls by a line or a few
        int n = Pick(0, 3) ? 1 : Pick(2, 5);
        bool up = Pick(0, 1);
        for (int k = 0; k < n; ++k) {
          if (up) {
            memmove(&s.ch[top * ScreenCols], &s.ch[(top + 1) * ScreenCols], static_cast<size_t>((bottom - top) * ScreenCols));
            Line(bottom);
          } else {
            memmove(&s.ch[(top + 1) * ScreenCols], &s.ch[top * ScreenCols], static_cast<size_t>((bottom - top) * ScreenCols));
            Line(top);
          }
        }
        break;
      }
      case 6:  // a page
        for (int i = top; i <= bottom; ++i) Line(i);
        break;
      case 7:  // the window splits or joins
        split = !split;
        if (split)
          for (int i = 0; i < ScreenCols; ++i) {
            s.ch[11 * ScreenCols + i] = 0xCD;
            s.attr[11 * ScreenCols + i] = status;
          }
        else
          Line(11);
        break;
      case 8:  // a pop-up opens or closes
        if (saved.empty()) {
          popX1 = Pick(0, 60);
          popY1 = Pick(0, 15);
          popX2 = Pick(popX1 + 2, 79);
          popY2 = Pick(popY1 + 2, 24);
          uint8_t a = static_cast<uint8_t>(Pick(0, 255));
          saved.assign(s.ch, s.ch + ScreenCells);
          saved.insert(saved.end(), s.attr, s.attr + ScreenCells);
          for (int y = popY1; y <= popY2; ++y)
            for (int x = popX1; x <= popX2; ++x) {
              bool edge = y == popY1 || y == popY2 || x == popX1 || x == popX2;
              s.ch[y * ScreenCols + x] = edge ? (y == popY1 || y == popY2 ? 0xCD : 0xBA) : ' ';
              s.attr[y * ScreenCols + x] = a;
            }
        } else {
          memcpy(s.ch, saved.data(), ScreenCells);
          memcpy(s.attr, saved.data() + ScreenCells, ScreenCells);
          saved.clear();
        }
        break;
      case 9: {  // a run in other colours (a marked block)
        uint8_t a = static_cast<uint8_t>(Pick(0, 255));
        for (int i = c; i < std::min(80, c + Pick(1, 40)); ++i) s.attr[r * ScreenCols + i] = a;
        break;
      }
      case 10:  // cells anywhere, any glyph and attribute
        for (int k = Pick(1, 6); k > 0; --k) {
          int i = Pick(0, ScreenCells - 1);
          s.ch[i] = static_cast<uint8_t>(Pick(0, 255));
          s.attr[i] = static_cast<uint8_t>(Pick(0, 255));
        }
        break;
      case 11:  // the cursor moves
        s.row = Pick(0, 24);
        s.col = Pick(0, 79);
        break;
    }
    if (Pick(0, 2) == 0) StatusRows();
  }
};

struct Terminal {
  const char* label;
  const char* entry;
  std::vector<std::string> without;
  int cols = ScreenCols, rows = ScreenRows;
};

const Terminal Terminals[] = {
    {"xterm-256color", "xterm-256color", {}},
    {"tmux-256color", "tmux-256color", {}},
    {"screen-256color", "screen-256color", {}},
    {"xterm (8 colours)", "xterm", {}},
    {"linux", "linux", {}},
    {"vt100", "vt100", {}},
    {"vt100 without a scroll region", "vt100", {"csr"}},
    {"cursor addressing alone", "xterm-256color",
     {"ich", "ich1", "dch", "dch1", "csr", "il", "il1", "dl", "dl1", "ech", "rep", "hpa", "vpa", "indn", "rin", "cuf",
      "cub", "cuu", "cud"}},
    // A larger terminal shows the screen at its top left; the rest stays blank.
    {"xterm-256color, 100 x 30", "xterm-256color", {}, 100, 30},
    {"linux, 100 x 30", "linux", {}, 100, 30},
};

TEST(ScreenWriterModel, RandomSessionsShowVideoMemoryAfterEveryFlush) {
  for (const Terminal& t : Terminals) {
    Entry e;
    ASSERT_TRUE(e.Load(t.entry, t.without)) << t.entry << " is not in the terminfo database";
    const ColourForm form = ColourFormOf(e.caps);
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(t.label) + ", seed " + std::to_string(seed));
      Session session(seed);
      VtModel model(e.caps, t.cols, t.rows);
      ScreenWriter w;
      StartWriter(w, e.caps, form, t.cols, t.rows);
      std::string out;
      WriteClear(w, out);
      static ShownCell want[ScreenCells];
      for (int flush = 0; flush < 400; ++flush) {
        // Sometimes several changes come between two flushes (keys typed ahead).
        for (int k = (flush % 7 == 0) ? 5 : 1; k > 0; --k) session.Step();
        session.s.Want(form, want);
        WriteFrame(w, want, session.s.row, session.s.col, true, out);
        model.Feed(out);
        ASSERT_TRUE(ModelShows(model, want, session.s.row, session.s.col))
            << "after flush " << flush << ": " << Escaped(out);
        for (int r = 0; r < t.rows; ++r)
          for (int c = r < ScreenRows ? ScreenCols : 0; c < t.cols; ++c)
            ASSERT_TRUE(model.Cell(r, c).cp == U' ' && model.Cell(r, c).bg == -1)
                << "row " << r + 1 << " column " << c + 1 << " outside the screen, after flush " << flush;
        out.clear();
      }
    }
  }
}

// ---------------------------------------------------------------- exact sequences

struct ExactCase {
  const char* what;
  const char* entry;
  void (*change)(PcScreen&);
  int row, col;  // the cursor afterwards
  const char* bytes;  // as Escaped writes them
};

void PutText(PcScreen& s, int row, int col, const char* text, uint8_t attr) {
  for (int i = 0; text[i]; ++i) {
    s.ch[row * ScreenCols + col + i] = static_cast<uint8_t>(text[i]);
    s.attr[row * ScreenCols + col + i] = attr;
  }
}

// The screen before each change: prose in 0x1F on rows 1..23, a status row.
void Before(PcScreen& s) {
  s.Fill(' ', 0x1F);
  for (int r = 0; r < 23; ++r) PutText(s, r, 0, ("line " + std::to_string(r + 1) + " of the text").c_str(), 0x1F);
  PutText(s, 23, 0, std::string(80, ' ').c_str(), 0x70);
  PutText(s, 23, 60, "Col   5", 0x70);
  s.row = 4;
  s.col = 4;
}

void InsertX(PcScreen& s) {
  uint8_t* row = &s.ch[4 * ScreenCols];
  memmove(row + 5, row + 4, ScreenCols - 5);
  row[4] = 'X';
  PutText(s, 23, 66, "6", 0x70);
}
void ScrollUp(PcScreen& s) {
  memmove(&s.ch[0], &s.ch[ScreenCols], 22 * ScreenCols);
  PutText(s, 22, 0, std::string(80, ' ').c_str(), 0x1F);
  PutText(s, 22, 0, "line 24 of the text", 0x1F);
}
void ScrollDown(PcScreen& s) {
  memmove(&s.ch[ScreenCols], &s.ch[0], 22 * ScreenCols);
  PutText(s, 0, 0, std::string(80, ' ').c_str(), 0x1F);
  PutText(s, 0, 0, "line 0 of the text", 0x1F);
}
void ColourRun(PcScreen& s) {
  for (int c = 2; c < 12; ++c) s.attr[6 * ScreenCols + c] = 0x71;
}
void BlankTail(PcScreen& s) { PutText(s, 8, 4, std::string(76, ' ').c_str(), 0x1F); }
void RunOfOne(PcScreen& s) { PutText(s, 10, 20, std::string(30, '-').c_str(), 0x1F); }
void RunOfBoxLine(PcScreen& s) { PutText(s, 10, 20, std::string(30, '\xCD').c_str(), 0x1F); }

// The attributes in force after the first screen are the status row's (its
// cells were written last).
const ExactCase ExactCases[] = {
    // The column field first (in the attributes in force), then insert one
    // character and write it: the cursor ends after it without a move.
    {"a character inserted", "xterm-256color", InsertX, 4, 5, "\\E[24;67H6\\E[5;5H\\E[97;44m\\E[1@X"},
    {"a character inserted (tmux)", "tmux-256color", InsertX, 4, 5, "\\E[24;67H6\\E[5;5H\\E[97;44m\\E[1@X"},
    // Rows moved by deleting and inserting a line (cheaper here than the
    // scroll region), or by the scroll region, which then stays. The
    // inserted line's row is written from where the insert left the cursor.
    {"the text scrolled up", "xterm-256color", ScrollUp, 4, 4,
     "\\E[H\\E[M\\E[23d\\E[L\\E[97;44mline 24 of the text\\E[K\\E[5;5H"},
    {"the text scrolled down", "xterm-256color", ScrollDown, 4, 4,
     "\\E[1;23r\\E[H\\EM\\E[97;44mline 0 of the text\\E[K\\E[5;5H"},
    // Only the foreground changes; the cursor goes by line feeds and backspaces.
    {"a colour run", "xterm-256color", ColourRun, 4, 4, "^J^J^H^H\\E[34mne 7 of th\\E[5;5H"},
    {"a blank tail", "xterm-256color", BlankTail, 4, 4, "\\E[9;6H\\E[97;44m\\E[K\\E[5d^H"},
    {"a run of one character", "xterm-256color", RunOfOne, 4, 4, "\\E[11;21H\\E[97;44m-\\E[29b\\E[5;5H"},
    // tmux repeats no character of more than one byte: a box's line is sent whole.
    {"a run of a box line", "xterm-256color", RunOfBoxLine, 4, 4,
     "\\E[11;21H\\E[97;44m"
     "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
     "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
     "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
     "\\E[5;5H"},
};

TEST(ScreenWriterExact, SmallChangesAreSentAsTheCheapestSequences) {
  for (const ExactCase& c : ExactCases) {
    SCOPED_TRACE(c.what);
    Entry e;
    ASSERT_TRUE(e.Load(c.entry));
    const ColourForm form = ColourFormOf(e.caps);
    PcScreen s;
    Before(s);
    static ShownCell want[ScreenCells];
    s.Want(form, want);
    ScreenWriter w;
    StartWriter(w, e.caps, form, ScreenCols, ScreenRows);
    std::string out;
    WriteClear(w, out);
    WriteFrame(w, want, s.row, s.col, true, out);
    VtModel model(e.caps, ScreenCols, ScreenRows);
    model.Feed(out);
    c.change(s);
    s.Want(form, want);
    out.clear();
    WriteFrame(w, want, c.row, c.col, true, out);
    EXPECT_EQ(Escaped(out), c.bytes);
    model.Feed(out);
    EXPECT_TRUE(ModelShows(model, want, c.row, c.col));
  }
}

}  // namespace

namespace {

// The attribute changes of the three colour forms: 16 colours, 8 colours
// with bold for bright, and none (bold and reverse video); from the state
// after a reset (from = -1) or from another attribute.
struct LookCase {
  const char* entry;
  int from;
  uint8_t to;
  const char* bytes;
};
const LookCase LookCases[] = {
    {"xterm-256color", -1, 0x1F, "\\E(B\\E[0;97;44m"},
    {"xterm-256color", 0x1F, 0x70, "\\E[30;47m"},
    {"xterm-256color", 0x1F, 0x9E, "\\E[93;5m"},
    {"xterm", -1, 0x1F, "\\E(B\\E[0;37;44;1m"},
    {"xterm", 0x1F, 0x17, "\\E(B\\E[0;37;44m"},
    {"xterm", 0x17, 0x1F, "\\E[1m"},
    {"vt100", -1, 0x1F, "^O\\E[0;1;7m"},
    {"vt100", -1, 0x07, "\\E[m^O"},
    {"vt100", 0x07, 0x87, "\\E[5m"},
};

TEST(ScreenWriterExact, AttributesChangeOnlyWhatDiffers) {
  for (const LookCase& c : LookCases) {
    SCOPED_TRACE(std::string(c.entry) + " to " + std::to_string(c.to));
    Entry e;
    ASSERT_TRUE(e.Load(c.entry));
    const ColourForm form = ColourFormOf(e.caps);
    ScreenWriter w;
    StartWriter(w, e.caps, form, ScreenCols, ScreenRows);
    std::string out;
    if (c.from >= 0) WriteLook(w, LookOfAttr(static_cast<uint8_t>(c.from), form), out);
    out.clear();
    WriteLook(w, LookOfAttr(c.to, form), out);
    EXPECT_EQ(Escaped(out), c.bytes);
  }
}

}  // namespace
