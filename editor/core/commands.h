// The main loop and the command table.
#pragma once
#include <cstdint>

#include "common/keyboard.h"

// One entry of the command table: a command code and its procedure.
struct Command {
  uint16_t code;
  const char* key;    // the default key's name
  const char* what;   // one line on what it does
  void (*run)();
};
// The whole table, ordered by code.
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
