// Time per keystroke of the editing commands in a window full of text, on
// the headless presenter: typing, Enter and Del, each key dispatched through
// the command table as the main loop does. Prints the median and the 90th
// percentile over many keys of each kind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "editor/core/commands.h"

namespace {

// A fresh editor holding `lines` lines of 70 characters, the window full.
void FreshEditor(int lines) {
  ::FreshEditor();
  if (!FillWithFoxes(lines)) {
    std::fprintf(stderr, "the heap does not hold %d lines\n", lines);
    std::exit(1);
  }
}

// Nanoseconds that one command took.
double Timed(KeyCode k) {
  auto t0 = Clock::now();
  PerformCommand(k);
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void Report(const char* what, std::vector<double> ns) {
  std::sort(ns.begin(), ns.end());
  double median = ns[ns.size() / 2], p90 = ns[ns.size() * 9 / 10];
  std::printf("%-34s %6zu keys   median %8.2f us   p90 %8.2f us\n", what, ns.size(), median / 1000, p90 / 1000);
}

// Typing in the middle of a line on row 12; the line is cut back before it
// fills, outside the timing.
std::vector<double> Typing(int keys) {
  FreshEditor(200);
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  for (int i = 0; i < keys; ++i) {
    if (Ed.Active.CurLine->len >= 110) {
      StoreLineText(Ed.Active.CurLine, LineText(Ed.Active.CurLine).substr(0, 70));
      GotoXY(20, WhereY());
    }
    ns.push_back(Timed(static_cast<KeyCode>('a' + i % 26)));
  }
  return ns;
}

// Enter in the middle of lines: every key splits a line and repaints the window.
std::vector<double> Enter(int keys) {
  FreshEditor(200);
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  for (int i = 0; i < keys; ++i) {
    GotoXY(30, WhereY());
    ns.push_back(Timed(Key::Enter));
  }
  return ns;
}

// Del inside a line (one row repainted) and Del joining lines (the window).
std::vector<double> DelInLine(int keys) {
  FreshEditor(200);
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  for (int i = 0; i < keys; ++i) {
    if (Ed.Active.CurLine->len < 20) StoreLineText(Ed.Active.CurLine, std::string(70, 'x'));
    GotoXY(10, WhereY());
    ns.push_back(Timed(Key::Del));
  }
  return ns;
}

std::vector<double> DelJoin(int keys) {
  FreshEditor(keys + 100);
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  for (int i = 0; i < keys; ++i) {
    StoreLineText(Ed.Active.CurLine, LineText(Ed.Active.CurLine).substr(0, 40));
    GotoXY(41, WhereY());
    ns.push_back(Timed(Key::Del));
  }
  return ns;
}

}  // namespace

int main() {
  const int keys = 3000;  // Enter and the joins stay well inside the heap
  std::printf("Keystroke times, headless, window of 23 rows x 80 columns full of text\n");
  Report("typing (insert mode)", Typing(keys));
  Report("Enter (split, window repaint)", Enter(keys));
  Report("Del inside a line", DelInLine(keys));
  Report("Del joining lines", DelJoin(keys));
  return 0;
}
