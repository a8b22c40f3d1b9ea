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
#include <string>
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

// A line's text as a block command puts it together from stretches of lines
// (text_change.h SetMarkedText): the characters with the tab bits that came
// with them (marks.readTabs, bit 0 for text[0]), and, while it is one whole
// line as read, that line's read hash (marks.readHash; 0 otherwise), so that
// the line is saved with the bytes it was read with. marks.tabsHash is not
// used: the bits describe text.
struct MarkedText {
  std::string text;
  LineMarks marks;
};
// Columns from..to (1-based, inclusive) of l, as far as l has them, with
// their tab bits when those are in step; all of an unedited l also with its
// read hash.
MarkedText MarkedChars(const LineRec* l, int from, int to);
inline MarkedText MarkedLine(const LineRec* l) { return MarkedChars(l, 1, l->len); }
// The characters of m from (0-based) on, at most n of them; the read hash
// stays only with all of them.
MarkedText MarkedPart(const MarkedText& m, size_t from, size_t n = std::string::npos);
// m followed by more; the read hash stays only when one of the two is empty.
MarkedText operator+(const MarkedText& m, const MarkedText& more);
