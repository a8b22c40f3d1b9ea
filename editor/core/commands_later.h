// Command procedures whose work is done by modules still to come. Each is
// an entry of the command table (or a branch of an option menu) today and
// does nothing yet; the module that provides the work fills it in.
#pragma once
#include "common/keyboard.h"
#include "editor/core/state.h"

// F5: load a second file, or switch between the two files.
void SecondFileCommand();
// Ctrl-F3: compare the two files.
void CompareFilesCommand();
// F6 F, H, V: called only with a second file loaded and a mode other than the current one.
void ScreenModeCommand(Mode mode);
// Ctrl-F5 / Ctrl-F6: move the divider left or up / right or down.
void DividerBackCommand();
void DividerOnCommand();
