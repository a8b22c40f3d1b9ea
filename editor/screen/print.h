// Printing a run of text lines in pages.
#pragma once
#include <string>

#include "common/utf8.h"
#include "editor/text/line_rec.h"

// Asks for the lines per page, then prints the lines from first to last
// (last is reached from first by the next links) under a heading with the
// file's name, numbering the pages after the first and ending each
// with a form feed. A page length of 0 prints nothing. The lines of a
// UTF-8 text (chars, its table) print as UTF-8; otherwise as their bytes.
void PrintLines(const std::string& fileName, const LineRec* first, const LineRec* last,
                const CharTable* chars = nullptr);
