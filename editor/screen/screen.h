// The editor's screen layer: fields, messages, the saved-screen stack, warning
// boxes, frames, cursor shapes and key reading. FASTDISPLAY, DRAW_BOX and
// VIDEO are the shared primitives of common/video.h.
#pragma once
#include <cstdint>
#include <string>

#include "common/keyboard.h"
#include "common/video.h"

constexpr int MessageRow = 24;
constexpr int CursorHidden = 100, CursorInsert = 101, CursorOverwrite = 102;

void WriteField(int col, int row, int clear, uint8_t attr, const std::string& text);
void ScrollWindow(int x1, int y1, int x2, int y2, int lines, uint8_t attr);
void ShowMessage(uint8_t attr, const std::string& text, bool restore, bool beep);
// The standing text (the active FileName) back on the message row.
void ShowStandingText();
void Beep(int frequency);
KeyCode GetKey();

// Saved-screen stack, at most 3 deep; the 5500-byte reserve is held at depth 0.
bool SaveScreen(int x1, int y1, int x2, int y2);
void RestoreScreen(int x1, int y1, int x2, int y2);
int SaveDepth();
// Takes the reserve at start-up (depth 0).
void InitScreenStack();
bool ScreenReserveHeld();

void Alert(const std::string& text);
void OpenBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool clear, uint8_t fillAttr);
void ExplodeBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, uint8_t fillAttr);
void StoreCursorShape(bool save);
void SetCursorShape(int kind);
// CursorInsert or CursorOverwrite to match the active InsertMode.
void SetEditCursorShape();
std::string HexByte(int value);
std::string HexWord(int value);
// Decimal with a "0" in front of one digit.
std::string TwoDigits(int n);
