// The cost of the crash journal, on the headless presenter:
// - typing with the journal on and off: each key is run as the main loop
//   runs it (the key wait's idle work in the pause before the key, then the
//   command), the work clock 100 ms on per key (a fast typist), so that a
//   state is written every ten keys; the key commands' times on and off and
//   their ratio, and the writes in the pauses. In a window of 200 lines and
//   in a text that fills the heap.
// - a replace-all through a text larger than memory beside the recovery of
//   the journal written after it (the rebuilt text on the screen), with the
//   time of that journal write (it flushes the new overflow file to disk).
// Works in a temporary directory ($TMPDIR or /tmp, or the directory given
// as the second argument); the large text is 100 MB, 1 GB with "1g".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/journal_file.h"
#include "common/keyboard.h"
#include "editor/core/commands.h"
#include "editor/files/journal.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/files/recovery.h"

namespace {

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Figures {
  double mean, median, p90;
};

Figures Of(std::vector<double> ns) {
  double sum = 0;
  for (double v : ns) sum += v;
  std::sort(ns.begin(), ns.end());
  return {sum / static_cast<double>(ns.size()), ns[ns.size() / 2], ns[ns.size() * 9 / 10]};
}

// Typing keys in the middle of row 12 of a text of `lines` lines, with the
// journal on or off: the time of each key's command (the change listener
// included), and of the key wait's idle work in the pause before it (the
// journal's writes).
struct TypingRun {
  Figures keys;
  double pauseMs = 0;  // idle work, summed
  int writes = 0;      // pauses whose idle work took more than 0.2 ms
  double longestWriteMs = 0;
};

// The journal off; on but its writes left out (the keys alone, as the
// keystroke benchmark times them); on with its writes in the pauses.
enum class Journal { Off, KeysOnly, Writing };

TypingRun Typing(const std::string& dir, int lines, int keys, Journal mode) {
  const bool journal = mode != Journal::Off;
  FreshEditor();
  if (!FillWithFoxes(lines)) {
    std::fprintf(stderr, "the heap does not hold %d lines\n", lines);
    std::exit(1);
  }
  Ed.Active.FileName = "FOX.TXT";
  Ed.Active.Host.path = dir + "/fox.txt";
  if (journal) StartJournals();
  for (int i = 0; i < 11; ++i) PerformCommand(Key::Down);
  std::vector<double> ns;
  TypingRun run;
  for (int i = 0; i < keys; ++i) {
    if (Ed.Active.CurLine->len >= 110) {
      // Cut back outside the timing, as the keystroke benchmark does.
      PerformCommand(Key::Home);
      for (int k = 0; k < 40; ++k) PerformCommand(Key::Del);
      GotoXY(20, WhereY());
    }
    HeadlessPresenter().delay(100);  // the pause before the key
    auto t0 = Clock::now();
    if (mode == Journal::Writing) JournalTick(false);  // what the key wait does while no key is waiting
    const double pause = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    run.pauseMs += pause;
    if (pause > 0.2) ++run.writes;
    run.longestWriteMs = std::max(run.longestWriteMs, pause);
    t0 = Clock::now();
    PerformCommand(static_cast<KeyCode>('a' + i % 26));
    ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }
  if (journal) {
    DropJournal(Ed.Active);
    StopJournals();
  }
  FreeText(Ed.Active);
  run.keys = Of(ns);
  return run;
}

void ReportTyping(const std::string& dir, const char* what, int lines) {
  const int keys = 3000;
  // The best of five runs each, alternating, so that other work on the
  // machine weighs on all alike.
  TypingRun best[3];
  for (int i = 0; i < 5; ++i)
    for (int m = 0; m < 3; ++m) {
      const TypingRun r = Typing(dir, lines, keys, static_cast<Journal>(m));
      if (i == 0 || r.keys.mean < best[m].keys.mean) best[m] = r;
    }
  const TypingRun &off = best[0], &keysOnly = best[1], &on = best[2];
  std::printf("%-26s key command, journal off: mean %6.3f us median %6.3f us | on, keys alone: mean %6.3f us "
              "median %6.3f us (mean %+.1f%%) | on, with its writes: mean %6.3f us median %6.3f us (mean %+.1f%%)\n",
              what, off.keys.mean / 1000, off.keys.median / 1000, keysOnly.keys.mean / 1000,
              keysOnly.keys.median / 1000, (keysOnly.keys.mean / off.keys.mean - 1) * 100, on.keys.mean / 1000,
              on.keys.median / 1000, (on.keys.mean / off.keys.mean - 1) * 100);
  std::printf("%-26s journal in the pauses: %d writes in %.0f s of typing, %.2f ms each on average, longest "
              "%.2f ms (%.2f%% of the time typed)\n",
              "", on.writes, keys * 0.1, on.writes ? on.pauseMs / on.writes : 0.0, on.longestWriteMs,
              on.pauseMs / (keys * 100.0) * 100);
  std::fflush(stdout);
}

void MakeText(const std::string& path, uint64_t bytes) {
  WriteNumberedText(path, bytes, 7, [](uint64_t n) { return n % 100 == 0 ? std::string("OldWord") : std::string(); });
}

double Keys(KeyCode menu, KeyCode option, std::initializer_list<std::string> answers) {
  HeadlessKeys({menu, option});
  for (const std::string& a : answers) {
    HeadlessType(a);
    HeadlessKeys({Key::Enter});
  }
  const auto t0 = Clock::now();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  return Seconds(t0);
}

void ReplaceAndRecover(const std::string& dir, uint64_t bytes, const char* label) {
  const std::string src = dir + "/repl.txt";
  MakeText(src, bytes);
  std::system(("cat '" + src + "' > /dev/null").c_str());
  FreshEditor();
  Settings.UseOverflow = true;
  StartJournals();
  Ed.Args = {"REPL.TXT"};
  Ed.UseCommandLineName = true;
  EnterFileName();
  const double replace = Keys(Key::F8, 'R', {"OldWord", "A", "NewWords"});
  const int32_t total = Ed.Active.TotalLines;
  auto t0 = Clock::now();
  WriteJournalNow(Ed.Active);
  const double journal = Seconds(t0);
  // The editor dies here: its journal and the overflow file stay.
  FileState& f = Ed.Active;
  const std::string path = f.Journal.path;
  CloseJournalKept(f.Journal);
  AbandonHeldFile(f.Overflow);
  AbandonHeldFile(f.JournalOverflow);
  f.OverflowName.clear();
  FoundJournal found;
  if (!ReadJournal(path, found)) {
    std::printf("%-6s the journal cannot be read\n", label);
    return;
  }
  FreshEditor();
  Settings.UseOverflow = true;
  StartJournals();
  t0 = Clock::now();
  RecoveryOffer offer;
  offer.answer = RecoveryAnswer::Recover;
  offer.journal = found;
  Ed.Active.FileName = "REPL.TXT";
  const bool ok = RecoverText(offer);
  GotoXY(Ed.Active.CursorX, Ed.Active.CursorY);
  Repaint(RepaintArea::Both);
  const double recover = Seconds(t0);
  std::printf("%-6s %d lines: replace-all %7.3f s; journal write after it %6.3f s; recovery of that journal %6.3f s "
              "(%.3fx the replace-all)%s\n",
              label, total, replace, journal, recover, recover / replace,
              ok && Ed.Active.TotalLines == total ? "" : "  NOT RECOVERED");
  std::fflush(stdout);
  DropJournal(Ed.Active);
  FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
  Ed.Active.TopLine = nullptr;
  DeleteOverflowFiles();
  std::filesystem::remove(src);
}

}  // namespace

int main(int argc, char** argv) {
  const bool big = argc > 1 && std::string(argv[1]) == "1g";
  const std::string dir = EnterBenchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
  std::printf("Crash journal, headless, heap of %u blocks, journal in %s/state\n", HeapSizeBlocks(), dir.c_str());
  ReportTyping(dir, "typing, 200 lines", 200);
  ReportTyping(dir, "typing, 4500 lines (heap)", 4500);
  ReplaceAndRecover(dir, big ? 1ull << 30 : 100ull << 20, big ? "1GB" : "100MB");
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
