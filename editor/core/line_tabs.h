// The tabs a line came in with. A tab read from a file or pasted becomes
// the blanks up to its tab stop; the line keeps one bit per column for those
// blanks (LineRec::readTabs), so that a save can write them as a tab again
// while they are untouched. Typing, deleting, splitting and joining keep the
// bits in step with the text; any other change of a line leaves them out of
// step, and they then count for nothing: the line is saved by the rules for
// blanks alone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "editor/core/line_rec.h"

// A hash of a line's text, never 0.
uint32_t LineHash(const uint8_t* s, size_t n);
// True when the bits describe the line's text as it stands.
bool TabsInStep(const LineRec* l);
// True when the blank at column i (0-based) is part of a tab that came in
// with the text (and the bits are in step).
bool CameAsTab(const LineRec* l, size_t i);

// Each of these follows a change just made to l's text; inStep is what
// TabsInStep said before the change (bits out of step are cleared first).
// n characters were put in at column at (0-based); they are blanks of a
// tab when asTab, else no tab's.
void TabsInserted(LineRec* l, bool inStep, size_t at, size_t n, bool asTab = false);
// n characters at column at were taken out.
void TabsRemoved(LineRec* l, bool inStep, size_t at, size_t n);
// The characters at columns at..at+n-1 were replaced by others, or the line
// changed without moving its characters (its end cut, letters converted).
void TabsReplaced(LineRec* l, bool inStep, size_t at, size_t n);
// The bits of the columns from..from+n-1 of from, in step or not as
// fromInStep says, go to the columns at.. of to, whose text now holds those
// characters there (a split or a join).
void TabsCopied(const LineRec* from, bool fromInStep, size_t fromAt, size_t n, LineRec* to, bool toInStep, size_t at);

// Characters appended one at a time (a paste): TabsOpen before the first,
// TabsMark for each (true for the blanks of a tab), TabsClose after the last
// and before anything else looks at the line.
void TabsOpen(LineRec* l);
void TabsMark(LineRec* l, size_t i, bool asTab);
void TabsClose(LineRec* l);
