// The six help pages.
#pragma once

// Help pages by number: 1 the general key summary (F1 in the editing screen),
// 2 find and replace, 3 block functions, 4 edit screen modes, 5 the byte
// editor, 6 the misc functions (F1 at each menu's prompt).
constexpr int HelpKeys = 1, HelpFindReplace = 2, HelpBlocks = 3, HelpScreenModes = 4, HelpByteEditor = 5,
              HelpMisc = 6;

// Shows a help page over the screen, waits for one key (which has no other
// effect) and puts the screen back, cells and cursor. When the page's box
// cannot be saved (the stack is full, or no memory) nothing is shown; the
// screen layer has said why. Other page numbers show nothing.
void ShowHelp(int page);
