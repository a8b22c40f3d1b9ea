// The byte editor and its draw mode. Characters go into the text through the
// ordinary typing operation, so insert or overwrite mode, the full-line
// refusal, the block's columns and the repaint of the row behave as for a
// typed key. The hardware cursor waits on the message row; the text cursor's
// cell is remembered and shown highlighted.
#include "editor/files/byte_editor.h"

#include <cstdint>
#include <string>

#include "common/cp437.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/video.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/core/editing.h"
#include "editor/text/text_chars.h"
#include "editor/core/movement.h"
#include "editor/core/view.h"
#include "editor/core/state.h"
#include "editor/screen/ascii_table.h"
#include "editor/screen/calculator.h"
#include "editor/screen/help.h"
#include "editor/screen/screen.h"

namespace {

enum class ByteMode { Ascii, Hex, Draw };
enum class Move { Home, Up, PgUp, Left, Right, End, Down, PgDn };

constexpr int FieldColumn = 32;  // where the typed digits stand on row 24
constexpr int CharSets = 4;

// The eleven box characters of each char set, in the order top-left corner,
// horizontal, top tee, top-right corner, vertical, left tee, cross, right
// tee, bottom-left corner, bottom tee, bottom-right corner.
constexpr uint8_t BoxChars[CharSets][11] = {
    {218, 196, 194, 191, 179, 195, 197, 180, 192, 193, 217},
    {201, 205, 203, 187, 186, 204, 206, 185, 200, 202, 188},
    {219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 219},
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
};
const char* const HorizontalPair[CharSets] = {"\xC4\xC4", "\xCD\xCD", "\xDB\xDB", "  "};

// The strokes a drawn cell has: bits of the directions its lines leave in.
constexpr int Up = 1, Down = 2, LeftSide = 4, RightSide = 8;
// Position (1..11) in BoxChars of the character with those strokes; a lone
// stroke is drawn as the whole line.
constexpr int PositionOfStrokes[16] = {
    5,   // none (never asked)
    5,   // up
    5,   // down
    5,   // up, down
    2,   // left
    11,  // up, left
    4,   // down, left
    8,   // up, down, left
    2,   // right
    9,   // up, right
    1,   // down, right
    6,   // up, down, right
    2,   // left, right
    10,  // up, left, right
    3,   // down, left, right
    7,   // all four
};

// Screen characters that join a line drawn next to them, by where the
// neighbour lies: each set holds the characters with a stroke towards the
// drawn cell.
struct JoinSet {
  uint8_t single[7], dbl[7];
};
constexpr JoinSet RightNeighbour = {{180, 191, 193, 194, 196, 197, 217}, {185, 187, 188, 202, 203, 205, 206}};
constexpr JoinSet BelowNeighbour = {{179, 180, 192, 193, 195, 197, 217}, {185, 186, 188, 200, 202, 204, 206}};
constexpr JoinSet LeftNeighbour = {{192, 193, 194, 195, 196, 197, 218}, {200, 201, 202, 203, 204, 205, 206}};
constexpr JoinSet AboveNeighbour = {{179, 180, 191, 194, 195, 197, 218}, {185, 186, 187, 201, 203, 204, 206}};

// Everything one run of the byte editor knows.
struct ByteEditorState {
  ByteMode mode = ByteMode::Ascii;
  bool pen = true;              // DRAW: arrows draw (true) or only move
  size_t digitLimit = 3;        // 3 in ASCII and DRAW, 2 in HEX
  std::string digits;           // the code typed so far
  int charSet = 0;              // 0 single, 1 double, 2 solid, 3 blank
  int textCol = 1, row = 1;     // the highlighted character: text column, screen row
  int cursorCol = 1, cursorRow = 1;  // the text cursor's screen position
  bool overwriteForced = false; // DRAW switched insert mode off and will switch it on
  // The highlighted cell and the colour it had before.
  bool lit = false;
  int litCol = 0, litRow = 0;
  uint8_t litAttr = 0;
};

const char* ModeName(ByteMode m) {
  switch (m) {
    case ByteMode::Ascii: return "ASCII";
    case ByteMode::Hex: return "HEX  ";
    default: return "DRAW ";
  }
}

// The text cursor's place, taken from the hardware cursor standing on it.
void Remember(ByteEditorState& s) {
  s.textCol = CurrentColumn();
  s.row = WhereY();
  s.cursorCol = WhereX();
  s.cursorRow = WhereY();
}

void ToRememberedCell(const ByteEditorState& s) { GotoXY(s.cursorCol, s.cursorRow); }

int CellColumn(const ByteEditorState& s) { return s.textCol + Ed.Active.Win.Left - Ed.Active.LeftCol + 1; }

// Gives the highlighted cell back the colour it had, unless a repaint has
// already done so.
void TakeHighlightOff(ByteEditorState& s) {
  if (!s.lit) return;
  s.lit = false;
  if (CellAttr(s.litCol, s.litRow) != Settings.ByteEditColor) return;
  const int cell = (s.litRow - 1) * ScreenCols + s.litCol - 1;
  const char32_t shown = CellPoints[cell];  // a UTF-8 text's character stays
  FASTDISPLAY(s.litCol, s.litRow, s.litAttr, std::string(1, static_cast<char>(CellChar(s.litCol, s.litRow))));
  StoreCellPoint(cell, shown);
}

// A cell's character as a PC byte: a UTF-8 text's cells show characters,
// which the strokes of draw mode join as the PC's box characters (0: none).
uint8_t CellPcChar(int col, int row) {
  const char32_t cp = CellPoints[(row - 1) * ScreenCols + col - 1];
  if (!cp) return CellChar(col, row);
  const int pc = PcByteOf(cp);
  return pc < 0 ? 0 : static_cast<uint8_t>(pc);
}

// The PC code the byte editor shows for byte c of the active text: a UTF-8
// text's character by its PC code; -1 for one the PC lacks, whose byte in
// the text's table is no code (typed, it gives the PC's character of it).
int ShownCode(uint8_t c) {
  if (c < 128 || Ed.Active.Form == TextForm::Pc) return c;
  return PcByteOf(TextCodePoint(Ed.Active, c));
}

// Shows ch highlighted on the remembered cell, keeping the colour the cell
// was painted in (text, or the marked block's) for when the highlight goes.
void Highlight(ByteEditorState& s, uint8_t ch) {
  const int col = CellColumn(s);
  if (col < 1 || col > ScreenCols || s.row < 1 || s.row > ScreenRows) return;
  const bool same = s.lit && s.litCol == col && s.litRow == s.row;
  if (!same) TakeHighlightOff(s);
  const uint8_t attr = CellAttr(col, s.row);
  if (!same || attr != Settings.ByteEditColor) s.litAttr = attr;
  s.lit = true;
  s.litCol = col;
  s.litRow = s.row;
  FASTDISPLAY(col, s.row, Settings.ByteEditColor, std::string(1, static_cast<char>(ch)));
  ShowTextCells(Ed.Active, col, s.row, 1, Settings.ControlColor);
}

// The typed digits on row 24 at the field's column, the cursor after them.
void ShowDigits(const ByteEditorState& s) {
  FASTDISPLAY(FieldColumn, MessageRow, Settings.AlarmHi, s.digits);
  GotoXY(FieldColumn + static_cast<int>(s.digits.size()), MessageRow);
}

// Row 24: the character under the text cursor with its codes, the mode and,
// in DRAW, the char set's sample. Digits typed and not yet entered stay in
// view, so that what Enter will type is what the row shows.
void ShowByteStatus(ByteEditorState& s) {
  const uint8_t alarm = Settings.AlarmHi, field = Settings.ByteEditColor;
  WriteField(1, MessageRow, 1, alarm, "ByteEdit:  C=  H=   A=    Next=   ");
  const LineRec* l = Ed.Active.CurLine;
  if (s.textCol > l->len) {
    FASTDISPLAY(14, MessageRow, field, " ");
    Highlight(s, ' ');
  } else {
    const uint8_t c = l->text[s.textCol - 1];
    FASTDISPLAY(14, MessageRow, field, std::string(1, static_cast<char>(c)));
    ShowTextCells(Ed.Active, 14, MessageRow, 1, field);
    if (const int code = ShownCode(c); code >= 0) {
      FASTDISPLAY(18, MessageRow, field, HexByte(static_cast<uint8_t>(code)));
      FASTDISPLAY(23, MessageRow, field, std::to_string(code));
    }
    Highlight(s, c);
  }
  FASTDISPLAY(40, MessageRow, alarm, std::string("Mode: ") + ModeName(s.mode));
  FASTDISPLAY(52, MessageRow, alarm,
              s.mode == ByteMode::Draw ? std::string("[") + HorizontalPair[s.charSet] + "]" : std::string(4, ' '));
  ShowDigits(s);
}

void ByteMove(ByteEditorState& s, Move m) {
  TakeHighlightOff(s);
  ToRememberedCell(s);
  switch (m) {
    case Move::Home: LineHome(); break;
    case Move::Up: CursorUp(); break;
    case Move::PgUp: PageUp(); break;
    case Move::Left: CursorLeft(); break;
    case Move::Right: CursorRight(); break;
    case Move::End: LineEnd(); break;
    case Move::Down: CursorDown(); break;
    case Move::PgDn: PageDown(); break;
  }
  Remember(s);
  ShowPosition(Ed.Active);
  ShowByteStatus(s);
}

// ---------------------------------------------------------------- codes

// The code the digits give in the mode, or -1 when they give none (no
// digits, not a number, more than 255).
int DigitsValue(const ByteEditorState& s) {
  if (s.digits.empty()) return -1;
  if (s.mode == ByteMode::Hex) {
    if (s.digits.size() > 2) return -1;
    int v = 0;
    for (char d : s.digits) {
      int n = d >= '0' && d <= '9' ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
      if (n < 0) return -1;
      v = v * 16 + n;
    }
    return v;
  }
  int v = 0;
  for (char d : s.digits) {
    if (d < '0' || d > '9') return -1;
    v = v * 10 + (d - '0');
  }
  return v <= 255 ? v : -1;
}

// Codes that are line ends or the end of the text in a text file (LF, CR,
// Ctrl-Z): typed into a line they would split it or cut the text short when
// the file is read again, here or by any other program. They are not typed.
std::string RefusalFor(int code) {
  if (code == 10 || code == 13) return "*** Code " + std::to_string(code) + " ends a line in a text file! ***";
  if (code == 26) return "*** Code 26 ends a text file! ***";
  return std::string();
}

void RefuseEntry(ByteEditorState& s, const std::string& text) {
  WriteField(1, MessageRow, 1, Settings.AlarmHi, text);
  Beep(2000);
  Delay(Settings.MessageDelay);
  s.digits.clear();
}

void EnterCode(ByteEditorState& s) {
  const int code = DigitsValue(s);
  if (code < 0) {
    RefuseEntry(s, "*** ERROR - RETRY! ***");
  } else if (std::string refusal = RefusalFor(code); !refusal.empty()) {
    RefuseEntry(s, refusal);
  } else {
    ToRememberedCell(s);
    TypeChar(static_cast<uint8_t>(code));
    Remember(s);
    s.digits.clear();
    ShowPosition(Ed.Active);
  }
  ShowByteStatus(s);
}

void TypeDigit(ByteEditorState& s, char d) {
  if (s.digits.size() >= s.digitLimit) return;
  s.digits += d;
  ShowDigits(s);
}

void DropDigit(ByteEditorState& s) {
  if (!s.digits.empty()) s.digits.pop_back();
  FASTDISPLAY(FieldColumn + static_cast<int>(s.digits.size()), MessageRow, Settings.AlarmHi, " ");
  FASTDISPLAY(FieldColumn, MessageRow, Settings.AlarmHi, s.digits);
  GotoXY(FieldColumn, MessageRow);
}

// ---------------------------------------------------------------- draw

// True when the screen cell at (dx, dy) from the cursor joins a line drawn
// on the cursor's cell. Only cells of the active window are asked: the other
// window, the divider and the status rows never join.
bool Connects(const ByteEditorState& s, int dx, int dy, const JoinSet& set) {
  const int col = WhereX() + dx, row = WhereY() + dy;
  if (col <= Ed.Active.Win.Left || col > Ed.Active.Win.Right || row < Ed.Active.Win.Top || row > Ed.Active.Win.Bottom) return false;
  const uint8_t c = CellPcChar(col, row);
  switch (s.charSet) {
    case 0:
      for (uint8_t j : set.single)
        if (c == j) return true;
      return false;
    case 1:
      for (uint8_t j : set.dbl)
        if (c == j) return true;
      return false;
    case 2: return c == 219;
    default: return c == ' ';
  }
}

// Draws on the remembered cell for a move in direction `stroke`: the stroke
// towards the move, and one towards each neighbour that joins. Leaves the
// remembered cell on the drawn character (for Right, on the one after it).
void Draw(ByteEditorState& s, int stroke) {
  ToRememberedCell(s);
  int strokes = stroke;
  if (stroke != RightSide && Connects(s, 1, 0, RightNeighbour)) strokes |= RightSide;
  if (stroke != Down && Connects(s, 0, 1, BelowNeighbour)) strokes |= Down;
  if (stroke != LeftSide && Connects(s, -1, 0, LeftNeighbour)) strokes |= LeftSide;
  if (stroke != Up && Connects(s, 0, -1, AboveNeighbour)) strokes |= Up;
  const int drawnCol = CurrentColumn();
  TypeChar(BoxChars[s.charSet][PositionOfStrokes[strokes] - 1]);
  Remember(s);
  // Back onto the drawn cell, unless the typing could not move on (the
  // line's last column).
  if (stroke != RightSide && s.textCol > drawnCol) {
    ByteMove(s, Move::Left);
  } else {
    ShowPosition(Ed.Active);
    ShowByteStatus(s);
  }
}

// ---------------------------------------------------------------- modes

void NextMode(ByteEditorState& s) {
  s.pen = true;
  switch (s.mode) {
    case ByteMode::Ascii:
      s.mode = ByteMode::Hex;
      s.digitLimit = 2;
      break;
    case ByteMode::Hex:
      s.mode = ByteMode::Draw;
      s.digitLimit = 3;
      if (Ed.Active.InsertStatus == "Isrt") {
        ToggleInsert();
        s.overwriteForced = true;
      }
      ShowByteStatus(s);
      return;
    case ByteMode::Draw:
      s.mode = ByteMode::Ascii;
      s.digitLimit = 3;
      break;
  }
  if (s.overwriteForced) {
    ToggleInsert();
    s.overwriteForced = false;
  }
  ShowByteStatus(s);
}

void MoveOrDraw(ByteEditorState& s, Move m, int stroke) {
  if (s.mode == ByteMode::Draw && s.pen) {
    Draw(s, stroke);
    if (m == Move::Right) return;
  }
  ByteMove(s, m);
}

}  // namespace

void ByteEditor() {
  ByteEditorState s;
  Remember(s);
  ShowByteStatus(s);
  for (bool open = true; open;) {
    KeyCode k = GetKey();
    if (k < 1 || k > KeyMapWords) continue;
    k = KeyMapEntry(k);
    const bool inDraw = s.mode == ByteMode::Draw;
    switch (k) {
      case Key::Backspace:
        if (!inDraw) DropDigit(s);
        break;
      case Key::Enter:
        if (!inDraw) EnterCode(s);
        break;
      case Key::Esc:
      case Key::CtrlF7:
        s.digits.clear();
        if (s.overwriteForced) ToggleInsert();
        open = false;
        break;
      case Key::F1:
        ShowHelp(HelpPage::ByteEditor);
        ShowByteStatus(s);  // a box refused for want of room leaves its message on row 24
        break;
      case Key::F2:
      case Key::CtrlF1:
        AsciiTable(Settings.AsciiX, Settings.AsciiY);
        ShowByteStatus(s);
        break;
      case Key::F3: NextMode(s); break;
      case Key::F4:
        if (inDraw) {
          s.charSet = (s.charSet + 1) % CharSets;
          FASTDISPLAY(53, MessageRow, Settings.AlarmHi, HorizontalPair[s.charSet]);
        }
        break;
      case Key::F5:
      case Key::CtrlF8:
        Calculator(Settings.CalcX, Settings.CalcY);
        ShowByteStatus(s);
        break;
      case Key::F6: s.pen = !s.pen; break;
      case Key::Home: ByteMove(s, Move::Home); break;
      case Key::End: ByteMove(s, Move::End); break;
      case Key::PgUp:
        if (!inDraw) ByteMove(s, Move::PgUp);
        break;
      case Key::PgDn:
        if (!inDraw) ByteMove(s, Move::PgDn);
        break;
      case Key::Ins:
        if (!inDraw) ToggleInsert();
        break;
      case Key::Up: MoveOrDraw(s, Move::Up, Up); break;
      case Key::Left: MoveOrDraw(s, Move::Left, LeftSide); break;
      case Key::Down: MoveOrDraw(s, Move::Down, Down); break;
      case Key::Right: MoveOrDraw(s, Move::Right, RightSide); break;
      default:
        if (k >= 'a' && k <= 'f') k = static_cast<KeyCode>(k - 'a' + 'A');
        if (k >= '0' && k <= '9' && !inDraw) TypeDigit(s, static_cast<char>(k));
        if (k >= 'A' && k <= 'F' && s.mode == ByteMode::Hex) TypeDigit(s, static_cast<char>(k));
        break;
    }
  }
  TakeHighlightOff(s);
  ToRememberedCell(s);
  Repaint(RepaintArea::Both);
  Ed.LastClockSecond = -1;  // the repaint blanked the clock: the main loop shows it again at once
}

void ByteEditorCommand() { ByteEditor(); }
