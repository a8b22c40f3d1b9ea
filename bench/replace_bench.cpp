// Time of a replace-all (F8 R, option A) of a short string in 5000 lines held
// in memory, on the headless presenter, driven through the main loop as the
// user types it. Also counts the window rows painted after the replacement
// was typed, which stay those of the final window: replace-all paints only
// at its start and its end.
//
// The 5000 lines of 70 characters at the built-in line length of 120 take
// 5000 line records of 131 bytes, 655 000 bytes: they fit into the
// delivered heap of 181 blocks of 4 KB, so the bench uses that heap as is.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "editor/core/commands.h"

namespace {

constexpr int Lines = 5000;

// Painting polls the keyboard once per window row (it gives way to paging
// keys); the polls made once the key script is used up are the rows painted
// after the last key of the replacement.
int rowsPaintedWhenDry = 0;
void CountDryPolls(int timeoutMs) {
  if (timeoutMs == 0 && HeadlessKeysLeft() == 0) ++rowsPaintedWhenDry;
  HeadlessPresenter().waitInput(timeoutMs);
}
Presenter counting{};

// A fresh editor holding Lines lines of 70 characters, three "fox" in each;
// the cursor on the first column of line cursorLine. False when the heap
// cannot hold the text.
bool FreshEditor(int cursorLine) {
  ::FreshEditor();
  counting = HeadlessPresenter();
  counting.waitInput = CountDryPolls;
  SetPresenter(&counting);
  if (!FillWithFoxes(Lines)) return false;
  for (int i = 1; i < cursorLine; ++i) PerformCommand(Key::Down);
  return true;
}

int Occurrences(const std::string& what) {
  int n = 0;
  for (LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) {
    const std::string t = LineText(l);
    for (size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
  }
  return n;
}

struct Run {
  double ms;
  int replaced;
  int rows;
};

// One replace-all: F8 R, the string, the options, the replacement, each
// ended by Enter, all in the key script before the clock starts.
Run ReplaceAll(const std::string& text, const std::string& options, const std::string& by, int cursorLine) {
  Run r{};
  if (!FreshEditor(cursorLine)) {
    r.replaced = -1;
    return r;
  }
  const int before = Occurrences(text);
  HeadlessKeys({Key::F8, 'R'});
  for (const std::string& answer : {text, options, by}) {
    HeadlessType(answer);
    HeadlessKeys({Key::Enter});
  }
  rowsPaintedWhenDry = 0;
  auto t0 = Clock::now();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  r.replaced = before - Occurrences(text);
  r.rows = rowsPaintedWhenDry;
  FreeText(Ed.Active);
  return r;
}

void Report(const char* what, const std::string& text, const std::string& options, const std::string& by,
            int cursorLine) {
  const int runs = 9;
  std::vector<double> ms;
  Run last{};
  for (int i = 0; i < runs; ++i) {
    last = ReplaceAll(text, options, by, cursorLine);
    if (last.replaced < 0) {
      std::printf("%-44s the heap does not hold %d lines\n", what, Lines);
      return;
    }
    ms.push_back(last.ms);
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("%-44s %5d replaced  median %7.2f ms  min %7.2f ms", what, last.replaced, median, ms.front());
  if (last.replaced > 0)
    std::printf("  %5.0f ns/replacement  rows painted after typing: %d", median * 1e6 / last.replaced, last.rows);
  std::printf("\n");
}

}  // namespace

int main() {
  std::printf("Replace-all in %d lines of 70 characters in memory (3 matches a line), headless, heap of %u blocks\n",
              Lines, HeapSizeBlocks());
  Report("fox -> cat, option A, cursor on line 1", "fox", "A", "cat", 1);
  Report("fox -> cat, options AG, cursor on line 2500", "fox", "AG", "cat", 2500);
  Report("fox -> wolf, options AG, cursor on line 2500", "fox", "AG", "wolf", 2500);
  Report("FOX, option AC: no match, one scan", "FOX", "AC", "cat", 1);
  return 0;
}
