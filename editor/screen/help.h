// The six help pages.
#pragma once

// The help pages, numbered 1..6: the general key summary (F1 in the editing
// screen), find and replace, block functions, edit screen modes, the byte
// editor, the misc functions (F1 at each menu's prompt).
enum class HelpPage { Keys = 1, FindReplace, Blocks, ScreenModes, ByteEditor, Misc };

// Shows a help page over the screen, waits for one key (which has no other
// effect) and puts the screen back, cells and cursor. When the page's box
// cannot be saved (the stack is full, or no memory) nothing is shown; the
// screen layer has said why. Other page numbers show nothing.
void ShowHelp(HelpPage page);
