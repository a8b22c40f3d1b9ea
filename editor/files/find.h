// Find (F7) and replace (F8) in the lines of the active file that are in
// memory. The strings and options live in Ed and are shared by both files;
// Ed.SearchForward gives the direction of the next search.
#pragma once
#include <string>

// Mode 1 asks for a new search string and options, mode 2 repeats the last
// search. On a match the view and the cursor are set so that the cursor
// stands on the match's last character, CurLine is the match's line and the
// result is true; otherwise the cursor is back where it was. Does not paint
// the window.
bool FindText(int mode);
// Compares SearchText with the line copy from index i and position p on,
// stepping by step (+1 or -1) until index last; sets MatchFound on a match.
void MatchAt(const std::string& line, int i, int p, int last, int step);
// Mode 1 asks for a new search and the replacement (with option A it
// replaces every match), mode 2 replaces the next match with the last
// replacement. True when something was found.
bool ReplaceText(int mode);
// Replaces the match found by the last FindText (mode 1 asks for the
// replacement first, mode 2 uses the last one).
void ReplaceOnce(int mode);
// Kind 1 "Text Not Found!", kind 2 "Text Not Replaced", with a beep.
void NotFoundMessage(int kind);
