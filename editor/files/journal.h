// The crash journal of the texts: while a text has unsaved changes, what it
// takes to rebuild it exactly (its lines in memory with how their file had
// them, the overflow file that holds the rest, the file it was loaded from
// and that file's identity then, the view) is on disk within two seconds
// of the last change, at most one write a second. The journal is written
// while the editor waits for keys; it is deleted once the text is saved or
// its changes are given up, and kept when the program ends any other way
// (a fatal error, a signal), so that the next start offers the work back
// (recovery.h).
#pragma once
#include <string>

#include "editor/core/state.h"

// Journals on (the program) or off (tests that do not ask for them). On,
// the journal hears the text layer's changes (text_change.h) and writes in
// the key wait.
// Switching on finds the journal directory; when it cannot be made, the
// message row says so once and the editor goes on without journals.
void StartJournals();
void StopJournals();
bool JournalsOn();

// The main loop, between commands: says once that the journal cannot be
// written (its directory cannot be made, the disk refused a write).
void ShowJournalTrouble();
// The idle work of the key wait (common/keyboard.h SetIdleWork): writes the
// state of each text that changed since its last write when that write is a
// second old (with keys waiting, once the change is 1.5 s old: typing ahead
// puts the write off, never beyond two seconds), deletes the journals of
// texts without unsaved changes; returns the milliseconds until it wants to
// look again (-1: not before the next key).
int JournalTick(bool keyWaiting = false);
// Writes the state of f now when it changed (recovery, the way out); false
// when it should have been written and could not be.
bool WriteJournalNow(FileState& f);
// The text of f is replaced or closed and its changes given up: its journal goes.
void DropJournal(FileState& f);
// The exit hook: a text whose changes are unsaved keeps its journal (written
// once more first) and the overflow file the journal needs; every other
// journal goes. Runs before the overflow files are deleted.
void JournalsAtExit();

// The overflow store replaced f's overflow file by a new one: the old one
// is deleted, unless the journal's last state needs it, which then keeps it
// until a state that names the new one is on disk.
void RetireOverflowFile(FileState& f, HeldFile& old);

// Rebuilds f (empty: no lines) from a state, with kept the overflow file
// the state needs (held already when it names one): the lines in memory,
// the overflow store, the names and the view as they were (lines longer
// than this run's line length are cut, and the text is then partial). False
// when the state cannot be read or memory does not hold its lines (f is then
// empty, and kept still held).
bool RestoreJournalState(FileState& f, const std::string& state, HeldFile& kept);
