/*
 * Changes the characters and the line chain of a text and reports the result to the registered
 * listeners. Edits of one line in memory run through Replace, which copies what goes, lets Splice
 * alter characters, length and tab marks, and then tells. Inserting, splitting, joining and
 * removing lines relink and renumber the chain and build their own change. What a listener needs
 * of the old state is copied before the edit, and that work is skipped when nobody listens. The
 * listener list and the text id counter are shared by all texts.
 */
#include "editor/text/text_change.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/text/line_store.h"
#include "editor/text/line_tabs.h"

namespace {

// The listeners, in the order added. Not editor state: ResetEditor keeps
// them, as the modules that added them stay.
std::vector<TextListener>& Listeners() {
  // Built on the first call, so a listener can be added even while other globals are still being
  // initialised.
  static std::vector<TextListener> list;
  return list;
}

// Counts up before use, so the first text gets 1 and 0 is left to mean a file state with no opened
// text.
uint32_t LastTextId = 0;

// A change as the listeners hear it; marks: it carries its lines' read marks.
TextChange MakeChange(TextOp op, int32_t line, int col, std::string_view removed, std::string_view inserted,
                      bool marks) {
  TextChange c;
  c.op = op;
  c.line = line;
  c.col = col;
  c.removed = removed;
  c.inserted = inserted;
  c.marks = marks;
  return c;
}

void Tell(FileState& f, TextOp op, int32_t line, int col, std::string_view removed, std::string_view inserted) {
  const TextChange c = MakeChange(op, line, col, removed, inserted, false);
  for (TextListener l : Listeners()) l(f, c);
}

// from counts from 1. The view points into the record itself, so it shows later edits and must not
// outlive the record.
std::string_view Chars(const LineRec* l, int from, int n) {
  return std::string_view(reinterpret_cast<const char*>(l->text) + from - 1, static_cast<size_t>(n));
}

}  // namespace

void AddTextListener(TextListener listener) {
  auto& list = Listeners();
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void RemoveTextListener(TextListener listener) {
  auto& list = Listeners();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

bool TextListened() { return !Listeners().empty(); }

// The list is walked in place: a listener that adds or removes listeners during the call would
// invalidate the loop.
void TellChange(FileState& f, const TextChange& c) {
  for (TextListener l : Listeners()) l(f, c);
}

// A change of content with its lines' marks.
TextChange Marked(TextOp op, int32_t line, int col, std::string_view removed, std::string_view inserted) {
  return MakeChange(op, line, col, removed, inserted, true);
}

namespace {

// The characters of ReplaceChars go into l, its marks following (or, given,
// becoming marks).
void Splice(LineRec* l, int col, int count, std::string_view with, std::string_view tabs, const LineMarks* marks) {
  // with must not view l's own text, since the move below may shift those characters before they
  // are copied.
  const int len = l->len;
  const int n = static_cast<int>(with.size());
  // Asked before characters or length change, because TabsSpliced below is given the state from
  // before the edit.
  const bool tabsInStep = TabsInStep(l);
  // The rest of the line moves first, or a longer insertion would overwrite it. With len 10, col
  // 3, count 2 and 5 new characters, the 6 characters from offset 4 move to offset 7 and len
  // becomes 13.
  if (n != count)
    std::memmove(l->text + col - 1 + n, l->text + col - 1 + count, static_cast<size_t>(len - (col - 1) - count));
  if (n > 0) std::memcpy(l->text + col - 1, with.data(), static_cast<size_t>(n));
  // The length is one byte, so a result above 255 would wrap; the callers' limit on the result
  // prevents that.
  l->len = static_cast<uint8_t>(len - count + n);
  if (marks) {
    SetMarks(l, *marks);
  } else {
    TabsSpliced(l, tabsInStep, static_cast<size_t>(col - 1), static_cast<size_t>(count), static_cast<size_t>(n));
    TabsPasted(l, static_cast<size_t>(col - 1), tabs);
  }
}

// ReplaceChars, and with marks given the line then has those marks (its
// change told with them).
void Replace(FileState& f, LineRec* l, int col, int count, std::string_view with, std::string_view tabs,
             const LineMarks* marks) {
  // With marks given, an edit of no characters still goes on, as the marks alone may differ.
  if (count == 0 && with.empty() && !marks) return;
  // What goes is kept for the listeners before the line changes (at most a line).
  char removed[256];
  const bool told = TextListened();
  // Fits the buffer, since count is at most the line's length, which one byte holds.
  if (told && count > 0) std::memcpy(removed, l->text + col - 1, static_cast<size_t>(count));
  const LineMarks before = told ? MarksOf(l) : LineMarks{};
  Splice(l, col, count, with, tabs, marks);
  if (!told) return;
  TextChange c = Marked(TextOp::Replace, TextLineOf(f, l), col, std::string_view(removed, static_cast<size_t>(count)), with);
  c.before = before;
  c.after = MarksOf(l);
  TellChange(f, c);
}

}  // namespace

void ReplaceChars(FileState& f, LineRec* l, int col, int count, std::string_view with, std::string_view tabs) {
  Replace(f, l, col, count, with, tabs, nullptr);
}

void CutLine(FileState& f, LineRec* l, int n) {
  if (l->len > n) ReplaceChars(f, l, n + 1, l->len - n, {});
}

void PadLine(FileState& f, LineRec* l, int n) {
  if (l->len >= n) return;
  char blanks[256];
  const int k = n - l->len;
  std::memset(blanks, ' ', static_cast<size_t>(k));
  ReplaceChars(f, l, l->len + 1, 0, std::string_view(blanks, static_cast<size_t>(k)));
}

namespace {

// The stretch where two texts differ: the length of their common start and
// of their common end after it.
void Differ(std::string_view a, std::string_view b, size_t& head, size_t& tail) {
  // The end is matched only in what the common start left over, so the two never overlap. For "aa"
  // and "aaa" head is 2 and tail 0: one "a" goes in at column 3, rather than a stretch of negative
  // length.
  head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
}

}  // namespace

void SetLooseText(LineRec& l, std::string_view text) {
  if (text.size() > static_cast<size_t>(Ed.MaxLineLen)) text = text.substr(0, static_cast<size_t>(Ed.MaxLineLen));
  size_t head, tail;
  Differ(Chars(&l, 1, l.len), text, head, tail);
  // Splice has no check of its own for an empty edit, so equal texts stop here and the tab marks
  // stay untouched.
  if (head + tail == l.len && head + tail == text.size()) return;
  Splice(&l, static_cast<int>(head) + 1, l.len - static_cast<int>(head + tail), text.substr(head, text.size() - head - tail),
         {}, nullptr);
}

// Needs no test for equal texts: count and the new stretch are then both empty, and Replace
// returns without telling.
void SetText(FileState& f, LineRec* l, std::string_view text) {
  if (text.size() > static_cast<size_t>(Ed.MaxLineLen)) text = text.substr(0, static_cast<size_t>(Ed.MaxLineLen));
  size_t head, tail;
  Differ(Chars(l, 1, l->len), text, head, tail);
  ReplaceChars(f, l, static_cast<int>(head) + 1, l->len - static_cast<int>(head + tail),
               text.substr(head, text.size() - head - tail));
}

void SetMarkedText(FileState& f, LineRec* l, const MarkedText& m) {
  if (f.Ends == LineEnds::CrLf) {
    SetText(f, l, m.text);
    return;
  }
  std::string_view text = m.text;
  if (text.size() > static_cast<size_t>(Ed.MaxLineLen)) text = text.substr(0, static_cast<size_t>(Ed.MaxLineLen));
  // The marks as they describe the text: its bits, the read hash of the line it is as read.
  const MarkedText kept = MarkedPart(m, 0, text.size());
  LineMarks marks;
  // Only the bits are taken over; the two hashes are set below, and only where they hold for the
  // text as cut.
  std::memcpy(marks.readTabs, kept.marks.readTabs, sizeof marks.readTabs);
  const uint32_t hash = LineHash(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!NoMarks(marks)) marks.tabsHash = hash;
  // (A line whose text is its own as read again keeps its read hash, as SetText leaves it.)
  if (kept.marks.readHash == hash || l->readHash == hash) marks.readHash = hash;
  size_t head, tail;
  Differ(Chars(l, 1, l->len), text, head, tail);
  const LineMarks now = MarksOf(l);
  // Both text and marks must be equal to stop here. If only the marks differ, Replace gets an
  // empty stretch and still sets and tells them.
  if (head + tail == l->len && head + tail == text.size() && std::memcmp(&now, &marks, sizeof now) == 0) return;
  Replace(f, l, static_cast<int>(head) + 1, l->len - static_cast<int>(head + tail),
          text.substr(head, text.size() - head - tail), {}, &marks);
}

void TellLineChanged(FileState& f, int32_t line, std::string_view before, std::string_view after,
                     const LineMarks* beforeMarks, const LineMarks* afterMarks) {
  if (!TextListened()) return;
  size_t head, tail;
  Differ(before, after, head, tail);
  // Only the characters decide: a difference in marks alone is not told.
  if (head + tail == before.size() && head + tail == after.size()) return;
  TextChange c = MakeChange(TextOp::Replace, line, static_cast<int>(head) + 1,
                            before.substr(head, before.size() - head - tail), after.substr(head, after.size() - head - tail),
                            beforeMarks && afterMarks);
  if (c.marks) {
    c.before = *beforeMarks;
    c.after = *afterMarks;
  }
  TellChange(f, c);
}

// after must be a record, so a line cannot be put ahead of the first one this way. Text beyond
// MaxLineLen is cut, and the listeners hear the stored characters, not the argument.
LineRec* InsertLine(FileState& f, LineRec* after, std::string_view text) {
  LineRec* l = NewLineRec();
  if (!l) return nullptr;
  const size_t n = std::min(text.size(), static_cast<size_t>(Ed.MaxLineLen));
  if (n > 0) std::memcpy(l->text, text.data(), n);
  l->len = static_cast<uint8_t>(n);
  TabsSpliced(l, false, 0, 0, n);
  l->prev = after;
  l->next = after->next;
  if (after->next) after->next->prev = l;
  after->next = l;
  if (f.LastLine == after) f.LastLine = l;
  // Must come before TextLineOf, which reads the number given here.
  Renumber(l, ChainFrom::Here);
  if (TextListened()) {
    TextChange c = Marked(TextOp::InsertLine, TextLineOf(f, l), 0, {}, Chars(l, 1, l->len));
    c.after = MarksOf(l);
    TellChange(f, c);
  }
  return l;
}

LineRec* SplitAt(FileState& f, LineRec* l, int col) {
  LineRec* n = NewLineRec();
  if (!n) return nullptr;
  // A column past the end becomes len + 1 and gives an empty new line. With len 10 and col 4, l
  // keeps 3 characters and n takes 7.
  col = std::min(col, l->len + 1);
  const bool told = TextListened();
  const LineMarks before = told ? MarksOf(l) : LineMarks{};
  const bool tabsInStep = TabsInStep(l);
  n->len = static_cast<uint8_t>(l->len - (col - 1));
  std::memcpy(n->text, l->text + col - 1, n->len);
  // Copies the tab marks while l still has its full length; only then is l cut and its own marks
  // spliced.
  TabsCopied(l, tabsInStep, static_cast<size_t>(col - 1), n->len, n, false, 0);
  l->len = static_cast<uint8_t>(col - 1);
  TabsSpliced(l, tabsInStep, l->len, n->len, 0);
  n->prev = l;
  n->next = l->next;
  if (l->next) l->next->prev = n;
  l->next = n;
  if (f.LastLine == l) f.LastLine = n;
  Renumber(n, ChainFrom::Here);
  if (told) {
    TextChange c = Marked(TextOp::Split, TextLineOf(f, l), col, {}, {});
    c.before = before;
    c.after = MarksOf(l);
    c.next = MarksOf(n);
    TellChange(f, c);
  }
  return n;
}

// l must have a next line, and the two lengths together must fit one record.
void JoinNext(FileState& f, LineRec* l) {
  LineRec* n = l->next;
  const int col = l->len + 1;
  const bool told = TextListened();
  // The marks of n are read now because its record is freed before the change is told.
  const LineMarks before = told ? MarksOf(l) : LineMarks{}, gone = told ? MarksOf(n) : LineMarks{};
  const bool lInStep = TabsInStep(l), nInStep = TabsInStep(n);
  std::memcpy(l->text + l->len, n->text, n->len);
  l->len = static_cast<uint8_t>(l->len + n->len);
  // Needs n's record still alive; col - 1 is l's old length, where n's characters now begin.
  TabsCopied(n, nInStep, 0, n->len, l, lInStep, static_cast<size_t>(col - 1));
  l->next = n->next;
  if (n->next) n->next->prev = l;
  if (f.LastLine == n) f.LastLine = l;
  FreeLineRec(n);
  Renumber(l, ChainFrom::Here);
  if (told) {
    TextChange c = Marked(TextOp::Join, TextLineOf(f, l), col, {}, {});
    c.before = before;
    c.after = MarksOf(l);
    c.next = gone;
    TellChange(f, c);
  }
}

void RemoveLines(FileState& f, LineRec* first, LineRec* last) {
  LineRec* before = first->prev;
  const int32_t at = TextLineOf(f, first);
  const bool told = TextListened();
  // One line at a time, each told once it is gone.
  for (LineRec* l = first; l;) {
    LineRec* after = l->next;
    // Compared before the record is freed; the loop must not touch l after that.
    const bool end = l == last;
    // before is null when the first line of the chain goes; after then becomes the new first
    // record.
    if (before) before->next = after;
    if (after) after->prev = before;
    if (f.LastLine == l) f.LastLine = before;
    char text[256];
    const uint8_t n = l->len;
    // The listeners are called after the record is freed, so they get this copy.
    if (told) std::memcpy(text, l->text, n);
    const LineMarks marks = told ? MarksOf(l) : LineMarks{};
    FreeLineRec(l);
    if (told) {
      TextChange c = Marked(TextOp::DeleteLine, at, 0, std::string_view(text, n), {});
      c.before = marks;
      TellChange(f, c);
    }
    if (end) {
      // The remaining lines are renumbered once, after the last removal, and keep their old
      // numbers while the deletions are told.
      if (after) Renumber(after, ChainFrom::Here);
      break;
    }
    l = after;
  }
}

void TextOpened(FileState& f) {
  f.TextId = ++LastTextId;
  Tell(f, TextOp::Opened, 0, 0, {}, {});
}

void TextClosed(FileState& f) {
  // Told while TextId is still set, so that listeners can tell which text ends; a second call
  // finds 0 and says nothing.
  if (f.TextId != 0) Tell(f, TextOp::Closed, 0, 0, {}, {});
  f.TextId = 0;
}

void TellText(FileState& f, TextOp op) {
  if (f.TextId != 0) Tell(f, op, 0, 0, {}, {});
}
