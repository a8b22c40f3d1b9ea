// Reading a file's whole text line by line from a place on, without paging:
// first the lines in memory, then the lines of its overflow file that follow
// them. The lines in memory, the view and the screen stay as they are, so a
// command that looks through the text (a compare, a search) pages in only
// the place it finally shows (BringTextLine, overflow.h).
#pragma once
#include <cstdint>
#include <string>

#include "common/text_channel.h"
#include "editor/core/state.h"

struct TextWalk {
  const FileState* file = nullptr;
  TextChannel* ch = nullptr;  // the channel the overflow file is read on
  LineRec* next = nullptr;    // the next line in memory; nullptr once memory is passed
  bool inFile = false;        // the channel is open on the overflow file
  bool ended = false;         // no line follows
  int32_t number = 0;         // the whole text's number of the next line (lines added in memory
                              // and not yet in the overflow file counted)
  std::string line;           // the last line read from the overflow file, as it stands there
};

// Starts a walk of f's text at line `from` of its memory, or, with nullptr,
// at the first line after the lines in memory. The walk reads the overflow
// file on ch.
void BeginWalk(TextWalk& w, const FileState& f, LineRec* from, TextChannel& ch);
// True when the walk has a line to give.
bool WalkHasLine(TextWalk& w);
// Moves to the overflow file once memory is passed; false at the end of the
// text (or after a read error, left pending).
bool WalkToFile(TextWalk& w);
// The next line: from memory (rec set) or from the file (w.line filled);
// false at the end of the text.
bool WalkNext(TextWalk& w, const LineRec*& rec);
// Closes the channel.
void EndWalk(TextWalk& w);
// The bytes of f's overflow file that a walk from its first line after
// memory would read (for the share of the work done).
uint64_t WalkFileBytes(const FileState& f);
