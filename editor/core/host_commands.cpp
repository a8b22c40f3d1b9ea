// The commands that hand the screen to a service of the host: the command
// interpreter (F10), the directory window (Ctrl-D) and the printer (Ctrl-P).
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/screen_modes.h"
#include "editor/core/state.h"
#include "editor/core/view.h"
#include "editor/files/directory.h"
#include "editor/screen/print.h"
#include "editor/screen/screen.h"
#include "editor/shell/dos_command.h"

void ShellCommand() {
  if (!Settings.DosShell) {
    ShowMessage(Settings.ControlColor, " DOS Shell not allowed!", MessageEnd::StandingText, MessageSound::Beep);
    return;
  }
  const int x = WhereX(), y = WhereY();
  DosCommand();
  Repaint(RepaintArea::Both);
  GotoXY(x, y);
}

void DirectoryCommand() {
  const int x = WhereX(), y = WhereY();
  if (SaveScreen(1, 1, 80, 25)) {
    DirectoryWindow();  // the name picked is not used here
    RestoreScreen(1, 1, 80, 25);
  }
  GotoXY(x, y);
}

void PrintFileCommand() {
  const FileState& f = Ed.Active;
  if (f.TopLine) PrintLines(f.FileName, FirstLine(f.TopLine), f.LastLine, f.Form == TextForm::Utf8 ? &f.Chars : nullptr);
}
