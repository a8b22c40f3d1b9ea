// The view of a file in its window: what the files subsystem and the tools
// ask of the editor core. Each operation takes the file (and so the window)
// it acts on; the cursor is the screen's, so the operations that move it act
// on the active file.
#pragma once
#include "editor/core/state.h"

// ---------------------------------------------------------------- the view

// The text column under the cursor in the active window.
int CurrentColumn();
// Sets the first text column f shows; RightCol stays one past the last
// column its window shows.
void SetLeftCol(FileState& f, int leftCol);
// Makes text column col of line l the cursor's place in the active file f:
// CurLine = l, the rows and columns of the view moved only as far as needed
// to show it. Does not paint.
void PlaceCursor(FileState& f, LineRec* l, int col);

// ---------------------------------------------------------------- painting

// Paints rows top..bottom of one window from line first; gives way to a
// waiting PgUp or PgDn. The lines are text's (its form tells their
// characters); without it they show as PC bytes.
void PaintWindow(int top, int bottom, int left, int right, int leftCol, LineRec* first, bool showBlock,
                 const FileState* text = nullptr);
// f's whole window from its TopLine, its block shown when it holds the block.
void PaintFileWindow(const FileState& f);
// The active window / the other window.
void PaintActiveWindow();
void PaintOtherWindow();
// Only the cursor's row of the active file f's window, from its CurLine.
void PaintCursorRow(const FileState& f);
// The split divider, its arrows pointing at the active window.
void DrawDivider();
// f's line numbers and the cursor's column and row on row 25.
void ShowPosition(const FileState& f);
// What Repaint paints: the windows (with the divider), rows 24 and 25, or both.
enum class RepaintArea { Both, Text, Command };
void Repaint(RepaintArea area);
