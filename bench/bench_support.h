// What the editor benchmarks share: the clock, a fresh editor and the text
// they time their commands in.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/video.h"
#include "editor/core/movement.h"
#include "editor/core/paint.h"
#include "editor/core/tests/fresh_editor.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"

using Clock = std::chrono::steady_clock;

// Seconds since t0.
inline double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Makes a fresh directory under base (nullptr: $TMPDIR, else /tmp) the
// current one and returns it; "" when it cannot be made.
inline std::string EnterBenchDir(const char* base) {
  if (!base) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string dir = std::string(base) + "/rixbenchXXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return "";
  }
  std::filesystem::current_path(dir);
  return dir;
}

// Writes a text of about `bytes` bytes to path: lines of 60..100
// characters, each its number, a blank and characters that letter(rng)
// gives (one character each, of one or more bytes), ended by `end` (the
// same text for the same seed). words(n) gives what line n holds after its
// number (then a blank), before the letters.
template <class Words, class Letter>
void WriteLines(const std::string& path, uint64_t bytes, unsigned seed, Words words, Letter letter, const char* end) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(seed);
  std::string block;
  uint64_t written = 0, line = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (1 << 20) && written + block.size() < bytes) {
      const size_t len = 60 + rng() % 41;
      std::string l = std::to_string(++line) + " ";
      const std::string w = words(line);
      if (!w.empty()) l += w + " ";
      for (size_t chars = l.size(); chars < len; ++chars) l += letter(rng);
      block += l + end;
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += block.size();
  }
}

// The same with random letters a..z and CR LF.
template <class Words>
void WriteNumberedText(const std::string& path, uint64_t bytes, unsigned seed, Words words) {
  WriteLines(path, bytes, seed, words, [](std::mt19937& rng) { return std::string(1, static_cast<char>('a' + rng() % 26)); },
             "\r\n");
}

// Loads the file name as at start-up, with overflow files on; the seconds
// to the first screen.
inline double LoadSeconds(const std::string& name) {
  FreshEditor();
  Settings.UseOverflow = true;
  Ed.Args = {name};
  Ed.UseCommandLineName = true;
  const auto t0 = Clock::now();
  EnterFileName();
  return Seconds(t0);
}

// Gives the loaded text and its overflow files back.
inline void DropText() {
  FileState& f = Ed.Active;
  FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  f.TopLine = nullptr;
  DeleteOverflowFiles();
}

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
