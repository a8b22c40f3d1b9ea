/*
 * Opens framed windows over one another and closes them back to the screen beneath, and builds
 * pauses and an arrow-key menu on top of them. MakeWindow saves the whole screen, the text window
 * and the cursor in the next slot of Windows.Saved before it draws; RemoveWindow restores the
 * newest slot, so windows close in reverse order of opening. Windows also carries the menu's last
 * choice and the cursor and attribute last read.
 */
#include "customizer/windows.h"

#include <cstring>

#include "common/platform.h"
#include "common/utf8.h"
#include "customizer/console.h"

WindowState Windows;

namespace {
constexpr int FrameStepMs = 10;
constexpr int MaxWindowRow = 24;  // no window reaches the last row
constexpr size_t PauseMax = 64;
constexpr size_t ItemMax = 25;
constexpr size_t TextMax = 80;
// Up and Down are scan codes that equal 'H' and 'P'; KeyIn drops the zero before a scan code, so
// those letters move the menu too.
constexpr uint8_t KeyUp = 72, KeyDown = 80, KeyEnter = 13, KeyEsc = 27;

// For 0x67 the text colour is 7 and the background 6.
void UseColours(uint8_t attr) {
  SetTextColor(attr % 16);
  SetTextBackground(attr / 16);
}
}  // namespace

void ResetWindows() {
  Windows.Rect = WindowRect{1, 1, ScreenCols, ScreenRows};
  Windows.Depth = 0;
  Windows.InitDone = false;
  Windows.X = Windows.Y = 1;
  Windows.Attr = 0;
  Windows.LastSelected = 1;
}

// Takes corners counted from 0, while ScrollRect's count from 1.
void ScrollArea(int upperLeftX, int upperLeftY, int lowerRightX, int lowerRightY, int linesToScroll) {
  ScrollRect(upperLeftX + 1, upperLeftY + 1, lowerRightX + 1, lowerRightY + 1, linesToScroll, 0);
}

void DrawFrame(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool explode) {
  if (explode) {
    ForEachExplodeStep(x1, y1, x2, y2, [frameAttr](int l, int t, int r, int b) {
      // Blanks every row but the first, which the frame covers next.
      ScrollArea(l - 1, t - 1, r - 1, b - 1, b - t);
      DRAW_BOX(l, t, r, b, frameAttr);
      Delay(FrameStepMs);
    });
  }
  // Frame rows 5 to 11 scroll by 6, which blanks all but row 5, and the top border covers that.
  // The steps may stop short of full size, so this drawing is needed after them too.
  ScrollArea(x1 - 1, y1 - 1, x2 - 1, y2 - 1, y2 - y1);
  DRAW_BOX(x1, y1, x2, y2, frameAttr);
}

void GetAbsCursor(int& x, int& y) {
  x = WhereX();
  y = WhereY();
}

void GetAbsAttr(uint8_t& byteVal) {
  GetAbsCursor(Windows.X, Windows.Y);
  byteVal = CellAttr(Windows.X, Windows.Y);
}

void BlinkChar(bool on) {
  GetAbsCursor(Windows.X, Windows.Y);
  uint8_t attr = CellAttr(Windows.X, Windows.Y);
  attr = on ? attr | 0x80 : attr & 0x7F;
  StoreCell((Windows.Y - 1) * ScreenCols + Windows.X - 1, CellChar(Windows.X, Windows.Y), attr);
}

void InitWindows() {
  Windows.Rect = WindowRect{1, 1, ScreenCols, ScreenRows};
  Windows.Depth = 0;
  Windows.InitDone = true;
}

void BoxWindow(int x1, int y1, int x2, int y2, uint8_t attr) {
  DrawFrame(x1, y1, x2, y2, attr, true);
  SetTextWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  // Set before the clear, which fills the interior with the current colours; the frame's scroll
  // left it in attribute 0.
  UseColours(attr);
  ClearTextWindow();
}

void MakeWindow(int x1, int y1, int x2, int y2, uint8_t attr) {
  if (!Windows.InitDone) InitWindows();
  ++Windows.Depth;
  // Checked before Saved is indexed, so the slot number stays below MaxWindows.
  if (Windows.Depth > MaxWindows) {
    ConWrite("\a Windows nested too deep ");
    ConLineEnd();
    ProgramExit(0);
  }
  SavedScreen& s = Windows.Saved[Windows.Depth - 1];
  VIDEO(false);
  std::memcpy(s.Image, VideoMemory, sizeof s.Image);
  VIDEO(true);
  s.Rect = Windows.Rect;
  s.X = ConWhereX();
  s.Y = ConWhereY();
  // Shifts the window without resizing it: columns 70 to 90 become 60 to 80.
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
  BoxWindow(x1, y1, x2, y2, attr);
  Windows.Rect = WindowRect{x1 + 1, y1 + 1, x2 - 1, y2 - 1};
}

void RemoveWindow() {
  if (Windows.Depth < 1) return;
  SavedScreen& s = Windows.Saved[Windows.Depth - 1];
  VIDEO(false);
  std::memcpy(VideoMemory, s.Image, sizeof s.Image);
  std::memset(CellPoints, 0, sizeof CellPoints);  // the customizer's cells are all PC characters
  VIDEO(true);
  Windows.Rect = s.Rect;
  // The saved cursor is relative to this text window, so the window has to be set first.
  SetTextWindow(Windows.Rect.X1, Windows.Rect.Y1, Windows.Rect.X2, Windows.Rect.Y2);
  ConGotoXY(s.X, s.Y);
  // Further writing takes its colours from the restored screen.
  GetAbsCursor(Windows.X, Windows.Y);
  UseColours(CellAttr(Windows.X, Windows.Y));
  --Windows.Depth;
}

uint8_t KeyIn() {
  uint8_t c = ConReadKey();
  if (c == 0) c = ConReadKey();
  return c;
}

void Beep(int n) {
  Tone(n, 100);
  Tone(n / 2, 100);
}

void Pause(const std::string& msg) {
  Beep(600);
  ConWrite(" " + msg.substr(0, Utf8CellBytes(msg, PauseMax)));  // characters of a name, not bytes
  ConLineEnd();
  ConWrite(" Press a Key...");
  KeyIn();
}

// Returns the chosen item counted from 1, or 0 for Esc, which leaves LastSelected as it was.
int Menu(const std::vector<std::string>& data, const std::string& title, const std::string& instructions) {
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
  int s = Windows.LastSelected;
  // LastSelected may come from a longer menu.
  if (s < 1 || s > n) s = 1;
  for (;;) {
    ConGotoXY(4, 3 + s);
    // Read before the highlight is written, so that the item can be repainted in its own colours
    // when the bar moves on.
    GetAbsAttr(Windows.Attr);
    SetTextColor((Windows.Attr % 16) ^ Bright);
    SetTextBackground(Black);
    ConWrite(item(s));
    uint8_t k = KeyIn();
    if (k != KeyEnter) {
      ConGotoXY(4, 3 + s);
      UseColours(Windows.Attr);
      ConWrite(item(s));
    }
    if (k == KeyEnter) {
      Windows.LastSelected = s;
      return s;
    }
    if (k == KeyEsc) return 0;
    if (k == KeyDown) s = s % n + 1;
    // With 9 items, Up from 1 gives 0 and so wraps to 9; Up from 3 gives 2.
    if (k == KeyUp) s = (s - 1) % n == 0 ? n : (s - 1) % n;
  }
}
