// The compare of two texts larger than memory: two texts of 100 MB (lines of
// 60..100 characters with CR LF) that differ only in their last line, both
// loaded as the editor loads them (the second by F5), then Ctrl-F3 from the
// first lines to "Record not equal" at the last line, beside `cmp` of the
// same two files in the same run. Each time is the best of a few runs, each
// beside a run of cmp. A first argument gives the size in MB (default 100),
// a second the directory to work in (default: $TMPDIR or /tmp).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/second_file.h"
#include "editor/screen/screen.h"

namespace {

// The text, and the same text with another last line.
void MakeTexts(const std::string& a, const std::string& b, uint64_t bytes) {
  std::ofstream outA(a, std::ios::binary), outB(b, std::ios::binary);
  std::mt19937 rng(11);
  std::string block;
  uint64_t written = 0, line = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (1 << 20) && written + block.size() < bytes) {
      size_t len = 60 + rng() % 41;
      std::string l = std::to_string(++line) + " ";
      while (l.size() < len) l += static_cast<char>('a' + rng() % 26);
      block += l + "\r\n";
    }
    outA.write(block.data(), static_cast<std::streamsize>(block.size()));
    outB.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += block.size();
  }
  outA << "the last line of A\r\n";
  outB << "the last line of B\r\n";
}

double CmpSeconds(const std::string& a, const std::string& b) {
  auto t0 = Clock::now();
  const std::string cmd = "cmp -s '" + a + "' '" + b + "'";
  const int r = std::system(cmd.c_str());
  const double s = Seconds(t0);
  if (WEXITSTATUS(r) != 1) std::fprintf(stderr, "cmp did not find the difference\n");
  return s;
}

// Row 24 as it stands while a message pauses.
std::string LastMessage;
void CatchDelay(int ms) {
  LastMessage = ScreenRow(24);
  HeadlessPresenter().delay(ms);
}

// Both files' cursors back on their first lines, outside the timing.
void BothToTheStart() {
  for (int i = 0; i < 2; ++i) {
    LineRec* l = PageToTextLine(1);
    if (l) Ed.Active.TopLine = Ed.Active.CurLine = l;
    std::swap(Ed.Active, Ed.Other);
  }
  GotoXY(1, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  std::string base = argc > 2 ? argv[2] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string templ = base + "/rixcompareXXXXXX";
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = templ;
  std::filesystem::current_path(dir);
  MakeTexts(dir + "/a.txt", dir + "/b.txt", mb << 20);

  FreshEditor();
  Settings.UseOverflow = true;
  Presenter catching = HeadlessPresenter();
  catching.delay = CatchDelay;
  SetPresenter(&catching);
  Ed.Args = {"A.TXT"};
  Ed.UseCommandLineName = true;
  auto t0 = Clock::now();
  EnterFileName();
  HeadlessType("B.TXT");
  HeadlessKeys({Key::Enter});
  SecondFileCommand();
  const double loads = Seconds(t0);
  std::swap(Ed.Active, Ed.Other);  // A active again, B the other file
  const bool bothLarge = Ed.Active.NextFileLine > 0 && Ed.Other.NextFileLine > 0;

  double cmp = 1e9, compare = 1e9;
  bool found = true;
  for (int r = 0; r < 3; ++r) {
    BothToTheStart();
    cmp = std::min(cmp, CmpSeconds(dir + "/a.txt", dir + "/b.txt"));
    LastMessage.clear();
    t0 = Clock::now();
    CompareFilesCommand();
    compare = std::min(compare, Seconds(t0));
    found = found && LastMessage.rfind("Record not equal", 0) == 0 &&
            LineText(Ed.Active.TopLine) == "the last line of A" && LineText(Ed.Other.TopLine) == "the last line of B";
  }
  std::printf("%lu MB each, both larger than memory: %s; both loaded in %.3f s\n", static_cast<unsigned long>(mb),
              bothLarge ? "yes" : "NO", loads);
  std::printf("compare to \"Record not equal\" at line %d: %.3f s   cmp: %.3f s   (%.2fx)%s\n",
              Ed.Active.LinesBefore + Ed.Active.TopLine->number, compare, cmp, compare / cmp,
              found ? "" : "  DIFFERENCE NOT FOUND");
  DeleteOverflowFiles();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return found && bothLarge ? 0 : 1;
}
