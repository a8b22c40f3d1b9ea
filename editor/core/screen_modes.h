// The screen modes with two files loaded: only the active window (Full), one
// window above the other (Horizontal) or side by side (Vertical), and the
// divider between them moved one row or column at a time.
#pragma once
#include "editor/core/state.h"

// F6 F, H, V: called only with a second file loaded and a mode other than
// the current one.
void ScreenModeCommand(Mode mode);
// Ctrl-F5 / Ctrl-F6: the divider one column left or one row up / one column
// right or one row down; nothing in Full mode or at the divider's limits.
void DividerBackCommand();
void DividerOnCommand();
