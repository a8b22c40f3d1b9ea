// Painting of the edit windows, the split divider and rows 24 and 25.
// Every row is written whole with FASTDISPLAY (two or three writes where a
// block starts or ends); rows past the text are blanked with one scroll.
#include "editor/core/paint.h"

#include <algorithm>
#include <string>

#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/text_chars.h"
#include "editor/screen/screen.h"

const char* const KeyBarText = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck";

namespace {

// Row 25 labels; the first 15 characters are written, which also blanks
// the old numbers behind each label.
const std::string PositionLabels = "Tos=    Cp=                 ";
const std::string ColumnLabels = "Col=    Row=                ";

// The characters of a line from text column `from` to `to` (1-based,
// inclusive) that exist, at most `most` of them.
std::string Slice(const LineRec* l, int from, int to, int most) {
  if (from < 1) from = 1;
  if (to > l->len) to = l->len;
  int n = to - from + 1;
  if (n > most) n = most;
  if (n <= 0) return std::string();
  return std::string(reinterpret_cast<const char*>(l->text) + from - 1, static_cast<size_t>(n));
}

// The text of a line from `from` on, followed by code-0 cells, exactly `cells` long.
std::string PaddedFrom(const LineRec* l, int from, int cells) {
  std::string s = Slice(l, from, l->len, cells);
  s.append(static_cast<size_t>(cells) - s.size(), '\0');
  return s;
}

void WriteRuler() {
  int from = Ed.Active.LeftCol;
  if (from < 1) from = 1;
  if (static_cast<size_t>(from) > Ed.Ruler.size()) return;
  FASTDISPLAY(EditLeft + 1, Ed.SplitRow, Settings.ControlColor, Ed.Ruler.substr(static_cast<size_t>(from - 1), 80));
}

// A waiting PgUp or PgDn makes painting give way: the paging command that
// follows paints again, so held paging keys do not queue full repaints.
bool PagingKeyWaiting() {
  KeyCode k = PeekKey();
  return k == Key::PgUp || k == Key::PgDn;
}

}  // namespace

void PaintWindow(int top, int bottom, int left, int right, int leftCol, LineRec* first, bool showBlock,
                 const FileState* chars) {
  const int w = right - left;
  const uint8_t text = Settings.TextColor, block = Settings.BlockColor;
  showBlock = showBlock && Ed.BlockStart && Ed.BlockEnd;
  int r = top;
  for (LineRec* l = first; r <= bottom && l; l = l->next, ++r) {
    if (PagingKeyWaiting()) return;

    int visible = l->len - (leftCol - 1);
    if (visible < 0) visible = 0;
    std::string row = Slice(l, leftCol, l->len, visible);
    if (visible < 80) row += Ed.PadCells.substr(0, static_cast<size_t>(80 - visible));
    row = row.substr(0, static_cast<size_t>(w < 0 ? 0 : w));
    bool inside = showBlock && Ed.BlockStart->number < l->number && l->number < Ed.BlockEnd->number;
    FASTDISPLAY(left + 1, r, inside ? block : text, row);

    if (showBlock && l == Ed.BlockStart) {
      const int sc = Ed.BlockStartCol, ec = Ed.BlockEndCol;
      if (Ed.BlockStart == Ed.BlockEnd) {
        if (ec < leftCol)
          FASTDISPLAY(left + 1, r, text, row);
        else if (sc > leftCol)
          FASTDISPLAY(left + 1 + (sc - leftCol), r, block, Slice(l, sc, ec, w - (sc - leftCol)));
        else
          FASTDISPLAY(left + 1, r, block, Slice(l, leftCol, ec, w));
      } else if (sc > leftCol) {
        if (w - (sc - leftCol) > 0) FASTDISPLAY(left + 1 + (sc - leftCol), r, block, PaddedFrom(l, sc, w - (sc - leftCol)));
      } else if (w > 0) {
        FASTDISPLAY(left + 1, r, block, PaddedFrom(l, leftCol, w));
      }
    }
    if (showBlock && l == Ed.BlockEnd && Ed.BlockStart != Ed.BlockEnd && Ed.BlockEndCol >= leftCol)
      FASTDISPLAY(left + 1, r, block, Slice(l, leftCol, Ed.BlockEndCol, w));
    if (chars && visible > 0) ShowTextCells(*chars, left + 1, r, std::min(visible, w), Settings.ControlColor);
  }
  if (r <= bottom) ScrollRect(left + 1, r, right, bottom, 0, text);
  if (Ed.ScreenMode == Mode::Horizontal) WriteRuler();
}

void PaintFileWindow(const FileState& f) {
  PaintWindow(f.Win.Top, f.Win.Bottom, f.Win.Left, f.Win.Right, f.LeftCol, f.TopLine, f.BlockMarked, &f);
}

void PaintActiveWindow() { PaintFileWindow(Ed.Active); }
void PaintOtherWindow() { PaintFileWindow(Ed.Other); }

void PaintCursorRow(const FileState& f) {
  PaintWindow(WhereY(), WhereY(), f.Win.Left, f.Win.Right, f.LeftCol, f.CurLine, f.BlockMarked, &f);
}

void DrawDivider() {
  const uint8_t attr = Settings.ControlColor;
  if (Ed.ScreenMode == Mode::Vertical) {
    const char arrow = static_cast<char>(WhereX() < Ed.SplitCol ? 27 : 26);
    for (int row = EditTop; row <= EditBottom; ++row)
      FASTDISPLAY(Ed.SplitCol, row, attr, std::string(1, row % 4 == 0 ? arrow : '\xBA'));
  } else if (Ed.ScreenMode == Mode::Horizontal) {
    const char arrow = static_cast<char>(WhereY() < Ed.SplitRow ? 24 : 25);
    for (size_t pos = 5; pos <= 235 && pos <= Ed.Ruler.size(); pos += 10) Ed.Ruler[pos - 1] = arrow;
    WriteRuler();
  }
}

// A label and its number in width cells: "Tos=1234" while the number fits
// beside the label, then with the label's first letter ("T=12345"); ""
// when even that does not fit. A number is never cut.
std::string PositionField(const std::string& label, int64_t number, size_t width) {
  const std::string n = std::to_string(number);
  std::string t;
  if (label.size() + 1 + n.size() <= width)
    t = label + "=" + n;
  else if (2 + n.size() <= width)
    t = label.substr(0, 1) + "=" + n;
  else
    return "";
  t.resize(width, ' ');
  return t;
}

void ShowPosition(const FileState& f) {
  const uint8_t attr = Settings.ControlColor;
  FASTDISPLAY(50, 25, attr, PositionLabels.substr(0, 15));
  if (f.TopLine && f.CurLine) {
    const int64_t before = Settings.FileLineNumbers ? f.LinesBefore : 0;
    const int64_t top = f.TopLine->number + before, cur = f.CurLine->number + before;
    // Line numbers of large texts: the fields give up their labels' room
    // before a number would be cut; when even that is too little, the
    // cursor's line alone takes the room of both.
    const std::string tos = PositionField("Tos", top, 8), cp = PositionField("Cp", cur, 7);
    if (tos.empty() || cp.empty())
      FASTDISPLAY(50, 25, attr, PositionField("Cp", cur, 15));
    else
      FASTDISPLAY(50, 25, attr, tos + cp);
  }
  FASTDISPLAY(69, 25, attr, NumberField4(CurrentColumn()));
  FASTDISPLAY(77, 25, attr, NumberField4(WhereY()).substr(0, 2));
}

void Repaint(RepaintArea area) {
  if (area != RepaintArea::Command) {
    PaintActiveWindow();
    if (Ed.ScreenMode != Mode::Full) {
      PaintOtherWindow();
      DrawDivider();
    }
  }
  if (area != RepaintArea::Text) {
    const uint8_t attr = Settings.ControlColor;
    ScrollRect(1, 24, 80, 25, 0, attr);
    FASTDISPLAY(1, 25, attr, KeyBarText);
    SetStandingText(Ed.Active.FileName);
    WriteNameField(1, MessageRow, attr, Ed.Active.FileName);
    FASTDISPLAY(50, 25, attr, PositionLabels.substr(0, 15));
    FASTDISPLAY(65, 25, attr, ColumnLabels.substr(0, 15));
    FASTDISPLAY(45, 25, attr, Ed.Active.InsertStatus);
    FASTDISPLAY(79, 25, attr, Ed.LinkWindows ? "Lk" : "  ");
  }
}
