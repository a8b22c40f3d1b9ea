// UTF-8 texts beside ASCII ones of the same size, in the same run: the load
// to the first screen (best of three, the two texts taking turns, overflow
// files on) and its ratio; then in each the time of a typed key (a letter
// typed, as a person types, through the main loop with its painting) and of
// a page down (PgDn through the main loop, paging the overflow file),
// against a PC text of the same lines.
// Makes its own texts: lines of 60..100 characters with LF, the UTF-8 text
// with an accented or other non-ASCII letter every few characters (about one
// byte in five is part of one). 100 MB each by default, 1 GB with "1g".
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
#include "editor/files/overflow.h"

namespace {

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A text of about `bytes` bytes; accented, every fifth character or so is a
// letter of two or three bytes. crLf gives CR LF line ends.
void MakeText(const std::string& path, uint64_t bytes, bool accented, bool crLf) {
  static const char* const letters[] = {"é", "è", "ü", "ß", "ñ", "ç", "Ж", "λ", "€", "—", "ø", "å"};
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(11);
  std::string block;
  uint64_t written = 0, line = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (1 << 20) && written + block.size() < bytes) {
      const size_t len = 60 + rng() % 41;
      std::string l = std::to_string(++line) + " ";
      for (size_t chars = l.size(); chars < len; ++chars)
        if (accented && rng() % 5 == 0)
          l += letters[rng() % 12];
        else
          l += static_cast<char>('a' + rng() % 26);
      block += l + (crLf ? "\r\n" : "\n");
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += block.size();
  }
}

double LoadSeconds(const std::string& name) {
  FreshEditor();
  Settings.UseOverflow = true;
  Ed.Args = {name};
  Ed.UseCommandLineName = true;
  auto t0 = Clock::now();
  EnterFileName();
  return Seconds(t0);
}

void DropText() {
  FileState& f = Ed.Active;
  FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  f.TopLine = nullptr;
  DeleteOverflowFiles();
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
  MakeText(dir + "/ascii.txt", bytes, false, false);
  MakeText(dir + "/utf8.txt", bytes, true, false);
  MakeText(dir + "/pc.txt", bytes, false, true);
  Figures ascii, utf8, pc;
  for (int r = 0; r < 3; ++r) {
    ascii.load = std::min(ascii.load, LoadSeconds("ascii.txt"));
    DropText();
    utf8.load = std::min(utf8.load, LoadSeconds("utf8.txt"));
    DropText();
  }
  std::printf("%-6s load to first screen: ASCII %7.3f s, UTF-8 %7.3f s (%4.2fx)\n", label, ascii.load, utf8.load,
              utf8.load / ascii.load);
  TimeKeys("utf8.txt", utf8);
  TimeKeys("pc.txt", pc);
  for (const Figures* f : {&utf8, &pc})
    std::printf("%-6s %-10s a letter typed %7.1f us, an accented one %7.1f us, a page down %7.1f us\n", label,
                f->form, f->typed, f->typedAccent, f->page);
  std::fflush(stdout);
  for (const char* n : {"ascii.txt", "utf8.txt", "pc.txt"}) std::filesystem::remove(dir + "/" + n);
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
