// The one way to change a text's content, and who hears of each change.
//
// Every change to the characters or the lines of a text (typing, deleting,
// overwriting, splitting and joining lines, lines put in or taken out by
// blocks, pastes, replaces, case conversion, the byte editor and draw mode)
// is made by one of the operations below. Loading a text and paging it in and
// out of the overflow file change no content and use the line store directly.
//
// After each operation the listeners hear what changed where, as a
// TextChange. Places are TEXT line numbers: line 1 is the first line of the
// whole text, the lines of the overflow file ahead of memory counted
// (f.LinesBefore + the line's number in memory), so that a place stays valid
// while the text pages. Columns count from 1. Replaying the changes in the
// order told, from the text as it stood at Opened, gives the text as it
// stands (the random-key tests check exactly that).
//
//   Replace     line `line`: the characters `removed`, which stood from column
//               `col` on, gave way to `inserted` (either may be empty; col is
//               at most the line's old length + 1).
//   Split       line `line` was split before column `col` (at most its old
//               length + 1): its characters from col on are now line line + 1,
//               and the lines after it moved one down.
//   Join        line line + 1 was appended to line `line` at column `col` (the
//               length of line `line` before + 1) and is gone; the lines after
//               it moved one up. The inverse of Split.
//   InsertLine  a new line `line` holding `inserted`; the old line `line` and
//               those after it moved one down. `line` is at most the text's
//               line count + 1.
//   DeleteLine  line `line`, which held `removed`, is gone; the lines after it
//               moved one up. A text always keeps one line: the last line is
//               emptied with a Replace, never deleted.
//
// The changes of content also tell the marks of their lines (line_tabs.h:
// how the line's file or paste had it), so that undo gives lines back as
// they were: `before` and `after` are line `line`'s marks before and after
// the change (DeleteLine: the line that went; InsertLine: the new line), and
// `next` those of line line + 1 (Join: the line that went; Split: the new
// line). A change told from outside memory knows no marks (`marks` false).
//
// The life of a text and of a tentative run of changes (no content changes;
// line, col, removed and inserted are 0 and empty):
//   Opened      f holds a text new to the listeners (a load, or a test's
//               text); f.TextId names it from here on. Its content now is
//               where its changes start.
//   Closed      f's text is thrown away (F4, F2 loading another file into its
//               window, the end of the editor): nothing more comes of it.
//   Saved       the whole text as it now stands was written to its file.
//   Tentative   the changes told until the next Kept or Dropped may still not
//               happen: the replace-all pass through the overflow file writes
//               a new overflow file that a key or a write error can throw away.
//   Kept        the tentative changes happened.
//   Dropped     they did not: the text is as it was at Tentative.
//
// The listener is called after the change, with f the file state that holds
// the text (Ed.Active or Ed.Other: F5 exchanges the two wholesale, f.TextId
// stays with its text). The views removed/inserted point into buffers that
// live only during the call.
#pragma once
#include <cstdint>
#include <string_view>

#include "editor/core/state.h"
#include "editor/text/line_tabs.h"

enum class TextOp : uint8_t {
  Replace,
  Split,
  Join,
  InsertLine,
  DeleteLine,
  Opened,
  Closed,
  Saved,
  Tentative,
  Kept,
  Dropped,
};

struct TextChange {
  TextOp op = TextOp::Replace;
  int32_t line = 0;  // text line number, 1 = the text's first line
  int col = 0;       // text column, 1 = the line's first character
  std::string_view removed;
  std::string_view inserted;
  bool marks = false;
  LineMarks before, after, next;
};

// A listener: undo, the recovery journal, the tests' observer. Listeners are
// called in the order added; adding one twice adds it once.
using TextListener = void (*)(FileState& f, const TextChange& c);
void AddTextListener(TextListener listener);
void RemoveTextListener(TextListener listener);

// The text line number of l, a line in memory of f.
inline int32_t TextLineOf(const FileState& f, const LineRec* l) { return f.LinesBefore + l->number; }

// ---- Changes of one line (l is a line in memory of f) ----

// The `count` characters of l from column col on give way to `with`. col is
// at most l's length + 1, count at most what stands from col on, and the
// result fits MaxLineLen (the callers check: nothing is cut here).
// tabs, when given, has for each character of with a not-0 for the blanks
// of a pasted tab (line_tabs.h TabsPasted).
void ReplaceChars(FileState& f, LineRec* l, int col, int count, std::string_view with, std::string_view tabs = {});
inline void InsertChars(FileState& f, LineRec* l, int col, std::string_view with) { ReplaceChars(f, l, col, 0, with); }
inline void DeleteChars(FileState& f, LineRec* l, int col, int count) { ReplaceChars(f, l, col, count, {}); }
// l keeps its first n characters (nothing when it is no longer).
void CutLine(FileState& f, LineRec* l, int n);
// Blanks appended to l up to length n (nothing when it is as long already).
void PadLine(FileState& f, LineRec* l, int n);
// l's text becomes text, cut to MaxLineLen; told as the one stretch that
// differs (nothing when nothing does).
void SetText(FileState& f, LineRec* l, std::string_view text);
// The same with the marks that came with m's characters (a block command
// putting lines together, line_tabs.h MarkedText): the blanks of tabs stay
// tabs, and a line that is again a whole line as read is saved with the
// bytes it was read with. A DOS text's lines follow its rules for blanks
// alone (the Parts): there it is SetText.
void SetMarkedText(FileState& f, LineRec* l, const MarkedText& m);

// ---- Changes of the lines (records linked, freed and renumbered here;
// the callers keep TopLine, CurLine, the cursor and the block ends off
// records that go) ----

// A new line holding text after line `after` of f's chain; it and the lines
// after it are numbered, LastLine follows. nullptr (nothing changed) when
// memory has no record for it.
LineRec* InsertLine(FileState& f, LineRec* after, std::string_view text);
// Splits l before column col: a new line after l takes l's characters from
// col on (none when col is past them). nullptr (nothing changed) when memory
// has no record for it.
LineRec* SplitAt(FileState& f, LineRec* l, int col);
// Appends the line after l to l and frees its record; the text must fit.
void JoinNext(FileState& f, LineRec* l);
// Takes the lines first .. last (first not after last) out of f's chain and
// frees them; at least one line of the chain must stay. The lines after them
// are renumbered, LastLine follows.
void RemoveLines(FileState& f, LineRec* first, LineRec* last);
inline void RemoveLine(FileState& f, LineRec* l) { RemoveLines(f, l, l); }

// ---- The life of a text ----

// f holds a text just loaded or made: it gets a new TextId and the listeners
// hear Opened.
void TextOpened(FileState& f);
// f's text is about to be thrown away: the listeners hear Closed (nothing
// for a text they never heard of).
void TextClosed(FileState& f);
// Saved, Tentative, Kept, Dropped.
void TellText(FileState& f, TextOp op);
// Tells changes made outside memory: the replace pass changes lines after
// memory on their way into a new overflow file (between Tentative and Kept
// or Dropped). TellLineChanged tells line `line` going from `before` to
// `after` as the one stretch that differs (nothing when none does), with the
// line's marks before and after when both are given.
void TellChange(FileState& f, const TextChange& c);
void TellLineChanged(FileState& f, int32_t line, std::string_view before, std::string_view after,
                     const LineMarks* beforeMarks = nullptr, const LineMarks* afterMarks = nullptr);
// A line outside memory, in a record of no text (the replace pass works on
// the lines after memory so): its text becomes text as SetText makes it,
// the tab bits following; nothing is told (the pass tells TellLineChanged).
void SetLooseText(LineRec& l, std::string_view text);
// True when anyone listens (a change need not gather what it would tell).
bool TextListened();
