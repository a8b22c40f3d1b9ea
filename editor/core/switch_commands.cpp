// The two switches: file line numbers (Ctrl-T) and linked windows (Ctrl-F10).
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/state.h"

void LineNumbersCommand() {
  if (Settings.UseOverflow) Settings.FileLineNumbers = !Settings.FileLineNumbers;
}

void LinkWindowsCommand() {
  Ed.LinkWindows = !Ed.LinkWindows;
  FASTDISPLAY(79, 25, Settings.ControlColor, Ed.LinkWindows ? "Lk" : "  ");
}
