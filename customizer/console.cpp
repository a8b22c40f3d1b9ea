#include "customizer/console.h"

#include "common/dosname.h"
#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/video.h"

ConsoleState Con;

namespace {
// A typed line may be as long as a host path (a program's name).
constexpr size_t LineMax = HostNameMax;

int Width() { return Con.x2 - Con.x1 + 1; }
int Height() { return Con.y2 - Con.y1 + 1; }

// Moves the cursor down one line, scrolling the window at its last line.
void LineFeed() {
  if (WhereY() < Con.y2) {
    GotoXY(WhereX(), WhereY() + 1);
    return;
  }
  ScrollRect(Con.x1, Con.y1, Con.x2, Con.y2, 1, Con.textAttr);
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
  StoreCell((WhereY() - 1) * ScreenCols + WhereX() - 1, c, Con.textAttr);
  if (WhereX() < Con.x2) {
    GotoXY(WhereX() + 1, WhereY());
    return;
  }
  GotoXY(Con.x1, WhereY());
  LineFeed();
}
}  // namespace

void ConsoleReset() {
  Con = ConsoleState{};
}

void SetTextWindow(int x1, int y1, int x2, int y2) {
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
  for (unsigned char c : text) PutChar(c);
}

void ConLineEnd() { ConWrite("\r\n"); }

std::string ConReadLine(uint8_t lowest) {
  Con.pendingScan = -1;
  // The line stays on the cursor's row, from the cursor to the window's
  // right edge; a longer one scrolls, showing its end.
  const int col = WhereX(), row = WhereY();
  const size_t room = static_cast<size_t>(Con.x2 - col);  // cells before the cursor's own
  std::string line;
  const auto show = [&] {
    const std::string shown = line.size() <= room ? line : line.substr(line.size() - room);
    for (int x = col; x <= Con.x2; ++x) {
      const size_t i = static_cast<size_t>(x - col);
      StoreCell((row - 1) * ScreenCols + x - 1, i < shown.size() ? static_cast<uint8_t>(shown[i]) : ' ',
                Con.textAttr);
    }
    GotoXY(col + static_cast<int>(shown.size()), row);
  };
  const auto add = [&](uint8_t c) {
    if (c < lowest || line.size() >= LineMax) return false;
    line += static_cast<char>(c);
    show();
    return true;
  };
  for (;;) {
    KeyCode k = PcKey(ReadKey());
    if (k == Key::Enter) break;
    if (k == Key::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        show();
      }
    } else if (k == Key::Paste) {
      // A paste is typed: its first line, a tab as a blank, as far as it goes.
      for (const char c : PasteToPcBytes(TakePastedText().text))
        if (c == '\r' || c == '\n' || !add(c == '\t' ? ' ' : static_cast<uint8_t>(c))) break;
    } else if (k <= 255) {
      add(static_cast<uint8_t>(k));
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
