// The editor's screen layer: fields and messages on the screen's cells, the
// saved-screen stack with its reserve, warning boxes, opening frames, cursor
// shapes and key reading. Everything here writes cells through common/video.h;
// nothing talks to the terminal.
#include "editor/screen/screen.h"

#include <algorithm>

#include "common/heap.h"
#include "common/platform.h"
#include "common/utf8.h"
#include "config/settings.h"

ScreenLayerState ScreenLayer;

// ---------------------------------------------------------------- fields

void WriteField(int col, int row, int clear, uint8_t attr, const std::string& text) {
  if (clear == 1 && col < 64) ScrollWindow(col, row, 64, row, 0, attr);
  FASTDISPLAY(col, row, attr, text);
}

void ScrollWindow(int x1, int y1, int x2, int y2, int lines, uint8_t attr) { ScrollRect(x1, y1, x2, y2, lines, attr); }

void SetStandingText(const std::string& text) { ScreenLayer.StandingText = text; }

std::string MessageRowName(const std::string& name) {
  // Counted in cells: a UTF-8 name shows a character a cell, and its tail
  // starts at a character, never inside one.
  constexpr size_t cols = MessageRowNameCols;
  const size_t cells = Utf8Cells(name);
  if (cells <= cols) return name;
  const std::string mark = "...";
  std::string tail = name.substr(Utf8CellBytes(name, cells - (cols - mark.size())));
  // From a component's start, so that the name still reads as a path.
  // A typed name may separate them with "/" as the host does.
  if (const size_t sep = tail.find_first_of("\\/"); sep != std::string::npos) tail.erase(0, sep);
  return mark + tail;
}

void WriteNameField(int col, int row, uint8_t attr, const std::string& name) {
  if (col < 64) ScrollWindow(col, row, 64, row, 0, attr);
  DisplayUtf8(col, row, attr, MessageRowName(name));
}

void ShowStandingText() {
  WriteNameField(1, MessageRow, Settings.ControlColor, ScreenLayer.StandingText);
}

namespace {
// A message's sound, its time on the row and what the row shows after it.
void EndMessage(MessageEnd end, MessageSound sound) {
  if (sound == MessageSound::Beep) Beep(2000);
  Delay(Settings.MessageDelay);
  if (end == MessageEnd::StandingText) ShowStandingText();
}
}  // namespace

void ShowMessage(uint8_t attr, const std::string& text, MessageEnd end, MessageSound sound) {
  WriteField(1, MessageRow, 1, attr, text);
  EndMessage(end, sound);
}

void ShowNameMessage(uint8_t attr, const std::string& name, const std::string& text, MessageEnd end,
                     MessageSound sound) {
  WriteField(1, MessageRow, 1, attr, "");
  DisplayUtf8(1, MessageRow, attr, name + text);
  EndMessage(end, sound);
}

void Beep(int frequency) {
  Tone(frequency / 3, 80);
  Tone(frequency / 4, 40);
}

// The queue already gives 256 + scan code for an extended key.
KeyCode GetKey() { return ReadKey(); }

// ---------------------------------------------------------------- saved-screen stack

namespace {
constexpr uint32_t ScreenReserveBytes = 5500;

SavedScreens& Screens = ScreenLayer.Saved;

void TakeReserve() {
  if (!Screens.reserve) Screens.reserve = HeapGet(ScreenReserveBytes);
}

void ReleaseReserve() {
  if (Screens.reserve) HeapRelease(Screens.reserve, ScreenReserveBytes);
  Screens.reserve = nullptr;
}
}  // namespace

namespace {
// Gives the stack's heap blocks back: its slots and its reserve.
void ReleaseScreenBlocks() {
  for (int k = 1; k <= MaxSaveDepth; ++k) {
    if (Screens.slot[k]) HeapRelease(Screens.slot[k], Screens.slotBytes[k]);
    Screens.slot[k] = nullptr;
    Screens.slotBytes[k] = 0;
  }
  ReleaseReserve();
  Screens.depth = 0;
}
}  // namespace

void InitScreenStack() {
  ReleaseScreenBlocks();  // blocks of an earlier run of the stack (a test's) first
  TakeReserve();
}

void ResetScreenLayer() {
  ReleaseScreenBlocks();  // before the record that holds them is cleared
  ScreenLayer = ScreenLayerState{};
  TakeReserve();
}

int SaveDepth() { return Screens.depth; }
bool ScreenReserveHeld() { return Screens.reserve != nullptr; }

bool SaveScreen(int x1, int y1, int x2, int y2) {
  if (Screens.depth == 0) ReleaseReserve();
  if (Screens.depth == MaxSaveDepth) {
    ShowMessage(Settings.AlarmHi, " Max screen save depth reached! ", MessageEnd::StandingText, MessageSound::Beep);
    return false;
  }
  uint32_t bytes = static_cast<uint32_t>((x2 - x1 + 1) * (y2 - y1 + 1) * 2);
  int k = ++Screens.depth;
  Screens.slot[k] = HeapGet(bytes);
  if (!Screens.slot[k]) {
    if (--Screens.depth == 0) TakeReserve();
    ShowMessage(Settings.AlarmHi, " No Memory for Screens! ", MessageEnd::StandingText, MessageSound::Beep);
    return false;
  }
  Screens.slotBytes[k] = bytes;
  VIDEO(false);
  CopyRectOut(x1, y1, x2, y2, static_cast<uint8_t*>(Screens.slot[k]), Screens.points[k]);
  VIDEO(true);
  return true;
}

void RestoreScreen(int x1, int y1, int x2, int y2) {
  if (Screens.depth == 0) return;  // unmatched restore: nothing saved to put back
  int k = Screens.depth;
  VIDEO(false);
  CopyRectIn(x1, y1, x2, y2, static_cast<const uint8_t*>(Screens.slot[k]), Screens.points[k]);
  VIDEO(true);
  HeapRelease(Screens.slot[k], Screens.slotBytes[k]);
  Screens.slot[k] = nullptr;
  Screens.slotBytes[k] = 0;
  if (--Screens.depth == 0) TakeReserve();
}

// ---------------------------------------------------------------- boxes

void Alert(const std::string& text) {
  // The box is columns 18..66; a text too long for it widens it on both
  // sides rather than losing its end (up to the screen's width).
  std::string t = text.substr(0, ScreenCols - 6);
  const int start = 42 - static_cast<int>(t.size()) / 2;
  const int end = start + static_cast<int>(t.size()) - 1;
  const int x1 = std::max(1, std::min(18, start - 2)), x2 = std::min(ScreenCols, std::max(66, end + 2));
  if (!SaveScreen(x1, 6, x2, 12)) return;
  OpenBox(x1, 6, x2, 12, Settings.AlarmBorder, true, Settings.AlarmLo);
  FASTDISPLAY(31, 6, static_cast<uint8_t>(Settings.AlarmHi | 0x80), "[   W A R N I N G   ]");
  Beep(2000);
  FASTDISPLAY(std::max(x1 + 1, start), 8, Settings.AlarmLo, t);
  FASTDISPLAY(30, 10, Settings.AlarmLo, " Press ESC to continue... ");
  while (GetKey() != Key::Esc) {
  }
  RestoreScreen(x1, 6, x2, 12);
}

void OpenBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool clear, uint8_t fillAttr) {
  if (clear) {
    if (Settings.ExplodeFrames)
      ExplodeBox(x1, y1, x2, y2, frameAttr, fillAttr);
    else
      ScrollWindow(x1, y1, x2, y2, 0, fillAttr);
  }
  DRAW_BOX(x1, y1, x2, y2, frameAttr);
}

void ExplodeBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, uint8_t fillAttr) {
  ForEachExplodeStep(x1, y1, x2, y2, [&](int l, int t, int r, int b) {
    ScrollWindow(l, t, r, b, 0, fillAttr);
    DRAW_BOX(l, t, r, b, frameAttr);
    Delay(15);
  });
  ScrollWindow(x1, y1, x2, y2, 0, fillAttr);
}

// ---------------------------------------------------------------- cursor

void StoreCursorShape(bool save) {
  if (save) {
    ScreenLayer.KeptShapeStart = Cursor.startLine & 15;
    ScreenLayer.KeptShapeEnd = Cursor.endLine & 15;
  } else {
    SetCursorType(ScreenLayer.KeptShapeStart | (Cursor.startLine & 0x20), ScreenLayer.KeptShapeEnd);
  }
}

void SetCursorShape(CursorShape kind) {
  bool mono = IsMonochrome();
  int height = mono ? 14 : 8;
  int n = 0;
  if (kind == CursorShape::Insert) n = 1;
  if (kind == CursorShape::Overwrite) n = mono ? 7 : 4;
  SetCursorType(height - n, height - 1);
}

void SetEditCursorShape(bool insertMode) {
  ScreenLayer.EditInsert = insertMode;
  SetEditCursorShape();
}

void SetEditCursorShape() { SetCursorShape(ScreenLayer.EditInsert ? CursorShape::Insert : CursorShape::Overwrite); }
