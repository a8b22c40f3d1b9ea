// Empty command procedures, filled in as their modules land (see the header).
#include "editor/core/commands_later.h"

void SecondFileCommand() {}
void CompareFilesCommand() {}
void ScreenModeCommand(Mode) {}
void DividerBackCommand() {}
void DividerOnCommand() {}
