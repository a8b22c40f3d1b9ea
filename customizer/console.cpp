#include "customizer/console.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/dosname.h"
#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/utf8.h"
#include "common/video.h"

ConsoleState Con;

namespace {
// A typed line may be as long as a host path (a program's name).
constexpr size_t LineMax = HostNameMax;

int Width() { return Con.x2 - Con.x1 + 1; }
int Height() { return Con.y2 - Con.y1 + 1; }

int CursorCell() { return (WhereY() - 1) * ScreenCols + WhereX() - 1; }

// Moves the cursor down one line, scrolling the window at its last line.
void LineFeed() {
  if (WhereY() < Con.y2) {
    GotoXY(WhereX(), WhereY() + 1);
    return;
  }
  // The cursor stays on the last line and the text moves up instead.
  ScrollRect(Con.x1, Con.y1, Con.x2, Con.y2, 1, Con.textAttr);
}

// The cursor to the next cell: past the window's last column, the next line.
void Advance() {
  if (WhereX() < Con.x2) {
    GotoXY(WhereX() + 1, WhereY());
    return;
  }
  GotoXY(Con.x1, WhereY());
  LineFeed();
}

void PutChar(uint8_t c) {
  switch (c) {
    case 7:
      Tone(800, 200);
      return;
    case 8:
      if (WhereX() > Con.x1) GotoXY(WhereX() - 1, WhereY());
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      GotoXY(Con.x1, WhereY());
      return;
    default:
      break;
  }
  StoreCell(CursorCell(), c, Con.textAttr);
  Advance();
}

// The character a key types into a line (0: none), as its own character, so
// that a name typed past ASCII names the host's file of that name.
char32_t TypedCharacter(KeyCode k) {
  if (k >= 128 && k <= 255) return Cp437CodePoint(static_cast<uint8_t>(k));
  if (k >= Key::FirstCodePoint) return KeyCodePoint(k);
  return k < 128 ? static_cast<char32_t>(k) : 0;
}
}  // namespace

void ConsoleReset() {
  Con = ConsoleState{};
}

void SetTextWindow(int x1, int y1, int x2, int y2) {
  // Bounds that do not fit are ignored as a whole; the old window and cursor stay.
  if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
  Con.x1 = x1;
  Con.y1 = y1;
  Con.x2 = x2;
  Con.y2 = y2;
  GotoXY(x1, y1);
}

void ConGotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  GotoXY(Con.x1 + x - 1, Con.y1 + y - 1);
}

int ConWhereX() { return WhereX() - Con.x1 + 1; }
int ConWhereY() { return WhereY() - Con.y1 + 1; }

void SetTextColor(int colour) { Con.textAttr = static_cast<uint8_t>((Con.textAttr & 0xF0) | (colour & 0x0F)); }

void SetTextBackground(int colour) {
  Con.textAttr = static_cast<uint8_t>((Con.textAttr & 0x0F) | ((colour & 0x0F) << 4));
}

void ClearTextWindow() {
  ScrollRect(Con.x1, Con.y1, Con.x2, Con.y2, 0, Con.textAttr);
  GotoXY(Con.x1, Con.y1);
}

void ConWrite(const std::string& text) {
  const auto* u = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const int len = u[i] < 0x80 ? -1 : DecodeUtf8(u + i, text.size() - i, cp);
    if (len <= 0) {
      PutChar(u[i++]);  // ASCII, or a byte of a name that is not UTF-8
      continue;
    }
    StoreCharacterCell(CursorCell(), cp, Con.textAttr);
    Advance();
    i += static_cast<size_t>(len);
  }
}

void ConLineEnd() { ConWrite("\r\n"); }

std::string ConReadLine(uint8_t lowest) {
  Con.pendingScan = -1;
  // The line stays on the cursor's row, from the cursor to the window's
  // right edge; a longer one scrolls, showing its end.
  const int col = WhereX(), row = WhereY();
  const size_t room = static_cast<size_t>(Con.x2 - col);  // cells before the cursor's own
  std::string line;  // UTF-8: a name is the host's name as typed
  const auto show = [&] {
    const size_t cells = Utf8Cells(line);
    const std::string shown = cells <= room ? line : line.substr(Utf8CellBytes(line, cells - room));
    DisplayUtf8(col, row, Con.textAttr, shown, Con.x2 - col + 1);
    GotoXY(col + static_cast<int>(std::min(cells, room)), row);
  };
  const auto add = [&](const std::string& character) {
    const uint8_t c = static_cast<uint8_t>(character[0]);
    if (c < lowest || line.size() + character.size() > LineMax) return false;
    line += character;
    show();
    return true;
  };
  for (;;) {
    KeyCode k = ReadKey();
    if (k == Key::Enter) break;
    if (k == Key::Backspace) {
      if (!line.empty()) {
        line.resize(Utf8CellBytes(line, Utf8Cells(line) - 1));
        show();
      }
    } else if (k == Key::Paste) {
      // A paste is typed: its first line, a tab as a blank, as far as it
      // goes; its characters as they came (bytes that are not UTF-8 too).
      const std::string pasted = TakePastedText().text;
      for (size_t i = 0; i < pasted.size();) {
        const size_t len = Utf8CellBytes(pasted.substr(i, 4), 1);
        std::string character = pasted.substr(i, len);
        if (character == "\r" || character == "\n") break;
        if (character == "\t") character = " ";
        if (!add(character)) break;
        i += len;
      }
    } else if (const char32_t cp = TypedCharacter(k); cp != 0) {
      add(Utf8Of(cp));
    }
  }
  ConLineEnd();
  return line;
}

uint8_t ConReadKey() {
  if (Con.pendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(Con.pendingScan);
    Con.pendingScan = -1;
    return scan;
  }
  KeyCode k = PcKey(ReadKey());
  // A character the PC lacks, or a paste, is no key of the PC's: passed over
  // (its low byte would read as a scan code, F1 for one of them).
  for (; k >= Key::Paste; k = PcKey(ReadKey()))
    if (k == Key::Paste) TakePastedText();
  if (k > 255) {
    Con.pendingScan = k - 256;
    return 0;
  }
  return static_cast<uint8_t>(k);
}
