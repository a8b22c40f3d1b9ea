// Comparing two texts line by line (F5's compare): from the lines after the
// cursors' lines to the first pair that differs, in memory and in the two
// overflow files, without paging either text.
#pragma once
#include <cstdint>

#include "editor/core/state.h"

// How a compare ended: both texts ended together (equal), one had no line
// after its cursor's line while the other had, one ended before the other
// (not equal), a read of an overflow file failed, or a pair of lines
// differs.
enum class CompareEnd { Equal, EndReached, EndReachedNotEqual, ReadError, Differ };
struct TextComparison {
  CompareEnd end = CompareEnd::Equal;
  int32_t diffA = 0, diffB = 0;  // with Differ: the whole texts' numbers of the two lines
};
// Compares the lines after a's and o's cursors' lines; shows the work meter
// while it reads overflow files.
TextComparison CompareTexts(FileState& a, FileState& o);
