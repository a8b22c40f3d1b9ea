// Find and replace beyond the lines in memory: the lines of a text that are
// held only in its overflow file are searched there, in bulk (a substring
// scan over whole buffers, with the line index to start near a line), and
// only the line that holds a match is then brought into memory.
#pragma once
#include <cstdint>
#include <string>

#include "editor/core/state.h"

// What find and replace look for: the search text as compared (upper case
// unless case counts), the wildcard, and whether case counts.
struct LinePattern {
  std::string text;
  char wild = '?';
  bool exact = false;
};

// The text of a line as memory holds it: at most 255 characters, tabs
// expanded to stops of 8, cut to MaxLineLen; upper case unless case counts.
std::string SearchedText(const LinePattern& p, const uint8_t* raw, size_t n);
// The first column of the leftmost match in text starting at column from or
// later (forward), 0 when none.
int FirstMatchFrom(const LinePattern& p, const std::string& text, int from);
// The first column of the rightmost match in text that ends at column end or
// before, 0 when none.
int LastMatchUpTo(const LinePattern& p, const std::string& text, int end);

// The result of a scan of overflow file lines.
struct OverflowHit {
  int32_t line = 0;      // the overflow file's line number of the match, 0 when none
  bool failed = false;   // the file could not be read (the alert was shown)
  bool stopped = false;  // a key was pressed: the scan ended early
  int32_t reached = 0;   // the line the scan had reached when it ended
};
// The first of overflow file lines first..last that holds a match.
OverflowHit FindInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last);
// The last of overflow file lines first..last that holds a match.
OverflowHit FindLastInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last);

// The line of the text (counted from its first line, as the status row
// shows it) that overflow file line fileLine holds, for a line after memory.
int32_t TextLineAfterMemory(const FileState& f, int32_t fileLine);
