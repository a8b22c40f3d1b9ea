// Printing a run of text lines in pages.
#pragma once
#include "editor/core/state.h"

// Asks for the lines per page, then prints the lines from first to last
// (last is reached from first by the next links) under a heading with the
// active file's name, numbering the pages after the first and ending each
// with a form feed. A page length of 0 prints nothing.
void PrintLines(const LineRec* first, const LineRec* last);
