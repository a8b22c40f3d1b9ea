// Saving by the user: the "Save file: " dialog, the guards that keep a save
// from losing what the text does not hold, and the "Save changes" question.
#include "editor/files/save.h"

#include <string>

#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/filestamp.h"
#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/files/file_name.h"
#include "editor/text/overflow.h"
#include "editor/text/text_writer.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return UpperCaseName(a) == UpperCaseName(b); }

// The text's file was changed on disk since the text was loaded or last
// saved (another program wrote it, a checkout replaced it, it appeared after
// a new text was begun): true when the user says it may be replaced.
// The host file a save under the text's own name replaces: the one it was
// loaded from, or the one the name names when none was taken.
std::string OwnFilePath(const FileState& f, const std::string& target) {
  return f.Host.path.empty() ? TakeHostFile(target).path : f.Host.path;
}

// A question of the save on the message row, answered by Y or N (Esc is
// N); another key beeps. True for Y. The cursor waits on the question and
// goes back to the text after it, so that what is typed next lands where it
// did before.
bool AskOnMessageRow(const std::string& question) {
  const int x = WhereX(), y = WhereY();
  // The whole row: the name field before it may have reached its end, and
  // a tail of the name would read as part of the question.
  ScrollWindow(1, MessageRow, ScreenCols, MessageRow, 0, Settings.ControlColor);
  FASTDISPLAY(1, MessageRow, Settings.ControlColor, question);
  GotoXY(static_cast<int>(question.size()) + 1, MessageRow);
  for (;;) {
    const KeyCode k = GetKey();
    const bool yes = k == 'Y' || k == 'y';
    if (yes || k == 'N' || k == 'n' || k == Key::Esc) {
      GotoXY(x, y);
      return yes;
    }
    Beep(2000);
  }
}

bool MayReplaceChangedFile(const FileState& f, const std::string& target) {
  const FileStamp now = HostFileStamp(OwnFilePath(f, target));
  if (!now.exists || SameStamp(now, f.DiskStamp)) return true;
  return AskOnMessageRow("File changed on disk - overwrite (y/n): ");
}

// The previous version cannot be kept as the backup (an entry of its name
// that the user may not replace, a directory, a full directory): the save
// goes on only when the user says so.
bool MaySaveWithoutBackup() { return AskOnMessageRow("Backup not possible - save anyway (y/n): "); }

// The end of a save by SaveTextAs as the outcome of the command.
SaveOutcome OutcomeOf(TextSave end, SaveOutcome saved) {
  if (end == TextSave::Saved) return saved;
  return end == TextSave::GivenUp ? SaveOutcome::Cancelled : SaveOutcome::Failed;
}

// A save of a text with codes that end or split lines in its lines says so:
// the file holds every byte, but reads back as other lines.
void SayWhenLinesReadBackOtherwise() {
  if (Ed.Active.UnsoundLines > 0) Alert("Codes 10/13/26 in lines will split the file!");
}

}  // namespace

SaveOutcome SaveFile(const std::string& name, const std::string& backupName) {
  FileState& f = Ed.Active;
  SaveOutcome outcome = SaveOutcome::Cancelled;
  const uint8_t attr = Settings.ControlColor;
  std::string answer;
  bool cancelled = false;
  for (;;) {
    const InputAnswer a = InputLine("Save file: ", name, 1, MessageRow, static_cast<int>(HostNameMax), attr, true);
    cancelled = a.end == InputEnd::Esc;
    if (cancelled) break;
    answer = a.AsText();
    if (ValidFileName(answer)) break;
    ShowMessage(attr, "Invalid file name!", MessageEnd::Stays, MessageSound::Beep);
  }
  if (cancelled) {
    outcome = SaveOutcome::Cancelled;
  } else if (f.WindowLost) {
    // Memory holds a stand-in for lines the overflow file could not give:
    // any save would put it in their place.
    Alert("Overflow file not readable -- save refused!");
    outcome = SaveOutcome::Refused;
  } else if (SameName(answer, name)) {
    if (Settings.UseOverflow && !OverflowIntact(f)) {
      // The overflow file no longer holds what the store wrote into it: the
      // text is not whole, and the user's file keeps what it has.
      Alert("Overflow file not readable -- save refused!");
      outcome = SaveOutcome::Refused;
    } else if (f.Partial) {
      // The text is only part of the file: writing it over the file would
      // throw the rest of the file away.
      Alert("Partial file: save under another name!");
      outcome = SaveOutcome::Refused;
    } else if (!MayReplaceChangedFile(f, answer)) {
      outcome = SaveOutcome::Cancelled;
    } else if (const TextSave end = SaveTextAs(f, answer, backupName, MaySaveWithoutBackup);
               end != TextSave::Saved) {
      outcome = OutcomeOf(end, SaveOutcome::Saved);
    } else {
      // The overflow file still lacks the changes just saved: memory stays
      // out of step with it until the next update.
      if (f.Modified) f.OutOfStep = true;
      RetakeHostFile(f.Host);
      f.Modified = false;
      f.OverflowChanged = false;
      f.DiskStamp = HostFileStamp(OwnFilePath(f, answer));
      TellText(f, TextOp::Saved);
      outcome = SaveOutcome::Saved;
      SayWhenLinesReadBackOtherwise();
    }
  } else {
    // A copy under another name: the active file keeps its name and its
    // unsaved changes. A file of that name keeps its previous version as
    // its backup, by the rule of a save under the file's own name, so that
    // no save destroys a file's only copy.
    outcome = OutcomeOf(SaveTextAs(f, answer, MakeBackupName(UpperCaseName(answer), f.Ends), MaySaveWithoutBackup),
                        SaveOutcome::Copied);
    if (outcome == SaveOutcome::Copied) SayWhenLinesReadBackOtherwise();
  }
  WriteNameField(1, MessageRow, attr, f.FileName);
  return outcome;
}

SaveOutcome SaveCommand() {
  const SaveOutcome outcome = SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  PaintActiveWindow();
  return outcome;
}

SaveChanges SaveChangesPrompt() {
  FileState& f = Ed.Active;
  if (!f.Modified && !f.OverflowChanged) return SaveChanges::GoOn;
  FASTDISPLAY(1, MessageRow, Settings.ControlColor, "Save changes (y/n):         ");
  GotoXY(21, MessageRow);
  for (;;) {
    KeyCode k = GetKey();
    if (k == 'Y' || k == 'y') {
      SaveFile(f.FileName, f.BackupName);
      return f.Modified ? SaveChanges::NotSaved : SaveChanges::GoOn;
    }
    if (k == 'N' || k == 'n') return SaveChanges::GoOn;
    if (k == Key::Esc) return SaveChanges::Cancelled;
    Beep(2000);
  }
}
