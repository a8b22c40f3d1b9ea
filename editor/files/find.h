// Find (F7) and replace (F8) through the whole text of the active file, in
// memory and beyond it in the overflow file. The strings and options live in
// Ed and are shared by both files; Ed.SearchForward gives the direction of
// the next search.
#pragma once
#include <string>

// A new search (asks for the string and the options, and the replacement) or
// the last one again.
enum class Search { New, Again };

// A new search asks for the string and options first. On a match the view and the cursor are set so that the cursor
// stands on the match's last character, CurLine is the match's line and the
// result is true; otherwise the cursor is back where it was. Does not paint
// the window.
bool FindText(Search search);
// Compares SearchText with the line copy from index i and position p on,
// stepping by step (+1 or -1) until index last; sets MatchFound on a match.
void MatchAt(const std::string& line, int i, int p, int last, int step);
// A new search asks for the search and the replacement (with option A it
// replaces every match); again replaces the next match with the last
// replacement. True when something was found.
bool ReplaceText(Search search);
// Replaces the match found by the last FindText (a new search asks for the
// replacement first, again uses the last one).
void ReplaceOnce(Search search);
// F7 / F8 with SearchForward already set: a new search or the last again;
// on success the active window is painted, otherwise the "not found" message.
void FindCommand(Search search);
void ReplaceCommand(Search search);
// "Text Not Found!" after a find, "Text Not Replaced" after a replace, with a beep.
enum class NotFoundAfter { Find, Replace };
void NotFoundMessage(NotFoundAfter after);
