// The customizer's text console: a text window (a rectangle of the screen to
// which cursor positions are relative and inside which written text wraps
// and scrolls), the colours for writing and clearing, a typed line with echo
// and a key read without echo. It writes the same video memory the editor
// does; the presenter shows it.
#pragma once
#include <cstdint>
#include <string>

struct ConsoleState {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the text window, absolute and inclusive
  uint8_t textAttr = 0x07;               // background in the high nibble, text in the low
  int pendingScan = -1;                  // the scan code ConReadKey gives after a 0
};
extern ConsoleState Con;

// The whole screen as the text window, light grey on black, no key pending.
void ConsoleReset();

// Sets the text window (absolute corners) and puts the cursor at its (1, 1).
void SetTextWindow(int x1, int y1, int x2, int y2);
// The cursor at a position inside the text window (1-based); a position
// outside it is ignored.
void ConGotoXY(int x, int y);
int ConWhereX();
int ConWhereY();
// Colours for what is written and for clearing: 0..15 for the text, 0..15 for
// the background (8..15 set the blink bit).
void SetTextColor(int colour);
void SetTextBackground(int colour);
// Fills the text window with blanks in the current colours; cursor to (1, 1).
void ClearTextWindow();
// Writes at the cursor: a character on the window's last column moves the
// cursor to the next line, and a line below the window's last scrolls the
// window up one line. Bell (7) sounds, Backspace (8) moves left, LF (10) goes
// down a line, CR (13) to the line's start. A UTF-8 sequence (in a host's
// file name) is one cell showing its character; other bytes are PC
// characters.
void ConWrite(const std::string& text);
// CR and LF.
void ConLineEnd();
// Reads a typed line with echo on the cursor's row (as long as a host path
// may be, the row showing its end when it is longer than the room left;
// Backspace takes the last character back; a paste types its first line);
// Enter ends it and the line end is echoed. The line is UTF-8: a character
// past ASCII, typed or pasted, is kept as itself, so that a name typed names
// the host's file of that name (bytes of a paste that are not UTF-8 stay as
// they came). Codes below lowest (control keys: Esc, Tab, ...) are not typed
// into the line; an answer whose range starts lower takes them from there.
std::string ConReadLine(uint8_t lowest = 32);
// One key without echo: its character code, or 0 and, at the next call, the
// scan code of an extended key.
uint8_t ConReadKey();
