#include "customizer/colors.h"

#include <string>
#include <vector>

#include "customizer/console.h"
#include "customizer/state.h"
#include "customizer/windows.h"

namespace {
const std::vector<std::string> ColorsMenuItems = {
    "Text color (1)",          "Copy/move block color (1)", "Control line color (1)", "Help screen colors",
    "Boilerplate colors",      "Ascii table text colors",   "Alarms screens colors",  "Calculator colors",
    "Directory colors",        "EXIT"};
constexpr int ColorsMenuSize = 10;
constexpr uint8_t KeyF1 = 59, KeyF2 = 60, KeyF3 = 61, KeyUp = 72, KeyLeft = 75, KeyRight = 77, KeyDown = 80,
                  KeyEnter = 13, KeyEsc = 27;
constexpr uint8_t Blink = 0x80;
constexpr int BlinkCells = 4;  // the 3-character cell and the column after it

// The attribute being picked, or none (the group dialog's keys).
enum class Pick { Keys = 0, Hilite = 1, Lolite = 2, Border = 3 };

// The dialog in progress: its kind, the three attributes being chosen (the
// caller's, by reference) and the grid marker (column c, row r of the window).
struct ColorDialog {
  ColorKind stype = ColorKind::Single;
  uint8_t* hi = nullptr;
  uint8_t* lo = nullptr;
  uint8_t* br = nullptr;
  // c moves in steps of 4 through 4..64 for the 16 text colours, r in steps of 1 through 4..11 for
  // the 8 backgrounds.
  int c = 4, r = 4;
};
ColorDialog Dlg;

uint8_t LowByte(int16_t w) { return static_cast<uint8_t>(static_cast<uint16_t>(w) & 0xFF); }

// Sets or clears the blink bit of the 4 cells from the cursor on; the cursor
// is put back where it was.
void BlinkMarker(bool on) {
  int x = WhereX(), y = WhereY();
  for (int i = 0; i < BlinkCells; ++i) {
    GotoXY(x + i, y);
    BlinkChar(on);
  }
  GotoXY(x, y);
}

void PlaceMarker() {
  ConGotoXY(Dlg.c, Dlg.r + 3);
  BlinkMarker(true);
}

// Drawn with the attributes being chosen, so every redraw previews the current choice.
void ColorKeyBox(Pick which) {
  DRAW_BOX(15, 10, 64, 14, *Dlg.br);
  FASTDISPLAY(16, 12, *Dlg.lo, "  Enter <Return> to select --- <ESC> to Ignore  ");
  FASTDISPLAY(24, 12, *Dlg.hi, "<Return>");
  FASTDISPLAY(47, 12, *Dlg.hi, "<Esc>");
  if (which == Pick::Keys) {
    FASTDISPLAY(16, 11, *Dlg.lo, "   F1=Text Hilite  F2=Text Lolite  F3=Border    ");
    FASTDISPLAY(16, 13, *Dlg.lo, "         For selecting multiple colors          ");
    return;
  }
  FASTDISPLAY(16, 11, *Dlg.lo, "  * * *   Move Cursor to Select Colors   * * *  ");
  FASTDISPLAY(16, 13, *Dlg.lo, std::string(48, ' '));
  // Indexed by which - 1, so Hilite uses entry 0. Pick::Keys would give -1, but it has already
  // returned above.
  static const char* const Selecting[] = {"Selecting Text Hilite", "Selecting Text Lolite", "  Selecting Border   "};
  FASTDISPLAY(28, 13, *Dlg.lo,
              Dlg.stype == ColorKind::Group ? Selecting[static_cast<int>(which) - 1] : "Selecting General Color");
}

void PickColor(Pick which, uint8_t& a) {
  const uint8_t keptHi = *Dlg.hi, keptLo = *Dlg.lo, keptBr = *Dlg.br;
  // An attribute with the blink bit has no cell of its own: its marker starts
  // on the cell of the same colours without blinking.
  const uint8_t start = a & ~Blink;
  Dlg.c = 4 * ((start % 16) + 1);
  Dlg.r = start / 16 + 4;
  PlaceMarker();
  ColorKeyBox(which);
  uint8_t k;
  do {
    k = KeyIn();
    switch (k) {
      case KeyRight:
      case KeyLeft:
      case KeyUp:
      case KeyDown:
        BlinkMarker(false);
        if (k == KeyRight && (Dlg.c += 4) > 64) Dlg.c = 4;
        if (k == KeyLeft && (Dlg.c -= 4) < 4) Dlg.c = 64;
        if (k == KeyUp && --Dlg.r < 4) Dlg.r = 11;
        if (k == KeyDown && ++Dlg.r > 11) Dlg.r = 4;
        PlaceMarker();
        break;
      case KeyEnter:
        break;
      case KeyEsc:
        *Dlg.hi = keptHi;
        *Dlg.lo = keptLo;
        *Dlg.br = keptBr;
        break;
      default:
        Beep(600);
    }
    if (k != KeyEsc) {
      const uint8_t chosen = CellAttr(WhereX(), WhereY()) & ~Blink;
      if (Dlg.stype == ColorKind::Group) {
        (which == Pick::Hilite ? *Dlg.hi : which == Pick::Lolite ? *Dlg.lo : *Dlg.br) = chosen;
      } else {
        *Dlg.hi = *Dlg.lo = *Dlg.br = chosen;
      }
    }
    ColorKeyBox(which);
  } while (k != KeyEnter && k != KeyEsc);
  BlinkMarker(false);
  ColorKeyBox(Pick::Keys);
}
}  // namespace

void SelectColor(ColorKind stype, uint8_t& attrHi, uint8_t& attrLo, uint8_t& attrBr) {
  const uint8_t entryHi = attrHi, entryLo = attrLo, entryBr = attrBr;
  const ColorDialog outer = Dlg;
  Dlg = ColorDialog{stype, &attrHi, &attrLo, &attrBr, 4, 4};
  Windows.X = 1;
  Windows.Y = 8;
  MakeWindow(4, 8, 74, 24, White);
  if (stype == ColorKind::Group) ColorKeyBox(Pick::Keys);
  for (int b = 0; b <= 7; ++b)
    for (int f = 0; f <= 15; ++f) {
      std::string n = std::to_string(f);
      FASTDISPLAY(4 * f + 8, b + 15, static_cast<uint8_t>(16 * b + f), std::string(3 - n.size(), ' ') + n);
    }
  if (stype == ColorKind::Group) {
    uint8_t k;
    do {
      k = KeyIn();
      if (k == KeyF1)
        PickColor(Pick::Hilite, attrHi);
      else if (k == KeyF2)
        PickColor(Pick::Lolite, attrLo);
      else if (k == KeyF3)
        PickColor(Pick::Border, attrBr);
      else if (k == KeyEsc) {
        attrHi = entryHi;
        attrLo = entryLo;
        attrBr = entryBr;
      } else if (k != KeyEnter)
        Beep(600);
    } while (k != KeyEnter && k != KeyEsc);
  } else {
    PickColor(Pick::Hilite, attrHi);
  }
  RemoveWindow();
  Dlg = outer;
}

void DisplayColorsMenu() {
  const int kept = Windows.LastSelected;
  MakeWindow(19, 8, 63, 25, 0x57);
  for (;;) {
    int a = Menu(ColorsMenuItems, "      RIX Colors Menu", "Select with Arrow keys then press Enter");
    if (a == 0 || a == ColorsMenuSize) break;
    uint8_t hi, lo, br;
    if (a <= 3) {
      hi = lo = br = LowByte(Param(a + 22));
      SelectColor(ColorKind::Single, hi, lo, br);
      Param(a + 22) = hi;
    } else {
      const int k = 3 * (a - 4) + 33;
      hi = LowByte(Param(k));
      lo = LowByte(Param(k + 1));
      br = LowByte(Param(k + 2));
      SelectColor(ColorKind::Group, hi, lo, br);
      Param(k) = hi;
      Param(k + 1) = lo;
      Param(k + 2) = br;
    }
  }
  RemoveWindow();
  Windows.LastSelected = kept;
}
