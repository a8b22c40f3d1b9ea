// The command table and the main loop: position numbers, the clock on the
// message row while waiting, the key map, the ring of recent commands and
// the dispatch of each command code to its procedure.
#include "editor/core/commands.h"

#include "common/keyboard.h"
#include "common/platform.h"
#include "config/config_block.h"
#include "editor/core/screen_modes.h"
#include "editor/files/second_file.h"
#include "editor/core/editing.h"
#include "editor/core/movement.h"
#include "editor/core/paste.h"
#include "editor/core/paint.h"
#include "editor/core/state.h"
#include "editor/core/undo.h"
#include "editor/files/byte_editor.h"
#include "editor/files/journal.h"
#include "editor/files/save.h"
#include "editor/screen/ascii_table.h"
#include "editor/screen/calculator.h"
#include "editor/screen/colour_chooser.h"
#include "editor/screen/screen.h"

namespace {

// The codes 32..127 share one table entry, so the code passed in is what tells which character to
// type.
void TypeCharCommand(uint16_t code) { TypeChar(static_cast<uint8_t>(code)); }
// PerformCommand calls the run of a matching entry without a test, so a listed key that does
// nothing still needs a function.
void Nothing(uint16_t) {}

// A table entry for a procedure that does not need the command code (nor
// gives the loop anything back).
template <auto Procedure>
void Plain(uint16_t) {
  Procedure();
}

}  // namespace

// Codes not listed (other control characters, 128..255, unused keys) do nothing.
const Command CommandTable[] = {
    {3, "Ctrl-C", "change drive/directory", Plain<ChangeDirCommand>},
    {4, "Ctrl-D", "directory window", Plain<DirectoryCommand>},
    {7, "Ctrl-G", "go to line or percentage", Plain<GoToLineCommand>},
    {8, "Backspace", "delete left", Plain<DeleteLeft>},
    {9, "Tab", "tab right", Plain<TabRight>},
    {11, "Ctrl-K", "memory report", Plain<MemoryReportCommand>},
    {12, "Ctrl-L", "nothing", Nothing},
    {13, "Enter", "new line or next line", Plain<EnterKey>},
    {16, "Ctrl-P", "print the lines in memory", Plain<PrintFileCommand>},
    {18, "Ctrl-R", "redo", Plain<RedoCommand>},
    {19, "Ctrl-S", "save (as F3)", Plain<SaveCommand>},
    {20, "Ctrl-T", "toggle file line numbers", Plain<LineNumbersCommand>},
    {24, "Ctrl-X", "delete to the end of the line", Plain<DeleteToLineEnd>},
    {25, "Ctrl-Y", "delete the line", Plain<DeleteCurrentLine>},
    {26, "Ctrl-Z", "undo", Plain<UndoCommand>},
    {27, "Esc", "quit or close the file", Plain<QuitCommand>},
    {32, "32..127", "type the character", TypeCharCommand},
    {271, "Shift-Tab", "tab left", Plain<TabLeft>},
    {286, "Alt-A", "misc functions menu", Plain<MiscMenuCommand>},
    {315, "F1", "help", Plain<HelpCommand>},
    {316, "F2", "load another file", Plain<LoadAnotherCommand>},
    {317, "F3", "save", Plain<SaveCommand>},
    {318, "F4", "quit or close the file", Plain<QuitCommand>},
    {319, "F5", "second file, or switch files", Plain<SecondFileCommand>},
    {320, "F6", "screen mode menu", Plain<ScreenMenuCommand>},
    {321, "F7", "find menu", Plain<FindMenuCommand>},
    {322, "F8", "replace menu", Plain<ReplaceMenuCommand>},
    {323, "F9", "block menu", Plain<BlockMenuCommand>},
    {324, "F10", "DOS command or shell", Plain<ShellCommand>},
    {327, "Home", "line start (linked)", Plain<LinkedLineHome>},
    {328, "Up", "cursor up", Plain<CursorUp>},
    {329, "PgUp", "page up", Plain<PageUp>},
    {331, "Left", "cursor left (linked)", Plain<LinkedCursorLeft>},
    {333, "Right", "cursor right (linked)", Plain<LinkedCursorRight>},
    {335, "End", "line end (linked)", Plain<LinkedLineEnd>},
    {336, "Down", "cursor down", Plain<CursorDown>},
    {337, "PgDn", "page down", Plain<PageDown>},
    {338, "Ins", "insert or overwrite", Plain<ToggleInsert>},
    {339, "Del", "delete at the cursor, join lines", Plain<DeleteAtCursor>},
    {350, "Ctrl-F1", "ASCII table", Plain<AsciiTableCommand>},
    {351, "Ctrl-F2", "delete the line", Plain<DeleteCurrentLine>},
    {352, "Ctrl-F3", "compare the two files", Plain<CompareFilesCommand>},
    {353, "Ctrl-F4", "recent command codes", Plain<ShowKeyRing>},
    {354, "Ctrl-F5", "divider left or up", Plain<DividerBackCommand>},
    {355, "Ctrl-F6", "divider right or down", Plain<DividerOnCommand>},
    {356, "Ctrl-F7", "byte editor", Plain<ByteEditorCommand>},
    {357, "Ctrl-F8", "calculator", Plain<CalculatorCommand>},
    {358, "Ctrl-F9", "colour chooser", Plain<ColourChooserCommand>},
    {359, "Ctrl-F10", "link the windows", Plain<LinkWindowsCommand>},
    {371, "Ctrl-Left", "word left", Plain<WordLeft>},
    {372, "Ctrl-Right", "word right", Plain<WordRight>},
    {373, "Ctrl-End", "window bottom (linked)", Plain<LinkedWindowBottom>},
    {374, "Ctrl-PgDn", "file bottom (linked)", Plain<LinkedFileBottom>},
    {375, "Ctrl-Home", "window top (linked)", Plain<LinkedWindowTop>},
    {388, "Ctrl-PgUp", "file top (linked)", Plain<LinkedFileTop>},
};
const int CommandCount = sizeof(CommandTable) / sizeof(CommandTable[0]);

void PerformCommand(uint16_t c) {
  const uint16_t key = (c >= 32 && c <= 127) ? 32 : c;
  for (const Command& cmd : CommandTable) {
    if (cmd.code == key) {
      UndoCommandStarts(c);
      cmd.run(c);
      return;
    }
    if (cmd.code > key) return;
  }
}

void RecordKey(uint16_t c) {
  // Codes from 256 to 511 lose their 0x100 bit: F1 goes from 315 to 59, the value the character ;
  // has as well.
  Ed.KeyRing[Ed.KeyRingNext] = c > 255 ? static_cast<uint16_t>(c ^ 0x100) : c;
  // After slot 25 the index goes back to 1, so the newest code overwrites the oldest and slot 0
  // takes no part in the cycle.
  if (++Ed.KeyRingNext == 26) Ed.KeyRingNext = 1;
}

std::string ClockText() {
  TimeOfDay t = GetTime();
  int year, month, day;
  GetDate(year, month, day);
  // Only the last two characters of the year are used, so the text stays 18 characters long,
  // hh:mm:ss, two blanks and mm/dd/yy, which fits columns 63 to 80.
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
    // The last second shown is kept in Ed between calls, so several keys typed within one second
    // do not rewrite the clock.
    if (t.second != Ed.LastClockSecond) {
      WriteField(63, MessageRow, 1, 0x30, ClockText());
      Ed.LastClockSecond = t.second;
    }
    if (KeyPressed()) return;
    // Sleeps at most for the rest of the current second: at 37 hundredths the wait is 630 ms.
    WaitForKey(1000 - t.hundredths * 10);
  }
}

}  // namespace

void MainLoopStep() {
  ShowJournalTrouble();
  ShowPosition(Ed.Active);
  WaitWithClock();
  KeyCode k = GetKey();
  if (k == Key::Paste) {
    UndoCommandStarts(Key::Paste);
    PasteCommand();  // text, not keys: neither translated nor recorded
    return;
  }
  // In a PC text a look-alike of a PC character (Greek beta for sharp s) is
  // that character's key.
  if (Ed.Active.Form == TextForm::Pc) k = PcKey(k);
  if (k >= Key::FirstCodePoint) {
    UndoCommandStarts(k);
    TypeCodePoint(KeyCodePoint(k));  // a character the PC lacks has no command of its own
    return;
  }
  if (k < 1 || k > KeyMapWords) return;
  uint16_t c = KeyMapEntry(k);
  // A typed character 128..255 that the key map leaves as it is does nothing
  // in a PC text, as on the PC; a UTF-8 text takes it as the character it is.
  if (c == k && k >= 128 && k <= 255 && Ed.Active.Form == TextForm::Utf8) {
    RecordKey(c);
    UndoCommandStarts(c);
    TypeChar(static_cast<uint8_t>(k));
    return;
  }
  RecordKey(c);
  PerformCommand(c);
}

// The flag is tested between steps only, so a command that sets it still runs to its end.
void MainLoop() {
  while (!Ed.QuitRequested) MainLoopStep();
}
