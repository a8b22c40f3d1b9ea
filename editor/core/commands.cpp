// The command table and the main loop: position numbers, the clock on the
// message row while waiting, the key map, the ring of recent commands and
// the dispatch of each command code to its procedure.
#include "editor/core/commands.h"

#include "common/keyboard.h"
#include "common/platform.h"
#include "config/config_block.h"
#include "editor/core/commands_later.h"
#include "editor/core/editing.h"
#include "editor/core/movement.h"
#include "editor/core/paste.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/files/byte_editor.h"
#include "editor/files/save.h"
#include "editor/screen/ascii_table.h"
#include "editor/screen/calculator.h"
#include "editor/screen/colour_chooser.h"
#include "editor/screen/screen.h"

uint16_t CommandCode = 0;

namespace {

void TypeCharCommand() { TypeChar(static_cast<uint8_t>(CommandCode)); }
void Nothing() {}

}  // namespace

// Codes not listed (other control characters, 128..255, unused keys) do nothing.
const Command CommandTable[] = {
    {3, "Ctrl-C", "change drive/directory", ChangeDirCommand},
    {4, "Ctrl-D", "directory window", DirectoryCommand},
    {7, "Ctrl-G", "go to line or percentage", GoToLineCommand},
    {8, "Backspace", "delete left", DeleteLeft},
    {9, "Tab", "tab right", TabRight},
    {11, "Ctrl-K", "memory report", MemoryReportCommand},
    {12, "Ctrl-L", "nothing", Nothing},
    {13, "Enter", "new line or next line", EnterKey},
    {16, "Ctrl-P", "print the lines in memory", PrintFileCommand},
    {20, "Ctrl-T", "toggle file line numbers", LineNumbersCommand},
    {24, "Ctrl-X", "delete to the end of the line", DeleteToLineEnd},
    {25, "Ctrl-Y", "delete the line", DeleteCurrentLine},
    {27, "Esc", "quit or close the file", QuitCommand},
    {32, "32..127", "type the character", TypeCharCommand},
    {271, "Shift-Tab", "tab left", TabLeft},
    {286, "Alt-A", "misc functions menu", MiscMenuCommand},
    {315, "F1", "help", HelpCommand},
    {316, "F2", "load another file", LoadAnotherCommand},
    {317, "F3", "save", SaveCommand},
    {318, "F4", "quit or close the file", QuitCommand},
    {319, "F5", "second file, or switch files", SecondFileCommand},
    {320, "F6", "screen mode menu", ScreenMenuCommand},
    {321, "F7", "find menu", FindMenuCommand},
    {322, "F8", "replace menu", ReplaceMenuCommand},
    {323, "F9", "block menu", BlockMenuCommand},
    {324, "F10", "DOS command or shell", ShellCommand},
    {327, "Home", "line start (linked)", LinkedLineHome},
    {328, "Up", "cursor up", CursorUp},
    {329, "PgUp", "page up", PageUp},
    {331, "Left", "cursor left (linked)", LinkedCursorLeft},
    {333, "Right", "cursor right (linked)", LinkedCursorRight},
    {335, "End", "line end (linked)", LinkedLineEnd},
    {336, "Down", "cursor down", CursorDown},
    {337, "PgDn", "page down", PageDown},
    {338, "Ins", "insert or overwrite", ToggleInsert},
    {339, "Del", "delete at the cursor, join lines", DeleteAtCursor},
    {350, "Ctrl-F1", "ASCII table", AsciiTableCommand},
    {351, "Ctrl-F2", "delete the line", DeleteCurrentLine},
    {352, "Ctrl-F3", "compare the two files", CompareFilesCommand},
    {353, "Ctrl-F4", "recent command codes", ShowKeyRing},
    {354, "Ctrl-F5", "divider left or up", DividerBackCommand},
    {355, "Ctrl-F6", "divider right or down", DividerOnCommand},
    {356, "Ctrl-F7", "byte editor", ByteEditorCommand},
    {357, "Ctrl-F8", "calculator", CalculatorCommand},
    {358, "Ctrl-F9", "colour chooser", ColourChooserCommand},
    {359, "Ctrl-F10", "link the windows", LinkWindowsCommand},
    {371, "Ctrl-Left", "word left", WordLeft},
    {372, "Ctrl-Right", "word right", WordRight},
    {373, "Ctrl-End", "window bottom (linked)", LinkedWindowBottom},
    {374, "Ctrl-PgDn", "file bottom (linked)", LinkedFileBottom},
    {375, "Ctrl-Home", "window top (linked)", LinkedWindowTop},
    {388, "Ctrl-PgUp", "file top (linked)", LinkedFileTop},
};
const int CommandCount = sizeof(CommandTable) / sizeof(CommandTable[0]);

void PerformCommand(uint16_t c) {
  CommandCode = c;
  const uint16_t key = (c >= 32 && c <= 127) ? 32 : c;
  for (const Command& cmd : CommandTable) {
    if (cmd.code == key) {
      cmd.run();
      return;
    }
    if (cmd.code > key) return;
  }
}

void RecordKey(uint16_t c) {
  Ed.KeyRing[Ed.KeyRingNext] = c > 255 ? static_cast<uint16_t>(c ^ 0x100) : c;
  if (++Ed.KeyRingNext == 26) Ed.KeyRingNext = 1;
}

std::string ClockText() {
  TimeOfDay t = GetTime();
  int year, month, day;
  GetDate(year, month, day);
  std::string y = TwoDigits(year);
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) + "  " + TwoDigits(month) + "/" +
         TwoDigits(day) + "/" + y.substr(y.size() - 2);
}

namespace {

// Keeps the clock on row 24 current until a key is waiting. The clock shows
// the time before the first wait too, and is rewritten only when the second
// changes; between seconds the process sleeps in the key wait.
void WaitWithClock() {
  for (;;) {
    TimeOfDay t = GetTime();
    if (t.second != Ed.LastClockSecond) {
      WriteField(63, MessageRow, 1, 0x30, ClockText());
      Ed.LastClockSecond = t.second;
    }
    if (KeyPressed()) return;
    WaitForKey(1000 - t.hundredths * 10);
  }
}

}  // namespace

void MainLoopStep() {
  ShowPosition();
  WaitWithClock();
  KeyCode k = GetKey();
  if (k == Key::Paste) {
    PasteCommand();  // text, not keys: neither translated nor recorded
    return;
  }
  if (k < 1 || k > KeyMapWords) return;
  uint16_t c = KeyMapEntry(k);
  RecordKey(c);
  PerformCommand(c);
}

void MainLoop() {
  while (!Ed.QuitRequested) MainLoopStep();
}
