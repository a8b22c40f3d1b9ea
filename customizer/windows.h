// The customizer's window and menu library: pop-up windows that stack up to
// five deep, each saving the whole screen when it opens and putting it back
// when it closes; exploding double frames; queries of the cell under the
// cursor; the key reader, the two-tone beep, the "press a key" pause and the
// vertical menu. FASTDISPLAY, DRAW_BOX and VIDEO are the screen layer's own
// (common/video.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/video.h"

constexpr int MaxWindows = 5;  // MAXWIN

// The customizer's named colours (BLACK .. BRIGHT).
constexpr uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Yellow = 6, White = 7,
                  Bright = 8;

struct WindowRect {  // WINDIMTYPE
  int X1, Y1, X2, Y2;  // absolute, inclusive
};

// What one open window keeps to undo itself (SCREENS).
struct SavedScreen {
  uint8_t Image[ScreenCells * 2];  // IMAGE: the screen before the window opened
  WindowRect Rect;                 // DIM: the text window before
  int X, Y;                        // the cursor inside that text window before
};

// The window stack (WIN) and the library's scratch values.
struct WindowState {
  WindowRect Rect{1, 1, ScreenCols, ScreenRows};  // DIM: the current text window
  int Depth = 0;                                  // DEPTH: open windows, 0..MaxWindows
  // STACK: the record of the window opened at depth k is Saved[k - 1]. The
  // records are held for the whole run, so opening a window cannot fail for
  // memory.
  SavedScreen Saved[MaxWindows];
  bool InitDone = false;  // INITDONE
  int X = 1, Y = 1;       // the cursor as GetAbsCursor read it last
  uint8_t Attr = 0;       // ATTR: the attribute GetAbsAttr read last
  int LastSelected = 1;   // LAST_SELECTED: the item a menu highlights first
};
extern WindowState Windows;

// Puts the library back to its start (no window open, LastSelected 1).
void ResetWindows();

// The video service's scroll with 0-based corners: up by lines (0 blanks the
// rectangle), down by -lines; the opened rows are blanks in attribute 0
// (SCROLL).
void ScrollArea(int upperLeftX, int upperLeftY, int lowerRightX, int lowerRightY, int linesToScroll);
// A blank box with a double frame, grown from its centre when explode is set.
void DrawFrame(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool explode);  // FRAME
void GetAbsCursor(int& x, int& y);  // GET_ABS_CURSOR
void GetAbsAttr(uint8_t& byteVal);  // GET_ABS_ATTR
// Sets or clears the blink bit of the cell under the cursor.
void BlinkChar(bool on);  // BLINKCHAR
void InitWindows();  // INITWIN
// Frames the window (exploding), makes its interior the text window and
// clears it in the window's colours.
void BoxWindow(int x1, int y1, int x2, int y2, uint8_t attr);  // BOXWIN
// Opens a window over the screen (fitted into columns 1..80, rows 1..24); a
// sixth one ends the program with " Windows nested too deep ".
void MakeWindow(int x1, int y1, int x2, int y2, uint8_t attr);  // MKWIN
// Closes the top window: screen, text window, cursor and colours as before.
void RemoveWindow();  // RMWIN
// One key: its character code, or the scan code of an extended key.
uint8_t KeyIn();  // KEYIN
// N Hz for 100 ms, then N div 2 Hz for 100 ms.
void Beep(int n);  // BEEP
// Beeps, writes " " + msg, " Press a Key..." on the next line, and waits.
void Pause(const std::string& msg);  // PAUSE
// A vertical menu in the current window: the chosen item 1..n with Enter, 0
// with Esc; Up/Down (and the letters H/P) move, wrapping around (MENU).
int Menu(const std::vector<std::string>& data, const std::string& title, const std::string& instructions);
