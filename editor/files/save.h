// Saving by the user: the F3 command, the "Save file: " dialog and the
// "Save changes" question of quit and load.
#pragma once
#include <string>

#include "editor/core/state.h"

// F3: saves under FileName (the "Save file: " dialog), then repaints the
// active window.
void SaveCommand();
// Asks "Save file: " (proposing name) and writes the whole text under the
// answer; under name itself the old file becomes backupName.
void SaveFile(const std::string& name, const std::string& backupName);
// The "Save changes (y/n):" question; true = the caller goes on.
bool SaveChangesPrompt();

// What the last SaveFile did (for callers and tests).
enum class SaveOutcome { Saved, Copied, Cancelled, Failed, Refused };
SaveOutcome LastSaveOutcome();
