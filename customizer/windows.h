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

constexpr int MAXWIN = 5;

// The customizer's named colours.
constexpr uint8_t BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, YELLOW = 6, WHITE = 7,
                  BRIGHT = 8;

struct WINDIMTYPE {
  int X1, Y1, X2, Y2;  // absolute, inclusive
};

// What one open window keeps to undo itself.
struct SCREENS {
  uint8_t IMAGE[ScreenCells * 2];  // the screen before the window opened
  WINDIMTYPE DIM;                  // the text window before
  int X, Y;                        // the cursor inside that text window before
};

struct WindowState {
  WINDIMTYPE DIM{1, 1, ScreenCols, ScreenRows};  // the current text window
  int DEPTH = 0;                                 // open windows, 0..MAXWIN
  // The record of the window opened at depth k is STACK[k - 1]. The records
  // are held for the whole run, so opening a window cannot fail for memory.
  SCREENS STACK[MAXWIN];
  bool INITDONE = false;
  int X = 1, Y = 1;       // the cursor as GET_ABS_CURSOR read it last
  uint8_t ATTR = 0;       // the attribute GET_ABS_ATTR read last
  int LAST_SELECTED = 1;  // the item a menu highlights first
};
extern WindowState WIN;

// Puts the library back to its start (no window open, LAST_SELECTED 1).
void ResetWindows();

// The video service's scroll with 0-based corners: up by lines (0 blanks the
// rectangle), down by -lines; the opened rows are blanks in attribute 0.
void SCROLL(int upperLeftX, int upperLeftY, int lowerRightX, int lowerRightY, int linesToScroll);
// A blank box with a double frame, grown from its centre when explode is set.
void FRAME(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool explode);
void GET_ABS_CURSOR(int& x, int& y);
void GET_ABS_ATTR(uint8_t& byteVal);
// Sets or clears the blink bit of the cell under the cursor.
void BLINKCHAR(bool on);
void INITWIN();
// Frames the window (exploding), makes its interior the text window and
// clears it in the window's colours.
void BOXWIN(int x1, int y1, int x2, int y2, uint8_t attr);
// Opens a window over the screen (fitted into columns 1..80, rows 1..24); a
// sixth one ends the program with " Windows nested too deep ".
void MKWIN(int x1, int y1, int x2, int y2, uint8_t attr);
// Closes the top window: screen, text window, cursor and colours as before.
void RMWIN();
// One key: its character code, or the scan code of an extended key.
uint8_t KEYIN();
// N Hz for 100 ms, then N div 2 Hz for 100 ms.
void BEEP(int n);
// Beeps, writes " " + msg, " Press a Key..." on the next line, and waits.
void PAUSE(const std::string& msg);
// A vertical menu in the current window: the chosen item 1..n with Enter, 0
// with Esc; Up/Down (and the letters H/P) move, wrapping around.
int MENU(const std::vector<std::string>& data, const std::string& title, const std::string& instructions);
