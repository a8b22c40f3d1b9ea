// Output files in tests: the file layer creates only new files for writing
// (exclusively, never through a link), so a test that writes a name again
// removes the earlier file first.
#pragma once
#include "common/dosfile.h"
#include "common/ioresult.h"

// Opens the channel for writing on a new file of its name; a file of that
// name goes first.
inline void RewriteFresh(TextChannel& ch) {
  DosErase(ch.name);
  DiscardIoResult();
  RewriteTextExclusive(ch);
}
