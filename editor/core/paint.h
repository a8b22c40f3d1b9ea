// Painting of the edit windows, the divider, and rows 24 and 25 (the
// operations are those of the view interface).
#pragma once
#include <string>

#include "editor/core/view.h"

// A number left-aligned, blank-padded and cut to exactly 4 characters.
std::string NumberField4(int number);
// The key bar text of row 25.
extern const char* const KeyBarText;
