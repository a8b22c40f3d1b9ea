// Find and replace through the whole text: the lines in memory, and those
// held only in the overflow file, searched there in bulk. Each line is first
// tested as a whole, so that lines that cannot match cost one scan, and only
// then placement by placement.
#include "editor/files/find.h"

#include "common/letter_case.h"
#include "editor/text/text_chars.h"

#include <algorithm>
#include <cstdint>

#include "common/video.h"
#include "config/settings.h"
#include "editor/core/editing.h"
#include "editor/text/line_store.h"
#include "editor/text/text_chars.h"
#include "editor/core/view.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/overflow_search.h"
#include "editor/screen/block_question.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

constexpr size_t MaxSearchLen = 15;
constexpr size_t MaxOptionsLen = 4;

uint8_t Attr() { return Settings.ControlColor; }

bool HasOption(char c) { return Ed.SearchOptions.find(c) != std::string::npos; }


// The case folding of the active text for a search without option C (its
// letters a..z, and a UTF-8 text's other letters, onto one byte a pair).
uint8_t Fold[256];
void PrepareFolding() { CaseFolding(Ed.Active, Fold); }
std::string Folded(std::string s) {
  for (char& c : s) c = static_cast<char>(Fold[static_cast<uint8_t>(c)]);
  return s;
}

// True when SearchText's bytes mean the same characters in text f: f is of
// the form the bytes were made for, and its table begins with that table
// (a table only grows).
bool SearchBytesFit(const FileState& f) {
  if (f.Form != Ed.SearchForm) return false;
  if (f.Form == TextForm::Pc) return true;
  const CharTable& t = Ed.SearchChars;
  return t.count <= f.Chars.count && std::equal(t.point, t.point + t.count, f.Chars.point);
}

// The active text's bytes of a typed search string or replacement (UTF-8);
// false, after a message, when the text cannot hold one of its characters.
bool TextBytesOfTyped(const std::string& typed, std::string& bytes) {
  size_t leftOut = 0;
  bytes = TextBytesOfUtf8(Ed.Active, typed, leftOut);
  if (leftOut == 0) return true;
  ShowMessage(Settings.ControlColor,
              Ed.Active.Form == TextForm::Pc ? "Character not in the PC character set!" : TableFullMessage(),
              MessageEnd::Stays, MessageSound::Beep);
  return false;
}

int WindowWidth() { return Ed.Active.Win.Right - Ed.Active.Win.Left; }

// The wildcard as it stands in SearchText (turned to upper case with it
// when option C is absent).
char Wildcard() {
  const char w = static_cast<char>(Settings.Wildcard);
  return HasOption('C') ? w : Folded(std::string(1, w))[0];
}

bool GoesOn(KeyCode k) { return k == 'Y' || k == 'y' || k == 'N' || k == 'n'; }

// How far a search goes: through the whole text (paging as it needs), or
// only through the lines in memory.
enum class Reach { WholeText, Memory };
bool FindMatch(Search search, Reach reach);
void ReplaceBeyondMemory();

// After a replacement the cursor goes onto the inserted text's last
// character, so that a forward search goes on after it.
void ToReplacementEnd() {
  if (Ed.Replace.Last.replaced) PlaceCursor(Ed.Active, Ed.Replace.Last.endLine, Ed.Replace.Last.endCol);
}

bool ReplaceMatches(Search search) {
  if (!FindText(search)) return false;
  PaintActiveWindow();
  ShowPosition(Ed.Active);
  ReplaceOnce(search);
  if (search == Search::Again || !HasOption('A')) {
    ToReplacementEnd();
    return true;
  }
  // Replace all. Forward, the cursor goes after each inserted text; backward
  // it stays on the match, so that the next search ends before it.
  const bool forward = Ed.SearchForward;
  // Forward without questions, the lines after memory are replaced in one
  // pass over the overflow file instead of page by page (each page would
  // first write the changed text into a new overflow file).
  const bool inOnePass = forward && !HasOption('P') && Settings.UseOverflow && !Ed.Active.WindowLost;
  LineRec* matchLine = Ed.Active.CurLine;
  int matchEnd = Ed.MatchPos + static_cast<int>(Ed.SearchText.size()) - 1;
  for (;;) {
    if (Ed.Replace.Last.replaced) {
      if (forward)
        ToReplacementEnd();
      else
        PlaceCursor(Ed.Active, matchLine, matchEnd);
    }
    if (!GoesOn(Ed.Replace.Last.answer)) break;
    if (!FindMatch(Search::Again, inOnePass ? Reach::Memory : Reach::WholeText)) {
      if (inOnePass) ReplaceBeyondMemory();
      break;
    }
    if (HasOption('P')) PaintActiveWindow();  // the user sees the match before the question
    matchLine = Ed.Active.CurLine;
    matchEnd = Ed.MatchPos + static_cast<int>(Ed.SearchText.size()) - 1;
    ReplaceOnce(Search::Again);
  }
  if (!forward) ToReplacementEnd();
  PaintActiveWindow();
  ShowPosition(Ed.Active);
  return true;
}

// The line of the search's first match in the lines from l on (forward, the
// first placement starting at column from) or back from l (the last
// placement ending at column from); MatchPos is its first column.
LineRec* SearchLines(LineRec* l, int from, bool forward, bool exact, bool wild) {
  const int n = static_cast<int>(Ed.SearchText.size());
  std::string copy;
  for (LineRec* start = l; l; l = forward ? l->next : l->prev) {
    copy = LineText(l);
    if (!exact) copy = Folded(copy);
    const int len = static_cast<int>(copy.size());
    if (forward && l != start) {
      const auto skip = Ed.Replace.SplitIndent.find(l);
      if (skip != Ed.Replace.SplitIndent.end()) from = skip->second + 1;
    }
    if (copy.find(Ed.SearchText) != std::string::npos || (wild && n <= len)) {
      if (forward) {
        for (int s = std::max(from, 1); s <= len - n + 1; ++s) {
          MatchAt(copy, 0, s - 1, n, 1);
          if (Ed.MatchFound) {
            Ed.MatchPos = s;
            break;
          }
        }
      } else {
        for (int e = std::min(from, len); e - n + 1 >= 1; --e) {
          MatchAt(copy, n + 1, e + 1, 1, -1);
          if (Ed.MatchFound) {
            Ed.MatchPos = e - n + 1;
            break;
          }
        }
      }
    }
    if (Ed.MatchFound) return l;
    // The next line is searched whole: from column 1, or ending at its last character.
    from = forward ? 1 : Ed.MaxLineLen;
  }
  return nullptr;
}

LinePattern Pattern() { return LinePattern{Ed.SearchText, Wildcard(), HasOption('C'), Fold}; }

// A match found in the overflow file: its line comes into memory, and the
// search runs over it there. A page refused (the user kept a marked block,
// or the file could not be read) stops the search where it is. A scan that
// a key stopped says the line of the text it had reached (reached is the
// overflow file's line: after memory, lines added in memory come before it).
LineRec* TakeHit(const OverflowHit& h, int32_t textLine, bool forward) {
  if (h.stopped) {
    Ed.Replace.SearchStopped = true;
    const FileState& f = Ed.Active;
    const bool after = f.NextFileLine > 0 && h.reached >= f.NextFileLine;
    const int32_t reached = after ? TextLineAfterMemory(f, h.reached) : h.reached;
    ShowMessage(Attr(), "Search stopped at line " + std::to_string(reached) + "!", MessageEnd::StandingText,
                MessageSound::Beep);
    return nullptr;
  }
  if (h.failed) Ed.Replace.SearchStopped = true;
  if (h.line == 0) return nullptr;
  const int32_t before = Ed.Active.LinesBefore;
  LineRec* l = PageToTextLine(textLine);
  if (Ed.Active.LinesBefore != before || !l) Ed.Replace.SplitIndent.clear();  // its lines are gone
  if (!l) {
    Ed.Replace.SearchStopped = true;
    PaintActiveWindow();
    return nullptr;
  }
  // The line was out of view: the window's placement rule puts it on the
  // second row.
  if (l->prev) Ed.Active.TopLine = l->prev;
  return SearchLines(l, forward ? 1 : Ed.MaxLineLen, forward, HasOption('C'),
                     Ed.SearchText.find(Wildcard()) != std::string::npos)
             ? l
             : nullptr;
}

// The lines of the text after memory, held in the overflow file.
LineRec* SearchAfterMemory() {
  const FileState& f = Ed.Active;
  if (!Settings.UseOverflow || !f.LastLine || f.NextFileLine <= 0 || f.NextFileLine > f.TotalLines) return nullptr;
  const OverflowHit h = FindInOverflow(f, Pattern(), f.NextFileLine, f.TotalLines);
  return TakeHit(h, h.line ? TextLineAfterMemory(f, h.line) : 0, true);
}

// The lines of the text ahead of memory: the last match there (searching
// back), or the first (a search from the text's first line).
LineRec* SearchBeforeMemory(bool last) {
  const FileState& f = Ed.Active;
  if (!Settings.UseOverflow || !f.TopLine || f.LinesBefore <= 0) return nullptr;
  const OverflowHit h = last ? FindLastInOverflow(f, Pattern(), 1, f.LinesBefore)
                             : FindInOverflow(f, Pattern(), 1, f.LinesBefore);
  return TakeHit(h, h.line, !last);
}

// The rest of a forward replace-all: every match in the lines after memory,
// replaced in one pass that writes a new overflow file; the view then goes
// to the last replacement, as replacing one by one would leave it. A marked
// block would be scrolled out of memory on the way: the question comes
// first, and a no ends the replace-all at the last line in memory.
void ReplaceBeyondMemory() {
  FileState& f = Ed.Active;
  if (!f.LastLine || f.NextFileLine <= 0 || f.NextFileLine > f.TotalLines) return;
  // A look first, so that a text with nothing to replace there is not written.
  const OverflowHit h = FindInOverflow(f, Pattern(), f.NextFileLine, f.TotalLines);
  if (h.stopped || h.failed || h.line == 0) {
    TakeHit(h, 0, true);
    return;
  }
  if (f.BlockMarked) {
    if (!AskBlockScroll()) {
      Ed.Replace.SearchStopped = true;
      return;
    }
    ClearBlock();
  }
  const OverflowReplace r = ReplaceAfterMemory(Pattern(), Ed.Replacement, f.LeftCol, WindowWidth());
  if (r.stopped) {
    Ed.Replace.SearchStopped = true;
    ShowMessage(Attr(), "Search stopped at line " + std::to_string(f.LinesBefore + f.LastLine->number) + "!",
                MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  if (!r.done || r.replaced == 0) return;
  LineRec* m = PageToTextLine(r.matchLine);
  if (!m) return;
  SetLeftCol(f, r.leftCol);
  f.TopLine = m->prev ? m->prev : m;
  LineRec* end = m;
  for (int32_t k = r.matchLine; k < r.endLine && end->next; ++k) end = end->next;
  PlaceCursor(f, end, r.endCol);
  Ed.Replace.Last.replaced = true;
  Ed.Replace.Last.endLine = end;
  Ed.Replace.Last.endCol = r.endCol;
}

}  // namespace

void MatchAt(const std::string& line, int i, int p, int last, int step) {
  const std::string& s = Ed.SearchText;
  const char wild = Wildcard();
  for (;;) {
    i += step;
    p += step;
    if (i < 1 || i > static_cast<int>(s.size()) || p < 1 || p > static_cast<int>(line.size())) return;
    const char sc = s[static_cast<size_t>(i - 1)];
    if (sc != line[static_cast<size_t>(p - 1)] && sc != wild) return;
    if (i == last) {
      Ed.MatchFound = true;
      return;
    }
  }
}

bool FindText(Search search) { return FindMatch(search, Reach::WholeText); }

namespace {

// A new search's questions: the text to find and the options. False when
// the text cannot be searched for (a character the text cannot hold).
bool AskSearch() {
  const std::string typed = InputLine("Find: ", Ed.LastSearch, 1, MessageRow, MaxSearchLen, Attr(), true).AsText();
  std::string text;
  if (!TextBytesOfTyped(typed, text)) return false;
  if (text.size() > MaxSearchLen) text.resize(MaxSearchLen);
  Ed.SearchText = text;
  Ed.LastSearch = typed;
  std::string options = InputLine("Option (C,A,P,G): ", Ed.SearchOptions, 1, MessageRow, MaxOptionsLen, Attr()).AsText();
  if (options.size() > MaxOptionsLen) options.resize(MaxOptionsLen);
  Ed.SearchOptions = UpperAscii(options);
  PrepareFolding();  // the search string may have given the text new characters
  if (!HasOption('C')) Ed.SearchText = Folded(Ed.SearchText);
  return true;
}

// Shows the match of n characters at MatchPos in line found: its columns
// inside the window's, its line on the window's second row (on its first
// when it is the top line or the first line in memory), the cursor on its
// last character.
void ShowMatch(LineRec* found, int n, bool forward) {
  FileState& f = Ed.Active;
  const int s = Ed.MatchPos, e = s + n - 1;
  if (forward) {
    if (e < f.RightCol) {
      if (s <= f.LeftCol) SetLeftCol(f, s);
    } else {
      SetLeftCol(f, e + 1 - WindowWidth());
    }
  } else {
    if (e >= f.RightCol)  // (the view never shows past MaxLineLen)
      SetLeftCol(f, std::min(e + 2, Ed.MaxLineLen + 1) - WindowWidth());
    else if (s < f.LeftCol)
      SetLeftCol(f, s);
  }
  int row;
  if (found == f.TopLine || !found->prev) {
    f.TopLine = found;
    row = f.Win.Top;
  } else {
    f.TopLine = found->prev;
    row = f.Win.Top + 1;
  }
  GotoXY(f.Win.Left + e - f.LeftCol + 1, row);
  f.CurLine = found;
}

bool FindMatch(Search search, Reach reach) {
  FileState& f = Ed.Active;
  if (!f.CurLine) return false;
  const int x0 = WhereX(), y0 = WhereY();
  LineRec* line = f.CurLine;
  PrepareFolding();
  if (search == Search::New) {
    if (!AskSearch()) {
      GotoXY(x0, y0);
      return false;
    }
    if (HasOption('G')) line = FirstLine(f.TopLine);
    Ed.SearchForm = f.Form;
    Ed.SearchChars = f.Chars;
  } else if (!SearchBytesFit(f)) {
    // A search again in a text of other bytes (the other file): the typed
    // strings are made into this text's bytes.
    std::string text, by;
    if (!TextBytesOfTyped(Ed.LastSearch, text) || !TextBytesOfTyped(Ed.LastReplacement, by)) {
      GotoXY(x0, y0);
      return false;
    }
    PrepareFolding();
    Ed.SearchText = HasOption('C') ? text.substr(0, MaxSearchLen) : Folded(text.substr(0, MaxSearchLen));
    if (!Ed.Replacement.empty()) Ed.Replacement = by.substr(0, MaxSearchLen);
    Ed.SearchForm = f.Form;
    Ed.SearchChars = f.Chars;
  }
  // G starts at the first line of the whole text, which may lie in the
  // overflow file ahead of memory.
  const bool startsAtTextTop = search == Search::New && HasOption('G') && Ed.SearchForward;
  Ed.Replace.SearchStopped = false;
  if (Ed.SearchText.empty()) {
    ShowMessage(Attr(), "No string specified!        ", MessageEnd::Stays, MessageSound::Beep);
    GotoXY(x0, y0);
    return false;
  }
  const int n = static_cast<int>(Ed.SearchText.size());
  if (Ed.ScreenMode == Mode::Vertical && n >= WindowWidth()) {
    ShowMessage(Attr(), "Window too narrow!", MessageEnd::Stays, MessageSound::Beep);
    GotoXY(x0, y0);
    return false;
  }
  WriteField(1, MessageRow, 1, Attr(), "Searching...                ");
  Ed.MatchFound = false;

  const bool forward = Ed.SearchForward;
  const bool exact = HasOption('C');
  const bool wild = Ed.SearchText.find(Wildcard()) != std::string::npos;
  // Forward: the first column of the first placement; backward: its last column.
  int from;
  if (forward && HasOption('G')) {
    Ed.SearchOptions.erase(Ed.SearchOptions.find('G'), 1);
    from = 1;
  } else {
    from = forward ? CurrentColumn() + 1 : CurrentColumn() - 1;
  }

  const bool beyond = reach == Reach::WholeText;
  LineRec* found = nullptr;
  if (beyond && forward && startsAtTextTop) found = SearchBeforeMemory(false);
  if (!found && !Ed.Replace.SearchStopped) found = SearchLines(line, from, forward, exact, wild);
  if (beyond && !found && !Ed.Replace.SearchStopped) found = forward ? SearchAfterMemory() : SearchBeforeMemory(true);
  if (!found) {
    GotoXY(x0, y0);
    return false;
  }
  if (!HasOption('A')) WriteField(1, MessageRow, 1, Attr(), "Found!");
  ShowMatch(found, n, forward);
  return true;
}

}  // namespace

void ReplaceOnce(Search search) {
  FileState& f = Ed.Active;
  Ed.Replace.Last = ReplaceResult{};
  if (search == Search::New) {
    const std::string typed =
        InputLine("Replace With: ", Ed.LastReplacement, 1, MessageRow, MaxSearchLen, Attr(), true).AsText();
    std::string text;
    if (!TextBytesOfTyped(typed, text)) return;
    if (text.size() > MaxSearchLen) text.resize(MaxSearchLen);
    Ed.Replacement = text;
    Ed.LastReplacement = typed;
  }
  if (Ed.Replacement.empty()) {
    // A match cannot be replaced by nothing.
    ShowMessage(Attr(), "No string specified!        ", MessageEnd::Stays, MessageSound::Beep);
    return;
  }
  KeyCode answer = 'Y';
  if (HasOption('P')) {
    WriteField(1, MessageRow, 1, Attr(), "Replace(Y/N)?               ");
    answer = GetKey();
  }
  Ed.Replace.Last.answer = answer;
  if (answer != 'Y' && answer != 'y') return;

  LineRec* l = f.CurLine;
  const int s = Ed.MatchPos;
  const int n = static_cast<int>(Ed.SearchText.size());
  const std::string text = LineText(l);
  if (s < 1 || s - 1 + n > static_cast<int>(text.size())) return;  // the line changed since the search
  const ReplacedText t = ReplaceInText(text, s, n, Ed.Replacement, Ed.MaxLineLen);
  if (!t.split) {
    SetText(f, l, t.line);
  } else {
    // Too long: the excess goes to a new line after it, indented like it.
    if (!SplitLine(SplitKind::NewLineAfter)) {
      Ed.Replace.Last.answer = 0;  // no memory for the line: nothing replaced, and no further tries
      return;
    }
    LineRec* next = f.CurLine;
    SetText(f, next, t.next);
    SetText(f, l, t.line);
    Ed.Replace.SplitIndent[next] = t.indent;
    // The cursor stays on the line replaced in until the caller moves it.
    PlaceCursor(f, l, s + n - 1);
  }
  Ed.Replace.Last.endLine = t.endsInNext ? l->next : l;
  Ed.Replace.Last.endCol = t.endCol;
  Ed.Replace.Last.replaced = true;
  f.Modified = true;
}

bool ReplaceText(Search search) {
  Ed.Replace.SplitIndent.clear();
  const bool found = ReplaceMatches(search);
  Ed.Replace.SplitIndent.clear();
  return found;
}

void NotFoundMessage(NotFoundAfter after) {
  ShowMessage(Attr(), after == NotFoundAfter::Find ? "Text Not Found!             " : "Text Not Replaced           ",
              MessageEnd::StandingText, MessageSound::Beep);
}

void FindCommand(Search search) {
  if (FindText(search))
    PaintActiveWindow();
  else if (!Ed.Replace.SearchStopped)
    NotFoundMessage(NotFoundAfter::Find);
}

void ReplaceCommand(Search search) {
  if (ReplaceText(search))
    PaintActiveWindow();
  else if (!Ed.Replace.SearchStopped)
    NotFoundMessage(NotFoundAfter::Replace);
}
