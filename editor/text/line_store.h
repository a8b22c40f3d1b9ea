// The line chain: allocation of line records and the primitive operations on
// the chain of the active file.
#pragma once
#include "editor/core/state.h"

// Takes one record charged at LineRecSize, text empty and links nil;
// nullptr when memory is full.
LineRec* NewLineRec();
// Frees one record.
void FreeLineRec(LineRec* l);
// The first line in memory of the chain holding l (walks back).
LineRec* FirstLine(LineRec* l);
// True when l is a line of the chain that starts at first.
bool LineInChain(const LineRec* first, const LineRec* l);

// Where Renumber and FreeLines begin: at the line given, or at the first
// line of its chain.
enum class ChainFrom { Here, First };
// Numbers the lines from start on.
void Renumber(LineRec* start, ChainFrom from);
// Frees every record from first up to and including stop, following next.
void FreeLines(LineRec* first, LineRec* stop, ChainFrom from);
void ClearBlock();
// Puts an empty line after CurLine (a change of the text) and makes it CurLine.
// Callers have checked memory first; does nothing when the allocation fails.
void InsertLineAfter();
// Deletes line l of the active file; returns the line that becomes CurLine.
// Repaints the active window and sets Modified.
LineRec* DeleteLine(LineRec* l);
