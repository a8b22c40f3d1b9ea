// The tabs a line came in with. A tab read from a file or pasted becomes
// the blanks up to its tab stop; the line keeps one bit per column for those
// blanks (LineRec::readTabs), so that a save can write them as a tab again
// while they are untouched. The change operations of the text
// (text_change.h) keep the bits in step with the characters they move; a
// line changed any other way leaves them out of step, and they then count
// for nothing: the line is saved by the rules for blanks alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/text/line_rec.h"

// What a line keeps of how it came in (LineRec's readHash, tabsHash and
// readTabs), told with the changes that alter or drop it (text_change.h) so
// that undo can give a line back as it was.
struct LineMarks {
  uint32_t readHash = 0;
  uint32_t tabsHash = 0;
  uint8_t readTabs[sizeof LineRec{}.readTabs] = {};
};
LineMarks MarksOf(const LineRec* l);
void SetMarks(LineRec* l, const LineMarks& m);
// True when m holds nothing (a line typed in, no tab with it).
bool NoMarks(const LineMarks& m);

// A hash of a line's text, never 0.
uint32_t LineHash(const uint8_t* s, size_t n);
// True when the bits describe the line's text as it stands (a line without
// bits always: no tab came with it).
bool TabsInStep(const LineRec* l);

// Each of these follows a change just made to a line's text; inStep is what
// TabsInStep said before the change (bits out of step are dropped first).
// At column at (0-based) `removed` characters gave way to `inserted` ones,
// which are no tab's blanks.
void TabsSpliced(LineRec* l, bool inStep, size_t at, size_t removed, size_t inserted);
// The bits of the columns fromAt.. of from (n of them; from in step or not
// as fromInStep says) go to the columns at.. of to, whose text now holds
// those characters there (a split, a join).
void TabsCopied(const LineRec* from, bool fromInStep, size_t fromAt, size_t n, LineRec* to, bool toInStep, size_t at);
// The characters at columns at.. of l (in step) came in with a paste: those
// whose place in tabs is not 0 are the blanks of a pasted tab.
void TabsPasted(LineRec* l, size_t at, std::string_view tabs);
