/*
 * Expands tabs from left to right, so each stop counts the padding before it.
 */
#include "common/tabs.h"

int ExpandTabStops(std::string& line, int maxLineLen) {
  for (;;) {
    size_t p = line.find('\t');
    if (p == std::string::npos) return 0;
    if (static_cast<int>(line.size()) >= maxLineLen - 8) return static_cast<int>(p) + 1;
    // A tab at index 3 becomes 5 spaces.
    line.replace(p, 1, std::string(8 - p % 8, ' '));
  }
}
