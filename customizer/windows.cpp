#include "customizer/windows.h"

#include <cstring>

#include "common/platform.h"
#include "customizer/console.h"

WindowState WIN;

namespace {
constexpr int FrameStepMs = 10;
constexpr int MaxWindowRow = 24;  // no window reaches the last row
constexpr size_t PauseMax = 64;
constexpr size_t ItemMax = 25;
constexpr size_t TextMax = 80;
constexpr uint8_t KeyUp = 72, KeyDown = 80, KeyEnter = 13, KeyEsc = 27;

void UseColours(uint8_t attr) {
  SetTextColor(attr % 16);
  SetTextBackground(attr / 16);
}
}  // namespace

void ResetWindows() {
  WIN.DIM = WINDIMTYPE{1, 1, ScreenCols, ScreenRows};
  WIN.DEPTH = 0;
  WIN.INITDONE = false;
  WIN.X = WIN.Y = 1;
  WIN.ATTR = 0;
  WIN.LAST_SELECTED = 1;
}

void SCROLL(int upperLeftX, int upperLeftY, int lowerRightX, int lowerRightY, int linesToScroll) {
  ScrollRect(upperLeftX + 1, upperLeftY + 1, lowerRightX + 1, lowerRightY + 1, linesToScroll, 0);
}

void FRAME(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool explode) {
  if (explode) {
    ForEachExplodeStep(x1, y1, x2, y2, [frameAttr](int l, int t, int r, int b) {
      // Blanks every row but the first, which the frame covers next.
      SCROLL(l - 1, t - 1, r - 1, b - 1, b - t);
      DRAW_BOX(l, t, r, b, frameAttr);
      Delay(FrameStepMs);
    });
  }
  SCROLL(x1 - 1, y1 - 1, x2 - 1, y2 - 1, y2 - y1);
  DRAW_BOX(x1, y1, x2, y2, frameAttr);
}

void GET_ABS_CURSOR(int& x, int& y) {
  x = WhereX();
  y = WhereY();
}

void GET_ABS_ATTR(uint8_t& byteVal) {
  GET_ABS_CURSOR(WIN.X, WIN.Y);
  byteVal = CellAttr(WIN.X, WIN.Y);
}

void BLINKCHAR(bool on) {
  GET_ABS_CURSOR(WIN.X, WIN.Y);
  uint8_t attr = CellAttr(WIN.X, WIN.Y);
  attr = on ? attr | 0x80 : attr & 0x7F;
  StoreCell((WIN.Y - 1) * ScreenCols + WIN.X - 1, CellChar(WIN.X, WIN.Y), attr);
}

void INITWIN() {
  WIN.DIM = WINDIMTYPE{1, 1, ScreenCols, ScreenRows};
  WIN.DEPTH = 0;
  WIN.INITDONE = true;
}

void BOXWIN(int x1, int y1, int x2, int y2, uint8_t attr) {
  FRAME(x1, y1, x2, y2, attr, true);
  SetTextWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  UseColours(attr);
  ClearTextWindow();
}

void MKWIN(int x1, int y1, int x2, int y2, uint8_t attr) {
  if (!WIN.INITDONE) INITWIN();
  ++WIN.DEPTH;
  if (WIN.DEPTH > MAXWIN) {
    ConWrite("\a Windows nested too deep ");
    ConLineEnd();
    ProgramExit(0);
  }
  SCREENS& s = WIN.STACK[WIN.DEPTH - 1];
  VIDEO(false);
  std::memcpy(s.IMAGE, VideoMemory, sizeof s.IMAGE);
  VIDEO(true);
  s.DIM = WIN.DIM;
  s.X = ConWhereX();
  s.Y = ConWhereY();
  if (x2 > ScreenCols) {
    int delta = x2 - ScreenCols;
    x1 -= delta;
    x2 -= delta;
  }
  if (y2 > MaxWindowRow) {
    int delta = y2 - MaxWindowRow;
    y1 -= delta;
    y2 -= delta;
  }
  if (x1 < 1) x1 = 1;
  if (y1 < 1) y1 = 1;
  BOXWIN(x1, y1, x2, y2, attr);
  WIN.DIM = WINDIMTYPE{x1 + 1, y1 + 1, x2 - 1, y2 - 1};
}

void RMWIN() {
  if (WIN.DEPTH < 1) return;
  SCREENS& s = WIN.STACK[WIN.DEPTH - 1];
  VIDEO(false);
  std::memcpy(VideoMemory, s.IMAGE, sizeof s.IMAGE);
  std::memset(CellPoints, 0, sizeof CellPoints);  // the customizer's cells are all PC characters
  VIDEO(true);
  WIN.DIM = s.DIM;
  SetTextWindow(WIN.DIM.X1, WIN.DIM.Y1, WIN.DIM.X2, WIN.DIM.Y2);
  ConGotoXY(s.X, s.Y);
  // Further writing takes its colours from the restored screen.
  GET_ABS_CURSOR(WIN.X, WIN.Y);
  UseColours(CellAttr(WIN.X, WIN.Y));
  --WIN.DEPTH;
}

uint8_t KEYIN() {
  uint8_t c = ConReadKey();
  if (c == 0) c = ConReadKey();
  return c;
}

void BEEP(int n) {
  Tone(n, 100);
  Tone(n / 2, 100);
}

void PAUSE(const std::string& msg) {
  BEEP(600);
  ConWrite(" " + msg.substr(0, PauseMax));
  ConLineEnd();
  ConWrite(" Press a Key...");
  KEYIN();
}

int MENU(const std::vector<std::string>& data, const std::string& title, const std::string& instructions) {
  const int n = static_cast<int>(data.size());
  auto item = [&](int i) { return " " + data[i - 1].substr(0, ItemMax) + " "; };
  ClearTextWindow();
  ConGotoXY(4, 2);
  ConWrite(title.substr(0, TextMax));
  ConLineEnd();
  for (int i = 1; i <= n; ++i) {
    ConGotoXY(4, 3 + i);
    ConWrite(item(i));
    ConLineEnd();
  }
  ConLineEnd();
  if (!instructions.empty()) {
    ConGotoXY(4, n + 5);
    ConWrite(instructions.substr(0, TextMax));
    ConLineEnd();
  }
  int s = WIN.LAST_SELECTED;
  if (s < 1 || s > n) s = 1;
  for (;;) {
    ConGotoXY(4, 3 + s);
    GET_ABS_ATTR(WIN.ATTR);
    SetTextColor((WIN.ATTR % 16) ^ BRIGHT);
    SetTextBackground(BLACK);
    ConWrite(item(s));
    uint8_t k = KEYIN();
    if (k != KeyEnter) {
      ConGotoXY(4, 3 + s);
      UseColours(WIN.ATTR);
      ConWrite(item(s));
    }
    if (k == KeyEnter) {
      WIN.LAST_SELECTED = s;
      return s;
    }
    if (k == KeyEsc) return 0;
    if (k == KeyDown) s = s % n + 1;
    if (k == KeyUp) s = (s - 1) % n == 0 ? n : (s - 1) % n;
  }
}
