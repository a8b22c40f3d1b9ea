// Saving by the user: the F3 command, the "Save file: " dialog and the
// "Save changes" question of quit and load.
#pragma once
#include <string>

#include "editor/core/state.h"

// What a save did.
enum class SaveOutcome { Saved, Copied, Cancelled, Failed, Refused };

// F3: saves under FileName (the "Save file: " dialog), then repaints the
// active window.
SaveOutcome SaveCommand();
// Asks "Save file: " (proposing name) and writes the whole text under the
// answer; under name itself the old file becomes backupName.
SaveOutcome SaveFile(const std::string& name, const std::string& backupName);
// How the "Save changes (y/n):" question of quit and load ended.
enum class SaveChanges {
  GoOn,      // nothing to save, saved, or N: the command goes ahead
  Cancelled, // Esc: the command stops
  NotSaved,  // Y, but the save was given up or failed: the command stops
};
// Asks the question when the text has changes. N gives the changes up only
// for the command that goes ahead: Modified stays as it is, so that a
// command that is then not carried out (Esc at its prompt) keeps the changes
// and the next quit asks again.
SaveChanges SaveChangesPrompt();
