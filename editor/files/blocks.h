// The block functions: copy, move, delete and shift of the one marked block.
// The block lies in the active file (BlockMarked) or in the other one
// (OtherBlockMarked); a copy or move brings it into the active file, where
// the copied text becomes the marked block.
#pragma once
#include "common/keyboard.h"
#include "editor/core/state.h"

// True when the cursor may receive the block (always, for a block of the
// other file). Inside the block: unmarks it, shows "Can not copy/move within
// block" and answers false.
bool CheckBlockTarget();
// Copies the block to the cursor of the active file; the copy becomes the
// marked block. Stops after the lines that fit when memory runs out, keeping
// every character of the line it was copied into.
void CopyBlock();
// Copies the block to the cursor and deletes it where it was. Needs memory
// for the whole copy before it starts; otherwise it changes nothing.
void MoveBlock();
// Deletes the block from the file that holds it (switching to the other file
// for the time when the block lies there). Leaves the block state for the
// caller to clear.
void DeleteBlock();
// Takes the lines BlockStart .. BlockEnd out of the active text and frees
// them, keeping TopLine, CurLine and LastLine valid (line 1 stays, emptied,
// when all lines go); the block's ends are left nil.
void RemoveBlockLines();
// Shifts the block's text one column per Left or Right key, starting with
// firstKey, until another key comes (that key is not acted on).
void ShiftBlock(KeyCode firstKey);

// F9 C, M, D, and Left/Right (the first key given): called only while a block is marked.
void BlockCopyCommand();
void BlockMoveCommand();
void BlockDeleteCommand();
void BlockShiftCommand(KeyCode firstKey);
