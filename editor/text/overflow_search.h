// Find and replace beyond the lines in memory: the lines of a text that are
// held only in its overflow file are searched there, in bulk (a substring
// scan over whole buffers, with the line index to start near a line), and
// only the line that holds a match is then brought into memory. A
// replace-all of the lines after memory is one pass from the overflow file
// into a new one.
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
  // Without exact, the case folding of the text's bytes (common letters a..z
  // onto A..Z when not given).
  const uint8_t* fold = nullptr;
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

// A replacement in a line's text as the replace command makes it: n
// characters at column s give way to by. A line that grows past maxLen keeps
// its first maxLen characters, and the excess goes to a new line after it,
// indented like the line (as far as its room allows).
struct ReplacedText {
  std::string line;         // the line's new text
  bool split = false;       // it grew too long: next is the new line after it
  std::string next;
  int indent = 0;           // the blanks in front of next
  bool endsInNext = false;  // the inserted text ends in next
  int endCol = 0;           // the column of the inserted text's last character
};
ReplacedText ReplaceInText(const std::string& t, int s, int n, const std::string& by, int maxLen);

// What a replace-all of every match in the lines after memory did.
struct OverflowReplace {
  bool done = false;      // the new overflow file holds the text (false: nothing changed)
  bool stopped = false;   // a key stopped it: the lines after memory stay as they were
  int64_t replaced = 0;   // matches replaced
  int32_t matchLine = 0;  // the text line (counted from its first) of the last match
  int32_t endLine = 0;    // where its inserted text ends
  int endCol = 0;
  int leftCol = 1;        // the window's first text column, as replacing one by one would leave it
};
// Replaces every match in the lines after memory, forward from the first of
// them, exactly as one replacement after the other would (a match inside an
// inserted text, or in the blanks a split put in front of a new line, is not
// searched), in one pass that writes the whole text into a new overflow file;
// by is not empty. leftCol and width are the window's first column and width
// when the pass starts. Nothing beyond memory changes when the pass fails
// (after the alert) or a key stops it.
OverflowReplace ReplaceAfterMemory(const LinePattern& p, const std::string& by, int leftCol, int width);

// The line of the text (counted from its first line, as the status row
// shows it) that overflow file line fileLine holds, for a line after memory.
int32_t TextLineAfterMemory(const FileState& f, int32_t fileLine);
