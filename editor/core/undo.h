// Undo (Ctrl-Z) and redo (Ctrl-R): each text's history of changes, heard
// from the text layer (text_change.h) and taken back through it.
//
// A step is what one command changed in one text: a block move between the
// two texts is a step in each. A run of typed characters in one line is one
// step until another command or a cursor move comes between. Redo gives back
// what undo took, until a new change drops what was undone. Each text keeps
// its own history from its load to its close; F5 keeps both.
//
// The history is kept outside the heap budget: at most 1 MB of it in
// memory, the rest in the undo file, made beside the overflow files when
// first needed (exclusively, owner-only, held open) and deleted on every way
// out. An undo that cannot complete says so and leaves the text as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Called before each command runs (code as the command table has it; Paste
// for a paste; the key of a character the PC lacks): the next change of a text begins a new step named after the
// command, unless it goes on a run of typing.
void UndoCommandStarts(uint16_t code);
// Listens to the text layer from here on (the editor's start does it once);
// StopUndo stops it (for the benchmark of typing without a history).
void StartUndo();
void StopUndo();
// Ctrl-Z and Ctrl-R: the active text's last step taken back, or given back.
void UndoCommand();
void RedoCommand();
// The undo file's name, "" while none was needed, and the bytes of history
// in memory (for tests).
std::string UndoFileName();
size_t UndoBytesInMemory();
// Steps the active text can undo and redo (for tests).
int UndoSteps();
int RedoSteps();
// Forgets every history (the one reset) and deletes the undo file.
void ResetUndo();
// Deletes the undo file (exit hook: it goes on every way out).
void DeleteUndoFile();
