// Figures of undo and redo: the cost of keeping the history while typing
// (the same keys with the history on and off, alternating, median of many
// keys); a replace-all through a text of 100 MB beside its undo and its redo;
// and with the argument "1g" a text of 1 GB: the undo of one typed run in
// the middle of it once its page is in memory, and a replace-all with its
// undo, with the peak resident memory. A second argument names the
// directory to work in (default: $TMPDIR or /tmp).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "editor/core/commands.h"
#include "editor/core/undo.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"

namespace {

long PeakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Nanoseconds per key of `keys` typed keys in the middle of a line, the
// line cut back outside the timing before it fills.
double TypingNs(bool history, int keys) {
  ::FreshEditor();
  if (!history) StopUndo();
  if (!FillWithFoxes(200)) return 0;
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  for (int i = 0; i < keys; ++i) {
    if (Ed.Active.CurLine->len >= 110) {
      StoreLineText(Ed.Active.CurLine, LineText(Ed.Active.CurLine).substr(0, 70));
      GotoXY(20, WhereY());
      PerformCommand(Key::Left);  // a move: the next key starts a new step
    }
    const auto t0 = Clock::now();
    PerformCommand(static_cast<KeyCode>('a' + i % 26));
    ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }
  StartUndo();
  return Median(ns);
}

void Typing() {
  std::vector<double> on, off;
  for (int round = 0; round < 7; ++round) {
    off.push_back(TypingNs(false, 3000));
    on.push_back(TypingNs(true, 3000));
  }
  const double a = Median(on), b = Median(off);
  std::printf("typing, history on %8.2f us/key, off %8.2f us/key: %+.1f%%\n", a / 1000, b / 1000, (a / b - 1) * 100);
}

// Seconds the keys take through the main loop.
double Keys(const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) HeadlessKeys({k});
  const auto t0 = Clock::now();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  return Seconds(t0);
}

std::vector<KeyCode> ReplaceAll(const std::string& what, const std::string& by) {
  std::vector<KeyCode> k = {Key::F8, 'R'};
  for (char c : what) k.push_back(static_cast<KeyCode>(c));
  k.insert(k.end(), {Key::Enter, Key::Backspace, 'A', 'G', Key::Enter});
  for (char c : by) k.push_back(static_cast<KeyCode>(c));
  k.push_back(Key::Enter);
  return k;
}

// A replace-all of "ab" by "xyz" (the lines grow) through a text of `bytes`,
// then its undo and its redo.
void ReplaceAllAndUndo(const std::string& dir, uint64_t bytes, const char* label) {
  const std::string src = dir + "/text.txt";
  WriteNumberedText(src, bytes, 11, [](uint64_t) { return std::string(); });
  LoadSeconds("TEXT.TXT");
  FileState& f = Ed.Active;
  const int64_t loaded = f.OverflowBytes;
  const double replace = Keys(ReplaceAll("ab", "xyz"));
  const int64_t replaced = f.OverflowBytes;
  const int steps = UndoSteps();
  const double undo = Keys({Key::CtrlZ});
  // The overflow file holds the whole text: as loaded again after the undo.
  const bool undone = UndoSteps() == steps - 1 && f.OverflowBytes == loaded && replaced > loaded;
  const double redo = Keys({Key::CtrlR});
  const bool redone = UndoSteps() == steps && f.OverflowBytes == replaced;
  std::printf("%-6s overflow file %lld bytes, %lld after the replace-all\n", label, static_cast<long long>(loaded),
              static_cast<long long>(replaced));
  std::printf("%-6s replace-all %7.3f s, its undo %7.3f s (%4.2fx), redo %7.3f s (%4.2fx)%s; peak RSS %ld KB\n", label,
              replace, undo, undo / replace, redo, redo / replace, undone && redone ? "" : "  UNDO FAILED",
              PeakRssKb());
  std::fflush(stdout);
  DropText();
  ResetUndo();
  std::filesystem::remove(src);
}

// One typed run in the middle of a text of `bytes`, its page in memory: the
// time of its undo.
void UndoTypedRun(const std::string& dir, uint64_t bytes, const char* label) {
  const std::string src = dir + "/text.txt";
  WriteNumberedText(src, bytes, 13, [](uint64_t) { return std::string(); });
  LoadSeconds("TEXT.TXT");
  FileState& f = Ed.Active;
  LineRec* l = PageToTextLine(f.TotalLines / 2);
  if (!l) {
    std::printf("%-6s no page in the middle\n", label);
    return;
  }
  PlaceCursor(f, l, 5);
  PaintActiveWindow();
  std::vector<double> ms;
  for (int round = 0; round < 20; ++round) {
    for (const char c : std::string("typed")) PerformCommand(static_cast<KeyCode>(c));
    const auto t0 = Clock::now();
    PerformCommand(Key::CtrlZ);
    ms.push_back(Seconds(t0) * 1000);
    PerformCommand(Key::Right);
  }
  std::printf("%-6s undo of a typed run in the middle (line %d of %d): median %.3f ms, max %.3f ms\n", label,
              f.LinesBefore + f.CurLine->number, f.TotalLines, Median(ms), *std::max_element(ms.begin(), ms.end()));
  std::fflush(stdout);
  DropText();
  ResetUndo();
  std::filesystem::remove(src);
}

}  // namespace

int main(int argc, char** argv) {
  const bool big = argc > 1 && std::string(argv[1]) == "1g";
  Typing();
  const std::string dir = EnterBenchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  ReplaceAllAndUndo(dir, 100ull << 20, "100MB");
  if (big) {
    UndoTypedRun(dir, 1ull << 30, "1GB");
    ReplaceAllAndUndo(dir, 1ull << 30, "1GB");
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
