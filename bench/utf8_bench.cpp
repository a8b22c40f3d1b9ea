// UTF-8 texts beside ASCII ones of the same size, in the same run: the load
// to the first screen (best of three, the two texts taking turns, overflow
// files on) and its ratio; then in each the time of a typed key (a letter
// typed, as a person types, through the main loop with its painting) and of
// a page down (PgDn through the main loop, paging the overflow file),
// against a PC text of the same lines.
// Makes its own texts: lines of 60..100 characters with LF; the UTF-8 texts
// with a letter past ASCII (accented, Greek, Cyrillic, a dash or the euro)
// every 25 characters or so, as in French or German prose, and every fifth
// character (dense); and a text of many scripts (Polish, Czech, Greek,
// Cyrillic, Hebrew, Arabic, Devanagari, ideographs, emoji, punctuation) with
// one in 5. 100 MB each by default, 1 GB with "1g".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"
#include "editor/core/commands.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"

namespace {

// A text of about `bytes` bytes with LF (crLf: CR LF) line ends; with
// every, one character in `every` or so is a letter of two or three bytes
// (0: ASCII alone).
// Letters of the European texts, and of the many scripts.
const std::vector<std::string> European = {"é", "è", "ü", "ß", "ñ", "ç", "Ж", "λ", "€", "—", "ø", "å"};
const std::vector<std::string> ManyScripts = {"ż", "ł", "ř", "ů", "λ", "ω", "ж", "ы", "ש", "ל", "م",
                                              "ر", "न", "्", "中", "文", "😀", "’", "“", "…", "€", "─"};

void MakeText(const std::string& path, uint64_t bytes, unsigned every, bool crLf,
              const std::vector<std::string>& letters = European) {
  WriteLines(
      path, bytes, 11, [](uint64_t) { return std::string(); },
      [every, &letters](std::mt19937& rng) {
        if (every && rng() % every == 0) return letters[rng() % letters.size()];
        return std::string(1, static_cast<char>('a' + rng() % 26));
      },
      crLf ? "\r\n" : "\n");
}

// Microseconds a key of keys takes through the main loop (median of rounds
// of n keys each).
double KeyMicros(KeyCode key, int n, int rounds, KeyCode undo = 0) {
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) {
    for (int i = 0; i < n; ++i) HeadlessKeys({key});
    auto t0 = Clock::now();
    while (HeadlessKeysLeft() > 0) MainLoopStep();
    t.push_back(Seconds(t0) * 1e6 / n);
    if (undo) {
      for (int i = 0; i < n; ++i) HeadlessKeys({undo});
      while (HeadlessKeysLeft() > 0) MainLoopStep();
    }
  }
  return Median(t);
}

struct Figures {
  double load = 1e9, typed = 0, typedAccent = 0, page = 0;
  const char* form = "";
};

// The typing and paging figures of the text loaded as name.
void TimeKeys(const std::string& name, Figures& fig) {
  LoadSeconds(name);
  fig.form = Ed.Active.Form == TextForm::Utf8 ? "UTF-8 text" : "PC text";
  fig.typed = KeyMicros('x', 60, 15, Key::Backspace);
  fig.typedAccent = KeyMicros(130, 60, 15, Key::Backspace);  // é, as the terminal gives it
  fig.page = KeyMicros(Key::PgDn, 200, 5);
  DropText();
}

void Run(const std::string& dir, uint64_t bytes, const char* label) {
  MakeText(dir + "/ascii.txt", bytes, 0, false);
  MakeText(dir + "/light.txt", bytes, 25, false);
  MakeText(dir + "/utf8.txt", bytes, 5, false);
  MakeText(dir + "/pc.txt", bytes, 0, true);
  MakeText(dir + "/scripts.txt", bytes, 5, false, ManyScripts);
  Figures ascii, light, utf8, pc, scripts;
  for (int r = 0; r < 3; ++r) {
    ascii.load = std::min(ascii.load, LoadSeconds("ascii.txt"));
    DropText();
    light.load = std::min(light.load, LoadSeconds("light.txt"));
    DropText();
    utf8.load = std::min(utf8.load, LoadSeconds("utf8.txt"));
    DropText();
    scripts.load = std::min(scripts.load, LoadSeconds("scripts.txt"));
    DropText();
  }
  std::printf("%-6s load to first screen: ASCII %7.3f s; UTF-8 one in 25 %7.3f s (%4.2fx), one in 5 %7.3f s (%4.2fx)\n",
              label, ascii.load, light.load, light.load / ascii.load, utf8.load, utf8.load / ascii.load);
  std::printf("%-6s load to first screen: UTF-8 of many scripts, one in 5 %7.3f s (%4.2fx)\n", label, scripts.load,
              scripts.load / ascii.load);
  TimeKeys("utf8.txt", utf8);
  TimeKeys("pc.txt", pc);
  std::printf("%-6s %-10s a letter typed %5.2f us, an accented one %5.2f us, a page down %5.1f us\n", label,
              utf8.form, utf8.typed, utf8.typedAccent, utf8.page);
  // A typed 128..255 does nothing in a PC text: only letters and pages there.
  std::printf("%-6s %-10s a letter typed %5.2f us, a page down %5.1f us\n", label, pc.form, pc.typed, pc.page);
  std::fflush(stdout);
  for (const char* n : {"ascii.txt", "light.txt", "utf8.txt", "pc.txt", "scripts.txt"}) std::filesystem::remove(dir + "/" + n);
}

}  // namespace

int main(int argc, char** argv) {
  const bool big = argc > 1 && std::string(argv[1]) == "1g";
  const std::string dir = EnterBenchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return 1;
  HeadlessStart();
  Run(dir, 100ull << 20, "100MB");
  if (big) Run(dir, 1ull << 30, "1GB");
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
