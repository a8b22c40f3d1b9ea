// The line record: one line of text in the chain of a file.
#pragma once
#include <cstdint>
#include <string>

// One line of text. It is charged to the heap at LineRecSize bytes
// (MaxLineLen + 11), the figure all the editor's memory arithmetic uses.
struct LineRec {
  int32_t number;      // position in the chain in memory, 1 for the first line in memory (wide
                       // enough for every line a heap of the largest configurable size holds)
  LineRec* next;       // following line, nullptr for the last line in memory
  LineRec* prev;       // preceding line, nullptr for the first line in memory
  uint8_t len;         // characters in text
  uint8_t text[240];   // the line's characters (MaxLineLen of them are used)
  // How the line's file had it: the text's hash when it was read (0: no
  // record), so that an unedited line is saved with the bytes it came with;
  // one bit per column for the blanks that were tabs in the file or in a
  // paste, and the hash of the text those bits describe (line_tabs.h). (Not
  // charged to the heap: LineRecSize is.)
  uint32_t readHash;
  uint32_t tabsHash;
  uint8_t readTabs[32];
};

inline std::string LineText(const LineRec* l) { return std::string(reinterpret_cast<const char*>(l->text), l->len); }
