// A model of a terminal for the tests: it takes the bytes a program sends and
// keeps the screen they make, as an ANSI terminal (xterm, tmux, screen, the
// Linux console, a VT100) would. It accepts only the sequences that the
// capabilities of one terminfo entry produce (an entry without insert
// character gets no ICH), and notes the first thing it does not know.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "common/screen_writer.h"

// Turns a program's output bytes into a grid of cells that a test can compare with what it
// expects. The constructor collects the forms of the sequences the entry can produce; Feed then
// runs each byte through a small state machine, which hands characters to Print and finished
// sequences to EscDone or CsiDone. Those two check a sequence against the collected forms, note an
// unknown one through Fail, and still apply it if they can. Parser state, cursor, pen and margins
// last from one Feed to the next, so a sequence or character may be split between calls. Rows and
// columns count from 0 here, from 1 in the sequences.
struct VtCell {
  char32_t cp = U' ';
  int fg = -1, bg = -1;  // -1: the terminal's own colour
  bool bold = false, blink = false, reverse = false, other = false;
};

class VtModel {
 public:
  VtModel(const TermCaps& caps, int cols, int rows) : caps_(caps), cols_(cols), rows_(rows) {
    cells_.assign(static_cast<size_t>(cols * rows), VtCell{});
    bottom_ = rows - 1;
    // The sequences the entry's capabilities produce, as their final byte
    // with any private mark and intermediates: what this terminal is known to do.
    for (const std::string* s : {&caps.cr, &caps.cuf1, &caps.cub1, &caps.cuu1, &caps.cud1, &caps.home, &caps.el,
                                 &caps.ich1, &caps.dch1, &caps.il1, &caps.dl1, &caps.ind, &caps.ri, &caps.sgr0,
                                 &caps.bold, &caps.blink, &caps.rev, &caps.civis, &caps.cnorm, &caps.smcup,
                                 &caps.rmcup, &caps.smkx, &caps.rmkx, &caps.clear, &caps.bel})
      Learn(*s);
    // Several numbers are tried because an entry may write small and large parameters in different
    // forms, as colours often are. Forms that differ only in their digits fall together in Key.
    for (const std::string* s : {&caps.cup, &caps.hpa, &caps.vpa, &caps.cuf, &caps.cub, &caps.cuu, &caps.cud,
                                 &caps.ich, &caps.dch, &caps.il, &caps.dl, &caps.ech, &caps.csr, &caps.indn,
                                 &caps.rin, &caps.setaf, &caps.setab, &caps.setf, &caps.setb})
      for (int p : {1, 3, 12, 200}) Learn(ExpandCap(*s, p, p + 1));
    // The expansion may begin with the character itself; Learn passes over anything before an ESC.
    Learn(ExpandCap(caps.rep, 'A', 5));
    // Our own, outside terminfo: the cursor's shape, paste mode, synchronized output.
    for (const char* s : {"\033[4 q", "\033[2 q", "\033[0 q", "\033[?2004h", "\033[?2004l", "\033[?2026h",
                          "\033[?2026l", "\033[?2026$p"})
      Learn(s);
  }

  void Feed(const std::string& bytes) {
    // As unsigned char, bytes from 0x80 up stay positive in the range tests of Byte.
    for (unsigned char c : bytes) Byte(c);
  }

  // Cells lie row after row; the caller must keep row and col inside the screen, as nothing is
  // checked here.
  const VtCell& Cell(int row, int col) const { return cells_[static_cast<size_t>(row * cols_ + col)]; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return alt_; }
  // The first sequence or byte the model did not expect, "" when none.
  const std::string& Error() const { return error_; }

 private:
  // Drops the digits and semicolons, so "ESC [ 12;40 H" becomes "[H" and "ESC [ ?2004 h" becomes
  // "[?h". The check therefore covers the kind of sequence and not its numbers: once one private
  // mode is learned, the others pass too. A sequence without "[" is its own key, ESC included.
  static std::string Key(const std::string& seq) {
    // ESC [ params... -> "[" + private marks + intermediates + final.
    std::string key;
    if (seq.size() < 2) return seq;
    if (seq[1] != '[') return seq;
    key = "[";
    for (size_t i = 2; i < seq.size(); ++i) {
      char c = seq[i];
      if ((c >= '0' && c <= '9') || c == ';') continue;
      key += c;
    }
    return key;
  }
  // Cuts a capability into its sequences: "ESC ( B ESC [ m" gives "ESC ( B" and "[m". One that
  // ends before its final byte is not stored.
  void Learn(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\033' || i + 1 >= s.size()) continue;
      size_t j = i + 1;
      if (s[j] == '[') {
        ++j;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      } else {
        while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
      }
      if (j < s.size()) known_.insert(Key(s.substr(i, j + 1 - i)));
      // Resumes after the final byte, which belongs to the sequence just taken.
      i = j;
    }
  }

  void Fail(const std::string& what) {
    // The first error is kept because later ones may only follow from it.
    if (error_.empty()) error_ = what;
  }

  VtCell Blank() const {
    VtCell b;
    // With bce an erased cell takes the pen's colours, but not its bold, blink or reverse; without
    // it the cell has the terminal's own colours.
    if (caps_.bce) {
      b.bg = pen_.bg;
      b.fg = pen_.fg;
    }
    return b;
  }
  VtCell& At(int row, int col) { return cells_[static_cast<size_t>(row * cols_ + col)]; }

  // Both margins are inclusive. Rows are copied from the top down, so each is read before it is
  // overwritten; ScrollDown goes the other way for the same reason.
  void ScrollUp(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int r = top; r < bottom; ++r)
        for (int c = 0; c < cols_; ++c) At(r, c) = At(r + 1, c);
      for (int c = 0; c < cols_; ++c) At(bottom, c) = Blank();
    }
  }
  void ScrollDown(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int r = bottom; r > top; --r)
        for (int c = 0; c < cols_; ++c) At(r, c) = At(r - 1, c);
      for (int c = 0; c < cols_; ++c) At(top, c) = Blank();
    }
  }
  void LineFeed() {
    // Only the bottom margin scrolls. A cursor below the region moves down to the last row and
    // stays there, and the column is kept in every case.
    if (row_ == bottom_)
      ScrollUp(top_, bottom_, 1);
    else if (row_ < rows_ - 1)
      ++row_;
  }

  void Print(char32_t cp) {
    // The wrap put off by the last column happens only now. On 80 columns the 80th character
    // leaves the cursor at column 79; the 81st goes to column 0 of the next row, while a carriage
    // return in between stays on the same row.
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 0;
      LineFeed();
    }
    VtCell c = pen_;
    c.cp = cp;
    At(row_, col_) = c;
    last_ = cp;
    // Without xenl the wrap comes at once, so filling the bottom right cell scrolls. Without am
    // the cursor stays and the next character overwrites this one.
    if (col_ == cols_ - 1) {
      if (caps_.am && caps_.xenl) {
        wrapPending_ = true;
      } else if (caps_.am) {
        col_ = 0;
        LineFeed();
      }
    } else {
      ++col_;
    }
  }

  void Byte(unsigned char c) {
    if (state_ == Utf8) {
      if ((c & 0xC0) != 0x80) {
        Fail("broken UTF-8");
        // There is no return here: the byte that broke the character is handled afresh below, so
        // an ESC still opens its sequence.
        state_ = Ground;
      } else {
        cp_ = (cp_ << 6) | (c & 0x3F);
        if (--need_ == 0) {
          state_ = Ground;
          Print(cp_);
        }
        return;
      }
    }
    if (state_ == Esc) {
      seq_ += static_cast<char>(c);
      if (c == '[') {
        state_ = Csi;
        return;
      }
      if (c >= 0x20 && c <= 0x2F) return;  // an intermediate: more follows
      state_ = Ground;
      EscDone();
      return;
    }
    if (state_ == Csi) {
      seq_ += static_cast<char>(c);
      if (c >= 0x40 && c <= 0x7E) {
        state_ = Ground;
        CsiDone();
      }
      return;
    }
    if (c == 0x1B) {
      state_ = Esc;
      seq_ = "\033";
      return;
    }
    if (c >= 0xC0) {
      state_ = Utf8;
      need_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      // The lead byte gives the top bits, each later byte six more: E2 82 AC starts with 2, then
      // gives 0x82, then 0x20AC, the euro sign.
      cp_ = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
      return;
    }
    if (c >= 0x80) {
      Fail("stray byte");
      return;
    }
    if (c >= 0x20) {
      Print(c);
      return;
    }
    switch (c) {
      case '\r': col_ = 0; wrapPending_ = false; break;
      case '\n': wrapPending_ = false; LineFeed(); break;
      case '\b': if (col_ > 0) --col_; wrapPending_ = false; break;
      case '\a': case 0x0E: case 0x0F: break;
      default: Fail("control byte " + std::to_string(c));
    }
  }

  void EscDone() {
    if (!known_.count(seq_)) Fail("unknown " + Printable(seq_));
    if (seq_ == "\033M") {
      wrapPending_ = false;
      // At the top margin the region moves down under a cursor that stays; elsewhere the cursor
      // goes up, stopping at row 0.
      if (row_ == top_)
        ScrollDown(top_, bottom_, 1);
      else if (row_ > 0)
        --row_;
    } else if (seq_ == "\033D") {
      LineFeed();
    } else if (seq_ == "\033=" || seq_ == "\033>" || seq_ == "\033(B") {
    } else {
      Fail("unmodelled " + Printable(seq_));
    }
  }

  static std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\033' ? std::string("\\E") : std::string(1, c);
    return out;
  }

  void CsiDone() {
    const std::string key = Key(seq_);
    if (!known_.count(key)) Fail("unknown " + Printable(seq_));
    std::vector<int> p;
    bool priv = false;
    std::string inter;
    // -1 marks a parameter left out: "ESC [ ;5 H" gives -1 and 5.
    int cur = -1;
    for (size_t i = 2; i + 1 < seq_.size(); ++i) {
      char c = seq_[i];
      if (c >= '0' && c <= '9') {
        cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      } else if (c == ';') {
        p.push_back(cur);
        cur = -1;
      } else if (c == '?') {
        priv = true;
      } else {
        inter += c;
      }
    }
    p.push_back(cur);
    // A missing parameter and a 0 both take the default, so "ESC [ 0 C" moves one column.
    auto arg = [&](size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
    const char f = seq_.back();
    if (!inter.empty()) return;  // the cursor's shape, a mode question: nothing on the screen
    if (priv) {
      for (int m : p) {
        bool on = f == 'h';
        if (f != 'h' && f != 'l') continue;  // the Linux console's cursor type (ESC [ ? n c)
        if (m == 25) cursorVisible_ = on;
        // Asking for the screen already shown changes nothing; a second switch would otherwise
        // blank it or lose the saved cursor.
        if (m == 1049 && on != alt_) {
          alt_ = on;
          // The main screen waits in other_ and comes back unchanged, while the alternate one is
          // blanked at each entry.
          std::swap(cells_, other_);
          if (cells_.empty()) cells_.assign(static_cast<size_t>(cols_ * rows_), VtCell{});
          if (on) {
            savedRow_ = row_;
            savedCol_ = col_;
            cells_.assign(static_cast<size_t>(cols_ * rows_), VtCell{});
          } else {
            row_ = savedRow_;
            col_ = savedCol_;
          }
        }
      }
      return;
    }
    const int n = arg(0, 1);
    switch (f) {
      // Returns before the pending wrap is cleared, so a colour change between the last column and
      // the next character does not cancel the wrap.
      case 'm': Sgr(p); return;
      case 'h': case 'l': case 't': return;  // tmux's cursor visibility (34), window titles
      default: break;
    }
    wrapPending_ = false;
    switch (f) {
      case 'H': case 'f':
        row_ = std::min(arg(0, 1), rows_) - 1;
        col_ = std::min(arg(1, 1), cols_) - 1;
        break;
      // A margin stops the cursor only when it starts on the inner side of it; these moves do not
      // scroll.
      case 'A': row_ = std::max(row_ >= top_ ? top_ : 0, row_ - n); break;
      case 'B': row_ = std::min(row_ <= bottom_ ? bottom_ : rows_ - 1, row_ + n); break;
      case 'C': col_ = std::min(cols_ - 1, col_ + n); break;
      case 'D': col_ = std::max(0, col_ - n); break;
      case 'G': case '`': col_ = std::min(n, cols_) - 1; break;
      case 'd': row_ = std::min(n, rows_) - 1; break;
      case '@':
        // Runs from the right so that each cell is read before it is overwritten. With 10 columns,
        // the cursor at 2 and n = 3, cell 9 takes cell 6, cell 5 takes cell 2, and cells 2 to 4
        // become blank.
        for (int c = cols_ - 1; c >= col_; --c) At(row_, c) = c - n >= col_ ? At(row_, c - n) : Blank();
        break;
      case 'P':
        for (int c = col_; c < cols_; ++c) At(row_, c) = c + n < cols_ ? At(row_, c + n) : Blank();
        break;
      case 'X':
        for (int c = col_; c < std::min(cols_, col_ + n); ++c) At(row_, c) = Blank();
        break;
      case 'K': {
        int mode = arg(0, 0);
        int from = mode == 0 ? col_ : 0, to = mode == 1 ? col_ + 1 : cols_;
        for (int c = from; c < to; ++c) At(row_, c) = Blank();
        break;
      }
      case 'J': {
        int mode = arg(0, 0);
        for (int r = 0; r < rows_; ++r)
          for (int c = 0; c < cols_; ++c) {
            bool after = r > row_ || (r == row_ && c >= col_);
            if (mode == 2 || (mode == 0 && after) || (mode == 1 && !after)) At(r, c) = Blank();
          }
        break;
      }
      case 'L':
        // The cursor's row serves as the top of the scroll, so the rows above it keep their place;
        // outside the margins no row moves.
        if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
        col_ = 0;
        break;
      case 'M':
        if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
        col_ = 0;
        break;
      case 'S': ScrollUp(top_, bottom_, n); break;
      case 'T': ScrollDown(top_, bottom_, n); break;
      case 'r':
        // On 24 rows "ESC [ 2;10 r" sets rows 1 to 9, and a bare "ESC [ r" the whole screen. The
        // cursor goes home, so a program must place it again afterwards.
        top_ = arg(0, 1) - 1;
        bottom_ = std::min(arg(1, rows_), rows_) - 1;
        row_ = col_ = 0;
        break;
      case 'b':
        // As tmux 3.3a does: only an ASCII character is repeated.
        if (last_ < 0x80)
          for (int i = 0; i < n; ++i) Print(last_);
        break;
      default: Fail("unmodelled " + Printable(seq_));
    }
  }

  // Attributes add up in the pen until a 0, or an empty parameter, resets them all.
  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int v = p[i] < 0 ? 0 : p[i];
      if (v == 0) {
        pen_ = VtCell{};
      } else if (v == 1) {
        pen_.bold = true;
      } else if (v == 5) {
        pen_.blink = true;
      } else if (v == 7) {
        pen_.reverse = true;
      } else if (v >= 30 && v <= 37) {
        pen_.fg = v - 30;
      } else if (v >= 40 && v <= 47) {
        pen_.bg = v - 40;
      } else if (v >= 90 && v <= 97) {
        pen_.fg = v - 90 + 8;
      } else if (v >= 100 && v <= 107) {
        pen_.bg = v - 100 + 8;
      } else if (v == 39) {
        pen_.fg = -1;
      } else if (v == 49) {
        pen_.bg = -1;
      } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        (v == 38 ? pen_.fg : pen_.bg) = p[i + 2];
        // Skips the 5 and the colour number: in "38;5;200;1" the 5 would otherwise turn on blink.
        i += 2;
      } else {
        // An attribute the model does not draw marks the cells instead of raising an error, so a
        // test can look for it.
        pen_.other = true;
      }
    }
  }

  enum State { Ground, Esc, Csi, Utf8 };
  // Held by reference and read while bytes arrive, so the caller's TermCaps must outlive the
  // model.
  const TermCaps& caps_;
  int cols_, rows_;
  std::vector<VtCell> cells_, other_;
  std::set<std::string> known_;
  std::string seq_, error_;
  State state_ = Ground;
  char32_t cp_ = 0, last_ = U' ';
  int need_ = 0;
  int row_ = 0, col_ = 0, top_ = 0, bottom_ = 0, savedRow_ = 0, savedCol_ = 0;
  bool wrapPending_ = false, cursorVisible_ = true, alt_ = false;
  VtCell pen_;
};
