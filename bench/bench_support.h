// What the editor benchmarks share: the clock, a fresh editor and the text
// they time their commands in.
#pragma once
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/video.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/tests/fresh_editor.h"

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Makes `lines` lines of 70 characters ("Line n the quick brown fox ...",
// three "fox" in each) the active text and paints the full window with the
// cursor on line 1. False when the heap cannot hold them (the text is then
// given back).
inline bool FillWithFoxes(int lines) {
  FileState& f = Ed.Active;
  for (int i = 0; i < lines; ++i) {
    std::string text = "Line " + std::to_string(i + 1) + " ";
    while (text.size() < 70) text += "the quick brown fox ";
    if (!AppendLine(f, text.substr(0, 70))) {
      FreeText(f);
      return false;
    }
  }
  Renumber(f.TopLine, ChainFrom::First);
  f.CurLine = f.TopLine;
  f.FileName = "BENCH.TXT";
  SetLeftCol(Ed.Active, 1);
  GotoXY(1, 1);
  Repaint(RepaintArea::Both);
  return true;
}
