// Painting of the edit windows, the divider, and rows 24 and 25 (the
// operations are those of the view interface).
#pragma once
#include <string>

#include "common/numbers.h"
#include "editor/core/view.h"

// The key bar text of row 25.
extern const char* const KeyBarText;
