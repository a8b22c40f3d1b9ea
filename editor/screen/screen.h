// The editor's screen layer: fields, messages, the saved-screen stack, warning
// boxes, frames, cursor shapes and key reading. FASTDISPLAY, DRAW_BOX and
// VIDEO are the shared primitives of common/video.h.
#pragma once
#include <cstdint>
#include <string>

#include "common/keyboard.h"
#include "common/numbers.h"
#include "common/video.h"

constexpr int MessageRow = 24;
// The cursor's shapes: hidden, the thin insert cursor, the overwrite block.
enum class CursorShape { Hidden, Insert, Overwrite };

// The stack of saved rectangles (at most 3 deep) and the reserve that keeps
// room for the first of them. The reserve is held exactly while the depth is
// 0 and the heap could give it; when the heap could not give it back at depth
// 0, the next return to depth 0 (a restore or a failed save) asks again, and
// a save from depth 0 then has nothing to release. It is never released
// twice.
constexpr int MaxSaveDepth = 3;
struct SavedScreens {
  int depth = 0;
  void* slot[MaxSaveDepth + 1] = {};  // slots 1..3, heap blocks
  uint32_t slotBytes[MaxSaveDepth + 1] = {};
  // The characters of each saved rectangle's cells (video memory's
  // character plane), kept beside the heap: the heap holds the 2 bytes a cell
  // that saved screens have always cost.
  char32_t points[MaxSaveDepth + 1][ScreenCells] = {};
  void* reserve = nullptr;
};

// What the screen layer keeps between commands. The editor tells it the
// standing text; it never reads the editor's state.
struct ScreenLayerState {
  std::string StandingText;   // the message row's text between messages (the active file's name)
  bool EditInsert = true;     // the editing cursor is the insert cursor (else the overwrite one)
  int KeptShapeStart = 6;     // the cursor's shape found at start-up, given back at the end
  int KeptShapeEnd = 7;
  int LastIoResult = 0;       // the result the last CheckIO read
  int AsciiPage = 1;          // page 1..18 of the ASCII table
  uint8_t ChooserColour = 1;  // the attribute the colour chooser shows
  SavedScreens Saved;         // the saved-screen stack and its reserve
};
extern ScreenLayerState ScreenLayer;
// Back to the start-up values, with the saved-screen stack emptied and its
// reserve taken.
void ResetScreenLayer();

void WriteField(int col, int row, int clear, uint8_t attr, const std::string& text);
void ScrollWindow(int x1, int y1, int x2, int y2, int lines, uint8_t attr);
// What the message row shows once a message's time is up, and whether the
// message beeps as it appears.
enum class MessageEnd { Stays, StandingText };
enum class MessageSound { Silent, Beep };
// Shows a message on the message row for the message delay.
void ShowMessage(uint8_t attr, const std::string& text, MessageEnd end, MessageSound sound);
// The same for a message that starts with a file name: a UTF-8 name shows
// as its characters (text is ASCII).
void ShowNameMessage(uint8_t attr, const std::string& name, const std::string& text, MessageEnd end,
                     MessageSound sound);
// The columns of the message row that a file name may take: the clock has
// the rest.
constexpr int MessageRowNameCols = 62;
// A name as the message row shows it: a longer one is shortened at its
// start, from a "\" (or "/") on where one is near enough ("...\DIR\NAME.TXT").
std::string MessageRowName(const std::string& name);
// The message row from col on cleared as WriteField does, and a file name
// on it as MessageRowName shortens it, a UTF-8 name as its characters.
void WriteNameField(int col, int row, uint8_t attr, const std::string& name);
// The text the message row shows between messages; set by the editor.
void SetStandingText(const std::string& text);
// The standing text back on the message row.
void ShowStandingText();
void Beep(int frequency);
KeyCode GetKey();

// Saved-screen stack, at most 3 deep; the 5500-byte reserve is held at depth 0.
bool SaveScreen(int x1, int y1, int x2, int y2);
void RestoreScreen(int x1, int y1, int x2, int y2);
int SaveDepth();
// Takes the reserve at start-up (depth 0).
void InitScreenStack();
bool ScreenReserveHeld();

void Alert(const std::string& text);
void OpenBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, bool clear, uint8_t fillAttr);
void ExplodeBox(int x1, int y1, int x2, int y2, uint8_t frameAttr, uint8_t fillAttr);
void StoreCursorShape(bool save);
void SetCursorShape(CursorShape kind);
// The editing cursor: CursorShape::Insert or CursorShape::Overwrite for the active file's
// insert mode, which the screen layer keeps so that a pop-up can give the
// cursor back (the form without an argument) without asking the editor.
void SetEditCursorShape(bool insertMode);
void SetEditCursorShape();
