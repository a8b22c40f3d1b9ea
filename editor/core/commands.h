// The main loop and the command table.
#pragma once
#include <cstdint>
#include <string>

#include "common/keyboard.h"

// One entry of the command table: a command code and its procedure.
struct Command {
  uint16_t code;
  const char* key;    // the default key's name
  const char* what;   // one line on what it does
  void (*run)(uint16_t code);  // gets the command code it was reached by
};
// The whole table, ordered by code. The entry for 32 stands for every
// character 32..127 (typing).
extern const Command CommandTable[];
extern const int CommandCount;

// Performs the command for code c (codes not in the table do nothing).
void PerformCommand(uint16_t c);
// Records command code c in the key ring.
void RecordKey(uint16_t c);
// One pass of the main loop: position numbers, clock while waiting, one key.
void MainLoopStep();
// Runs the loop until QuitRequested.
void MainLoop();
// The clock text of row 24: hh:mm:ss, two blanks, mm/dd/yy.
std::string ClockText();


// The procedures of the table that the core performs itself.
void ChangeDirCommand();      // Ctrl-C
void DirectoryCommand();      // Ctrl-D
void GoToLineCommand();       // Ctrl-G
// Shows the active text from its line target (the nearest end when there is
// no such line) at the window's top with the cursor on it: of the whole text
// when wholeText (a line outside memory is paged in), else of the lines in
// memory.
void GoToTextLine(int64_t target, bool wholeText);
void MemoryReportCommand();   // Ctrl-K
void PrintFileCommand();      // Ctrl-P
void LineNumbersCommand();    // Ctrl-T
void QuitCommand();           // Esc, F4
void MiscMenuCommand();       // Alt-A
void HelpCommand();           // F1
void LoadAnotherCommand();    // F2
void ScreenMenuCommand();     // F6
void FindMenuCommand();       // F7
void ReplaceMenuCommand();    // F8
void BlockMenuCommand();      // F9
void ShellCommand();          // F10
void ShowKeyRing();           // Ctrl-F4
void LinkWindowsCommand();    // Ctrl-F10
