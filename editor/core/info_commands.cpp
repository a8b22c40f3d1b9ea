// The commands that show information: help (F1), the memory report (Ctrl-K)
// and the recent command codes (Ctrl-F4).
#include <string>

#include "common/numbers.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/state.h"
#include "editor/screen/help.h"
#include "editor/screen/memory_figures.h"
#include "editor/screen/screen.h"

// Three views for the user: a help page, a one-line memory report, and a full-screen key list that
// puts the old screen back after a key press.
void HelpCommand() { ShowHelp(HelpPage::Keys); }

void MemoryReportCommand() {
  const long dosKB = static_cast<long>(DosFreeBytes() / 1024);
  ShowMessage(Settings.ControlColor,
              "Work Space Avail: " + std::to_string(FreeHeapKB()) + "K" +
                  " **  DOS Space Avail: " + std::to_string(dosKB) + "K",
              MessageEnd::StandingText, MessageSound::Silent);
}

void ShowKeyRing() {
  // Without a saved copy the screen could not be put back, so nothing is drawn.
  if (!SaveScreen(1, 1, 80, 25)) return;
  ScrollRect(1, 1, 80, 25, 0, 0);
  for (int i = 1; i <= 25; ++i) {
    const int v = Ed.KeyRing[i];
    FASTDISPLAY(1, i, 15, "      " + TwoDigits(i) + ". " + ZeroField(v, 3) + "   Hex: " + HexWord(v));
  }
  // KeyRingNext is one past the newest slot in a ring numbered 1 to 25: 8 gives 7, and 1 wraps
  // back to 25.
  const int last = Ed.KeyRingNext == 1 ? 25 : Ed.KeyRingNext - 1;
  FASTDISPLAY(50, 5, 15, "Last key was #" + std::to_string(last));
  GetKey();
  RestoreScreen(1, 1, 80, 25);
}
