// Painting of the edit windows, the divider, and rows 24 and 25.
#pragma once
#include <string>

#include "editor/core/state.h"

// Paints rows top..bottom of one window from line first; gives way to a
// waiting PgUp or PgDn.
void PaintWindow(int top, int bottom, int left, int right, int leftCol, LineRec* first, bool showBlock);
// The active window from TopLine / the other window from its TopLine.
void PaintActiveWindow();
void PaintOtherWindow();
// Only the cursor's row of the active window, from CurLine.
void PaintCursorRow();
void DrawDivider();
void ShowPosition();
// What Repaint paints: the windows (with the divider), rows 24 and 25, or both.
enum class RepaintArea { Both, Text, Command };
void Repaint(RepaintArea area);
// A number left-aligned, blank-padded and cut to exactly 4 characters.
std::string NumberField4(int number);
// The key bar text of row 25.
extern const char* const KeyBarText;
