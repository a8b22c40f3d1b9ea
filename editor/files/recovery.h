// Unsaved work offered back at a load: when the file named has a crash
// journal of a program no longer running, or an emergency copy newer than
// the file, a box asks "Unsaved work found for NAME from 14:02 - (R)ecover,
// (C)ompare, (D)iscard, (L)ater:". R rebuilds the text as it was, marked
// modified; C shows the rebuilt text beside the file on disk, the windows
// linked, at their first difference; D deletes the work after a second
// question; L loads the file and keeps the work for another start. A
// journal of a running editor is not offered: the message row names its
// process.
#pragma once
#include <string>

#include "common/journal_file.h"
#include "editor/core/state.h"

enum class RecoveryAnswer { None, Recover, Compare, Discard, Later };
struct RecoveryOffer {
  RecoveryAnswer answer = RecoveryAnswer::None;
  FoundJournal journal;  // the work, when it is a journal
  std::string copyPath;  // the work, when it is an emergency copy (host path)
};

// Looks for unsaved work of the file fileName (host file hostPath) and asks
// what to do with it; D and L are done here, R and C are for the load.
// compareAllowed: the other window is free for C.
RecoveryOffer OfferRecovery(const std::string& fileName, const std::string& hostPath, bool compareAllowed);
// R: rebuilds the active file from the offer in place of a load; false when
// it could not (after an alert: the load then reads the file).
bool RecoverText(RecoveryOffer& offer);
// C, after R rebuilt the work in the active window: the file on disk comes
// in as the other file (room made as F5 makes it), the two side by side
// (Vertical), linked, from their first difference.
void CompareRecovered();
