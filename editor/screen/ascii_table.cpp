// The ASCII table: pages 1..4 show the control characters 0..31, eight to a
// page with their names; pages 5..18 show 32..255 in two columns of eight.
#include "editor/screen/ascii_table.h"

#include <algorithm>
#include <string>

#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

namespace {

constexpr int LastPage = 18, ControlPages = 4;
constexpr int Width = 22, Height = 14;

constexpr const char* ControlNames[32] = {
    "^@  NUL", "^A  SOH", "^B  STX", "^C  ETX", "^D  EOT", "^E  ENQ", "^F  ACK", "^G  BEL",
    "^H  BS ", "^I  HT ", "^J  LF ", "^K  VT ", "^L  FF ", "^M  CR ", "^N  SO ", "^O  SI ",
    "^P  DLE", "^Q  DC1", "^R  DC2", "^S  DC3", "^T  DC4", "^U  NAK", "^V  SYN", "^W  ETB",
    "^X  CAN", "^Y  EM ", "^Z  SUB", "^[  ESC", "^\\  FS ", "^]  GS ", "^^  RS ", "^_  US ",
};

// Decimal right-aligned in 3, a blank, two hexadecimal digits, two blanks and
// the code's own glyph: 9 cells.
std::string CodeEntry(int code) {
  std::string d = std::to_string(code);
  return std::string(3 - d.size(), ' ') + d + " " + HexByte(code) + "  " + static_cast<char>(code);
}

void ShowPage(int x, int y, int page) {
  const uint8_t hi = Settings.AsciiHi, lo = Settings.AsciiLo;
  if (page <= ControlPages) {
    const int first = (page - 1) * 8;
    FASTDISPLAY(x + 1, y + 1, hi, "  D  H Ch  Ctrl Mem ");
    for (int c = first; c < first + 8; ++c)
      FASTDISPLAY(x + 1, y + 3 + c - first, lo, CodeEntry(c) + "   " + ControlNames[c] + " ");
  } else {
    const int first = 32 + 16 * (page - 5);
    FASTDISPLAY(x + 1, y + 1, hi, "  D  H Ch   D  H Ch ");
    for (int c = first; c < first + 8; ++c)
      FASTDISPLAY(x + 1, y + 3 + c - first, lo, CodeEntry(c) + " " + CodeEntry(c + 8) + " ");
  }
}

}  // namespace

void AsciiTable(int x, int y) {
  x = std::clamp(x, 1, ScreenCols - Width + 1);
  y = std::clamp(y, 1, 10);
  const int x2 = x + Width - 1, y2 = y + Height - 1;
  if (!SaveScreen(x, y, x2, y2)) return;
  SetCursorShape(CursorShape::Hidden);
  const uint8_t border = Settings.AsciiBorder, hi = Settings.AsciiHi;
  OpenBox(x, y, x2, y2, border, true, Settings.AsciiLo);
  DRAW_BOX(x, y, x2, y + 2, border);
  DRAW_BOX(x, y2 - 2, x2, y2, border);
  DRAW_BOX(x, y, x2, y2, border);
  FASTDISPLAY(x + 1, y2 - 1, hi, "  =Up  =Dn ESC=Exit ");
  FASTDISPLAY(x + 2, y2 - 1, hi, "\x18");
  FASTDISPLAY(x + 7, y2 - 1, hi, "\x19");
  int& page = ScreenLayer.AsciiPage;
  for (;;) {
    ShowPage(x, y, page);
    // Only the paging keys page; every other key, the letters H and P
    // included, closes the table at once.
    const KeyCode k = GetKey();
    if (k == Key::Home || k == Key::Up || k == Key::PgUp)
      page = page == 1 ? LastPage : page - 1;
    else if (k == Key::End || k == Key::Down || k == Key::PgDn)
      page = page == LastPage ? 1 : page + 1;
    else
      break;
  }
  SetEditCursorShape();
  RestoreScreen(x, y, x2, y2);
}

void AsciiTableCommand() { AsciiTable(Settings.AsciiX, Settings.AsciiY); }
