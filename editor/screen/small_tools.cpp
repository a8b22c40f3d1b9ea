// Small services: the directory window's name sort, the two free-memory figures, the title screen and the
// normal end of a run.
#include "editor/screen/small_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/heap.h"
#include "common/video.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

// ---------------------------------------------------------------- name sort

// Counted strings compare byte by byte by code, a beginning before the whole;
// std::string's ordering is exactly that (its characters compare unsigned).
// Equal names cannot be told apart, so any sort gives the quicksort's order.
void SortNames(std::vector<std::string>& names, int n) {
  if (n > static_cast<int>(names.size()) - 1) n = static_cast<int>(names.size()) - 1;
  if (n > 1) std::sort(names.begin() + 1, names.begin() + 1 + n);
}

// ---------------------------------------------------------------- memory figures

int FreeHeapKB() { return static_cast<int>(HeapFreeBytes() / 1024); }

// On the host the figure is the memory the operating system could still
// give the program.
double DosFreeBytes() { return static_cast<double>(HostMemoryAvailable()); }

// ---------------------------------------------------------------- title screen

namespace {
// The product's name in block letters, 7 rows of 43 columns: '#' is a full
// block, letters 7 wide with 2 columns between them.
constexpr const char* Banner[7] = {
    "######   #######  ##   ##   #####   ##   ##",
    "##   ##    ###    ##   ##  ##   ##  ##   ##",
    "##   ##    ###     ## ##        ##  ##   ##",
    "######     ###      ###      ####   #######",
    "##  ##     ###     ## ##    ##           ##",
    "##   ##    ###    ##   ##  ##            ##",
    "##   ##  #######  ##   ##  #######       ##",
};
}  // namespace

void ShowTitle() {
  OpenBox(1, 1, 80, 23, Settings.TitleBorder, true, 0);
  uint8_t attr = static_cast<uint8_t>((Settings.TitleLo & 0xF0) | (Settings.TitleHi & 0x0F));
  for (int r = 0; r < 7; ++r) {
    std::string row = Banner[r];
    for (char& c : row)
      if (c == '#') c = static_cast<char>(0xDB);
    FASTDISPLAY(18, 3 + r, attr, row);
  }
  FASTDISPLAY(5, 22, Settings.TitleLo, ReleaseText());
}

// ---------------------------------------------------------------- normal end

namespace {
// The colour of plain console text, in which the closing effect clears.
constexpr uint8_t ConsoleAttr = 0x07;
}

void ExitEditor() {
  SetCursorShape(CursorHidden);
  // The blank area grows from (11, 10)-(70, 16) to the whole screen.
  for (int i = 10; i >= 1; --i) {
    for (int j = 2; j >= 1; --j) {
      ScrollWindow(i + j - 1, i, 82 - i - j, 26 - i, 0, ConsoleAttr);
      Delay(10);
    }
  }
  ClearScreen(ConsoleAttr);
  GotoXY(1, 2);
  FASTDISPLAY(1, 1, 0x1F, "RIX has Completed!");
  StoreCursorShape(false);
  ProgramExit(0);
}
