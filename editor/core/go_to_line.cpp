// Go to a line (Ctrl-G): by its number or by a percentage of the text, in
// memory or, with file line numbers, anywhere in the whole text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/numbers.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/screen/screen.h"

namespace {

// A console line read at the cursor on the message row, with echo: Enter
// ends it, Backspace takes back a character, Esc gives up (an empty answer).
std::string ReadConsoleLine(int maxLen) {
  const int startCol = WhereX(), row = WhereY();
  std::string s;
  for (;;) {
    KeyCode k = GetKey();
    if (k == Key::Enter) return s;
    if (k == Key::Esc) return std::string();
    if (k == Key::Backspace) {
      if (!s.empty()) {
        s.pop_back();
        FASTDISPLAY(startCol + static_cast<int>(s.size()), row, Settings.ControlColor, " ");
      }
    } else if (k >= 32 && k <= 126 && static_cast<int>(s.size()) < maxLen) {
      FASTDISPLAY(startCol + static_cast<int>(s.size()), row, Settings.ControlColor, std::string(1, static_cast<char>(k)));
      s += static_cast<char>(k);
    }
    GotoXY(startCol + static_cast<int>(s.size()), row);
  }
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// A real number as the user typed it; false when the answer is not a number
// at all.
bool ParseReal(const std::string& text, double& value) {
  std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return *end == '\0' && std::isfinite(value);
}

// The lines of the whole text: those ahead of memory, in memory, and after it
// in the overflow file.
int64_t TextLineCount(const FileState& f) {
  const int64_t after = f.NextFileLine > 0 ? std::max<int64_t>(f.TotalLines - f.NextFileLine + 1, 0) : 0;
  return f.LinesBefore + f.LastLine->number + after;
}
}  // namespace

void GoToLineCommand() {
  FileState& f = Ed.Active;
  if (!f.TopLine || !f.CurLine) return;
  // With file line numbers the numbers are those of the whole text, and a
  // line outside memory is paged in; otherwise they count the lines in memory.
  const bool wholeText = Settings.UseOverflow && Settings.FileLineNumbers;
  const int64_t before = wholeText ? f.LinesBefore : 0;
  const int64_t last = wholeText ? TextLineCount(f) : f.LastLine->number;
  int64_t target = before + f.CurLine->number;
  WriteField(1, MessageRow, 1, Settings.ControlColor, "Percent/Line no.:           ");
  GotoXY(19, MessageRow);
  KeyCode k = GetKey();
  FASTDISPLAY(19, MessageRow, Settings.ControlColor, std::string(1, static_cast<char>(k % 256)));
  GotoXY(20, MessageRow);
  // An answer that is not a number leaves the target at the current line;
  // targets outside the lines go to the nearest end.
  if (k == 'L' || k == 'l') {
    int64_t n;
    if (ParseWhole(Trimmed(ReadConsoleLine(20)), INT64_MAX, n)) target = n;
  } else if (k == 'P' || k == 'p') {
    double pct;
    if (ParseReal(ReadConsoleLine(20), pct)) {
      double t = std::round(static_cast<double>(last) * pct / 100.0);  // a half goes away from zero
      target = t > static_cast<double>(last) ? last : t < 1 ? 1 : static_cast<int64_t>(t);
    }
  }
  GoToTextLine(target, wholeText);
}

void GoToTextLine(int64_t target, bool wholeText) {
  FileState& f = Ed.Active;
  if (!f.TopLine || !f.CurLine) return;
  const int64_t before = wholeText ? f.LinesBefore : 0;
  const int64_t last = wholeText ? TextLineCount(f) : f.LastLine->number;
  if (target > last) target = last;
  if (target < 1) target = 1;
  LineRec* l = nullptr;
  if (wholeText && (target <= f.LinesBefore || target > f.LinesBefore + f.LastLine->number))
    l = PageToTextLine(static_cast<int32_t>(target));
  if (!l) {
    // In memory (or the page was refused: the nearest line in memory).
    l = FirstLine(f.TopLine);
    while (l->next && l->number + before < target) l = l->next;
  }
  f.TopLine = l;
  PaintActiveWindow();
  f.CurLine = f.TopLine;
  GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
  ShowStandingText();
}
