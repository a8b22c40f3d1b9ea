// Tab expansion of a text line, as the file loader does it: tab stops every 8
// columns (1, 9, 17, ...), expanded while the line is shorter than
// maxLineLen - 8. Returns the position (1-based) of a tab left in the line,
// 0 when none is left.
#pragma once
#include <string>

int ExpandTabStops(std::string& line, int maxLineLen);
