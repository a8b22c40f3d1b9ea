// Saving by the user: the "Save file: " dialog, the guards that keep a save
// from losing what the text does not hold, and the "Save changes" question.
#include "editor/files/save.h"

#include <string>

#include "common/video.h"
#include "config/settings.h"
#include "editor/core/view.h"
#include "editor/files/load.h"
#include "editor/files/overflow.h"
#include "editor/files/text_writer.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

SaveOutcome Last = SaveOutcome::Cancelled;

bool SameName(const std::string& a, const std::string& b) { return UpperCaseName(a) == UpperCaseName(b); }

}  // namespace

SaveOutcome LastSaveOutcome() { return Last; }

void SaveFile(const std::string& name, const std::string& backupName) {
  FileState& f = Ed.Active;
  const uint8_t attr = Settings.ControlColor;
  std::string answer;
  bool cancelled = false;
  for (;;) {
    const InputAnswer a = InputLine("Save file: ", name, 1, MessageRow, 64, attr);
    cancelled = a.end == InputEnd::Esc;
    if (cancelled) break;
    answer = a.AsText().substr(0, 64);
    if (ValidFileName(answer)) break;
    ShowMessage(attr, "Invalid file name!", false, true);
  }
  if (cancelled) {
    Last = SaveOutcome::Cancelled;
  } else if (f.WindowLost) {
    // Memory holds a stand-in for lines the overflow file could not give:
    // any save would put it in their place.
    Alert("Overflow file not readable -- save refused!");
    Last = SaveOutcome::Refused;
  } else if (SameName(answer, name)) {
    if (Settings.UseOverflow && !OverflowIntact(f)) {
      // The overflow file no longer holds what the store wrote into it: the
      // text is not whole, and the user's file keeps what it has.
      Alert("Overflow file not readable -- save refused!");
      Last = SaveOutcome::Refused;
    } else if (f.Partial) {
      // The text is only part of the file: writing it over the file would
      // throw the rest of the file away.
      Alert("Partial file: save under another name!");
      Last = SaveOutcome::Refused;
    } else if (!SaveTextAs(f, answer, backupName)) {
      Last = SaveOutcome::Failed;
    } else {
      // The overflow file still lacks the changes just saved: memory stays
      // out of step with it until the next update.
      if (f.Modified) f.OutOfStep = true;
      RetakeHostFile(f.Host);
      f.Modified = false;
      f.OverflowChanged = false;
      Last = SaveOutcome::Saved;
    }
  } else {
    // A copy under another name: the active file keeps its name and its
    // unsaved changes.
    Last = SaveTextAs(f, answer, "") ? SaveOutcome::Copied : SaveOutcome::Failed;
  }
  WriteField(1, MessageRow, 1, attr, f.FileName);
}

void SaveCommand() {
  SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  PaintActiveWindow();
}

bool SaveChangesPrompt() {
  FileState& f = Ed.Active;
  if (!f.Modified && !f.OverflowChanged) return true;
  FASTDISPLAY(1, MessageRow, Settings.ControlColor, "Save changes (y/n):         ");
  GotoXY(21, MessageRow);
  for (;;) {
    KeyCode k = GetKey();
    if (k == 'Y' || k == 'y') {
      SaveFile(f.FileName, f.BackupName);
      return true;
    }
    if (k == 'N' || k == 'n') {
      f.Modified = false;
      return true;
    }
    if (k == Key::Esc) return false;
    Beep(2000);
  }
}
