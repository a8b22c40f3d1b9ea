// The screen writer: keeps the cells the terminal shows and, at each flush,
// sends the cheapest byte sequence that turns them into the wanted cells,
// built from the capabilities of the terminal's terminfo entry and priced in
// bytes (insert and delete character and line, the scroll region, erase,
// repeat, relative and absolute cursor motion, attribute changes only where
// they change).
#pragma once
#include <cstdint>
#include <string>

#include "common/video.h"

// How the terminal shows the PC's colours.
enum class ColourForm {
  Sixteen,  // 16 foregrounds, 8 backgrounds
  Eight,    // 8 colours; a bright foreground is the colour in bold
  None,     // no colours: bright is bold, a coloured background is reverse video
};

// What a terminal can do, read from its terminfo entry. Fixed strings are
// kept with their padding removed; parameterised ones as terminfo formats.
// An empty string is a capability the entry lacks.
struct TermCaps {
  std::string cr, cuf1, cub1, cuu1, cud1, home, el, ich1, dch1, il1, dl1, ind, ri;
  std::string sgr0, bold, blink, rev, civis, cnorm, smcup, rmcup, smkx, rmkx, clear, bel;
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, ich, dch, il, dl, ech, rep, csr, indn, rin;
  std::string setaf, setab, setf, setb;
  bool am = false, xenl = false, bce = false;
  int colours = 0;
};

// Reads the capabilities of the entry that setupterm last loaded.
void ReadTermCaps(TermCaps& caps);

// The look of a cell on the terminal: foreground and background colour
// numbers in the terminal's order (DefaultColour: the terminal's own),
// bold, blink, reverse.
using Look = uint16_t;
constexpr int DefaultColour = 31;
constexpr Look LookBold = 1u << 10, LookBlink = 1u << 11, LookReverse = 1u << 12;
constexpr Look MakeLook(int fg, int bg, Look flags) { return static_cast<Look>(fg | (bg << 5) | flags); }
constexpr int LookFg(Look l) { return l & 31; }
constexpr int LookBg(Look l) { return (l >> 5) & 31; }
// The look of a PC attribute in a colour form (PC colour numbers count blue as
// 1 and red as 4; the terminal's order swaps them).
Look LookOfAttr(uint8_t attr, ColourForm form);

// One cell as the terminal shows it: a code point and its look.
struct ShownCell {
  char32_t cp;
  Look look;
  bool operator==(const ShownCell&) const = default;
};
// A cell the terminal may show anything in (never equal to a wanted cell).
constexpr ShownCell UnknownCell{0xFFFFFFFFu, 0};
// The form in which two cells that look alike compare equal: a blank shows
// only its background (the foreground, when reversed) and keeps its blink,
// so its other parts are dropped.
ShownCell CanonicalCell(ShownCell c);

struct ScreenWriter {
  const TermCaps* caps = nullptr;
  ColourForm form = ColourForm::None;
  int termCols = ScreenCols, termRows = ScreenRows;  // the terminal's size (at least 80 x 25)
  ShownCell shown[ScreenCells];  // what the terminal shows, in canonical form
  int row = -1, col = -1;        // the terminal's cursor, 0-based; -1: not known
  Look sgr = 0;                  // the attributes in force
  bool sgrKnown = false;
  int regionTop = 0, regionBottom = 0;  // the scroll region, 0-based rows
  bool regionFull = true;               // the region is the whole terminal
};

// Sets up a writer for caps and a terminal of cols x rows whose screen is in
// an unknown state (every cell unknown, attributes and cursor unknown).
void StartWriter(ScreenWriter& w, const TermCaps& caps, ColourForm form, int cols, int rows);
// The colour form the capabilities give.
ColourForm ColourFormOf(const TermCaps& caps);

// The scroll region may be anything (a child program ran): the next clear sets it.
void ForgetRegion(ScreenWriter& w);
// Appends to out the bytes that clear the terminal and mark every cell
// blank in the terminal's own colours.
void WriteClear(ScreenWriter& w, std::string& out);
// Appends to out the bytes that make the terminal show want (ScreenCells
// cells, real looks) and leave its cursor at (row, col), 0-based; with
// moveCursor false the cursor is left where the writing ended.
void WriteFrame(ScreenWriter& w, const ShownCell* want, int row, int col, bool moveCursor, std::string& out);
// Appends the bytes that put back the attributes and the scroll region the
// terminal had before the writer (sgr0, the whole terminal as region).
void WriteNeutral(ScreenWriter& w, std::string& out);
// Moves the terminal's cursor to (row, col), 0-based, the cheapest way.
void WriteMove(ScreenWriter& w, int row, int col, std::string& out);
// Sets the attributes to look.
void WriteLook(ScreenWriter& w, Look look, std::string& out);

// A capability string with up to two parameters, its padding removed
// (terminfo's tparm and tputs); "" when the capability is missing.
std::string ExpandCap(const std::string& format, int p1 = 0, int p2 = 0);
