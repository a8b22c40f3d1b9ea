// Find and replace. A search runs over the lines in memory only (it ends at
// the first or last line in memory, whatever the overflow file holds). Each
// line is first tested as a whole, so that lines that cannot match cost one
// scan, and only then placement by placement.
#include "editor/files/find.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands_later.h"
#include "editor/core/editing.h"
#include "editor/core/line_store.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

constexpr size_t MaxSearchLen = 15;
constexpr size_t MaxOptionsLen = 4;

// The answers of the last ReplaceOnce: whether it changed the text, where the
// inserted text ends, and the key that answered its question ('Y' without
// option P; 0 when it could not replace at all, which ends a replace-all).
struct ReplaceResult {
  bool replaced = false;
  LineRec* endLine = nullptr;
  int endCol = 0;
  KeyCode answer = 0;
};
ReplaceResult LastReplace;

// The indentation blanks that a split put in front of a new line. A forward
// replace-all does not search them: they are not text of the file, and a
// search for blanks would otherwise find more in every line it splits off.
std::unordered_map<const LineRec*, int> SplitIndent;

uint8_t Attr() { return Settings.ControlColor; }

bool HasOption(char c) { return Ed.SearchOptions.find(c) != std::string::npos; }

// Upper case of the letters a..z; other characters stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

int WindowWidth() { return Ed.Win.Right - Ed.Win.Left; }

// The wildcard as it stands in SearchText (turned to upper case with it
// when option C is absent).
char Wildcard() {
  const char w = static_cast<char>(Settings.Wildcard);
  return HasOption('C') ? w : Upper(std::string(1, w))[0];
}

// Makes text column col of line l the cursor's place: CurLine = l, the view
// moved only as far as needed to show it.
void PlaceCursor(LineRec* l, int col) {
  FileState& f = Ed.Active;
  f.CurLine = l;
  int row = Ed.Win.Top + l->number - f.TopLine->number;
  if (l->number < f.TopLine->number || row > Ed.Win.Bottom - 1) {
    if (!l->prev) {
      f.TopLine = l;
      row = Ed.Win.Top;
    } else {
      f.TopLine = l->prev;
      row = Ed.Win.Top + 1;
    }
  }
  col = std::max(col, 1);
  if (col < f.LeftCol)
    SetLeftCol(col);
  else if (col >= f.RightCol)
    SetLeftCol(col + 1 - WindowWidth());
  GotoXY(Ed.Win.Left + col - f.LeftCol + 1, row);
}

bool GoesOn(KeyCode k) { return k == 'Y' || k == 'y' || k == 'N' || k == 'n'; }

// After a replacement the cursor goes onto the inserted text's last
// character, so that a forward search goes on after it.
void ToReplacementEnd() {
  if (LastReplace.replaced) PlaceCursor(LastReplace.endLine, LastReplace.endCol);
}

bool ReplaceMatches(Search search) {
  if (!FindText(search)) return false;
  PaintActiveWindow();
  ShowPosition();
  ReplaceOnce(search);
  if (search == Search::Again || !HasOption('A')) {
    ToReplacementEnd();
    return true;
  }
  // Replace all. Forward, the cursor goes after each inserted text; backward
  // it stays on the match, so that the next search ends before it.
  const bool forward = Ed.SearchForward;
  LineRec* matchLine = Ed.Active.CurLine;
  int matchEnd = Ed.MatchPos + static_cast<int>(Ed.SearchText.size()) - 1;
  for (;;) {
    if (LastReplace.replaced) {
      if (forward)
        ToReplacementEnd();
      else
        PlaceCursor(matchLine, matchEnd);
    }
    if (!GoesOn(LastReplace.answer) || !FindText(Search::Again)) break;
    if (HasOption('P')) PaintActiveWindow();  // the user sees the match before the question
    matchLine = Ed.Active.CurLine;
    matchEnd = Ed.MatchPos + static_cast<int>(Ed.SearchText.size()) - 1;
    ReplaceOnce(Search::Again);
  }
  if (!forward) ToReplacementEnd();
  PaintActiveWindow();
  ShowPosition();
  return true;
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

bool FindText(Search search) {
  FileState& f = Ed.Active;
  if (!f.CurLine) return false;
  const int x0 = WhereX(), y0 = WhereY();
  LineRec* line = f.CurLine;
  if (search == Search::New) {
    std::string text = InputLine("Find: ", Ed.LastSearch, 1, MessageRow, MaxSearchLen, Attr()).AsText();
    if (text.size() > MaxSearchLen) text.resize(MaxSearchLen);
    Ed.SearchText = Ed.LastSearch = text;
    std::string options = InputLine("Option (C,A,P,G): ", Ed.SearchOptions, 1, MessageRow, MaxOptionsLen, Attr()).AsText();
    if (options.size() > MaxOptionsLen) options.resize(MaxOptionsLen);
    Ed.SearchOptions = Upper(options);
    if (!HasOption('C')) Ed.SearchText = Upper(Ed.SearchText);
    if (HasOption('G')) line = FirstLine(f.TopLine);
  }
  if (Ed.SearchText.empty()) {
    ShowMessage(Attr(), "No string specified!        ", false, true);
    GotoXY(x0, y0);
    return false;
  }
  const int n = static_cast<int>(Ed.SearchText.size());
  if (Ed.ScreenMode == Mode::Vertical && n >= WindowWidth()) {
    ShowMessage(Attr(), "Window too narrow!", false, true);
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

  LineRec* found = nullptr;
  std::string copy;
  for (LineRec* l = line; l && !found; l = forward ? l->next : l->prev) {
    copy = LineText(l);
    if (!exact) copy = Upper(copy);
    const int len = static_cast<int>(copy.size());
    if (forward && l != line) {
      const auto skip = SplitIndent.find(l);
      if (skip != SplitIndent.end()) from = skip->second + 1;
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
    if (Ed.MatchFound) found = l;
    // The next line is searched whole: from column 1, or ending at its last character.
    from = forward ? 1 : Ed.MaxLineLen;
  }
  if (!found) {
    GotoXY(x0, y0);
    return false;
  }
  if (!HasOption('A')) WriteField(1, MessageRow, 1, Attr(), "Found!");

  // The view: the match inside the visible columns.
  const int s = Ed.MatchPos, e = s + n - 1;
  if (forward) {
    if (e < f.RightCol) {
      if (s <= f.LeftCol) SetLeftCol(s);
    } else {
      SetLeftCol(e + 1 - WindowWidth());
    }
  } else {
    if (e >= f.RightCol)
      SetLeftCol(e + 2 - WindowWidth());
    else if (s < f.LeftCol)
      SetLeftCol(s);
  }
  // The rows: the match's line on the window's second row, or on its first
  // when it is the top line or the first line in memory.
  int row;
  if (found == f.TopLine || !found->prev) {
    f.TopLine = found;
    row = Ed.Win.Top;
  } else {
    f.TopLine = found->prev;
    row = Ed.Win.Top + 1;
  }
  GotoXY(Ed.Win.Left + e - f.LeftCol + 1, row);
  f.CurLine = found;
  return true;
}

void ReplaceOnce(Search search) {
  FileState& f = Ed.Active;
  LastReplace = ReplaceResult{};
  if (search == Search::New) {
    std::string text = InputLine("Replace With: ", Ed.LastReplacement, 1, MessageRow, MaxSearchLen, Attr()).AsText();
    if (text.size() > MaxSearchLen) text.resize(MaxSearchLen);
    Ed.Replacement = Ed.LastReplacement = text;
  }
  if (Ed.Replacement.empty()) {
    // A match cannot be replaced by nothing.
    ShowMessage(Attr(), "No string specified!        ", false, true);
    return;
  }
  KeyCode answer = 'Y';
  if (HasOption('P')) {
    WriteField(1, MessageRow, 1, Attr(), "Replace(Y/N)?               ");
    answer = GetKey();
  }
  LastReplace.answer = answer;
  if (answer != 'Y' && answer != 'y') return;

  LineRec* l = f.CurLine;
  const int s = Ed.MatchPos;
  const int n = static_cast<int>(Ed.SearchText.size());
  const int r = static_cast<int>(Ed.Replacement.size());
  std::string t = LineText(l);
  if (s < 1 || s - 1 + n > static_cast<int>(t.size())) return;  // the line changed since the search
  t.replace(static_cast<size_t>(s - 1), static_cast<size_t>(n), Ed.Replacement);
  const int end = s + r - 1;
  if (static_cast<int>(t.size()) <= Ed.MaxLineLen) {
    SetLineText(l, t);
    LastReplace.endLine = l;
    LastReplace.endCol = end;
  } else {
    // Too long: the excess goes to a new line after it, indented like it.
    int blanks = 0;
    while (blanks < l->len && l->text[blanks] == ' ') ++blanks;
    if (!SplitLine(SplitKind::NewLineAfter)) {
      LastReplace.answer = 0;  // no memory for the line: nothing replaced, and no further tries
      return;
    }
    LineRec* next = f.CurLine;
    const std::string excess = t.substr(static_cast<size_t>(Ed.MaxLineLen));
    // The indentation gives way where it would push the excess past the line's end.
    blanks = std::min(blanks, Ed.MaxLineLen - static_cast<int>(excess.size()));
    SetLineText(next, std::string(static_cast<size_t>(blanks), ' ') + excess);
    t.resize(static_cast<size_t>(Ed.MaxLineLen));
    SetLineText(l, t);
    SplitIndent[next] = blanks;
    if (end <= Ed.MaxLineLen) {
      LastReplace.endLine = l;
      LastReplace.endCol = end;
    } else {
      LastReplace.endLine = next;
      LastReplace.endCol = blanks + end - Ed.MaxLineLen;
    }
    // The cursor stays on the line replaced in until the caller moves it.
    PlaceCursor(l, s + n - 1);
  }
  LastReplace.replaced = true;
  f.Modified = true;
}

bool ReplaceText(Search search) {
  SplitIndent.clear();
  const bool found = ReplaceMatches(search);
  SplitIndent.clear();
  return found;
}

void NotFoundMessage(NotFoundAfter after) {
  ShowMessage(Attr(), after == NotFoundAfter::Find ? "Text Not Found!             " : "Text Not Replaced           ", true, true);
}

void FindCommand(Search search) {
  if (FindText(search))
    PaintActiveWindow();
  else
    NotFoundMessage(NotFoundAfter::Find);
}

void ReplaceCommand(Search search) {
  if (ReplaceText(search))
    PaintActiveWindow();
  else
    NotFoundMessage(NotFoundAfter::Replace);
}
