// Key scripts given in steps, as a person types while watching the screen:
// whenever the program waits for a key and the script is dry, the screen and
// the cursor are kept and the next batch of keys is given. Keys typed ahead
// are never dropped by a flush of the type-ahead this way.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/testing/headless.h"
#include "common/video.h"

struct DryStep {
  std::vector<uint8_t> screen;  // video memory as it stood
  CursorState cursor;
};
inline std::vector<DryStep> DrySeen;
inline std::deque<std::vector<KeyCode>> DryNext;

inline bool TakeDryStep() {
  if (DryNext.empty()) return false;
  DrySeen.push_back({std::vector<uint8_t>(VideoMemory, VideoMemory + sizeof VideoMemory), Cursor});
  for (KeyCode k : DryNext.front()) HeadlessKeys({k});
  DryNext.pop_front();
  return true;
}

// From now on the script goes on with these batches, one each time it runs
// dry; once they are used up a dry script ends the test as usual.
inline void GiveWhenDry(std::deque<std::vector<KeyCode>> batches) {
  DrySeen.clear();
  DryNext = std::move(batches);
  HeadlessOnDry(TakeDryStep);
}

inline uint8_t CharOf(const DryStep& s, int col, int row) { return s.screen[((row - 1) * 80 + col - 1) * 2]; }
inline uint8_t AttrOf(const DryStep& s, int col, int row) { return s.screen[((row - 1) * 80 + col - 1) * 2 + 1]; }
inline std::string TextOf(const DryStep& s, int row, int c1, int c2) {
  std::string t;
  for (int c = c1; c <= c2; ++c) t += static_cast<char>(CharOf(s, c, row));
  return t;
}
