// Saving the text: the "Save file: " dialog, the writer of the whole text
// (also the overflow store's writer), blank compression and the write check.
//
// A save by the user never writes over the file it replaces: the text goes to
// a new file beside it, flushed to disk, and only then does the old file
// become the backup and the new one take its name. A save that fails
// anywhere leaves the file on disk as it was and the text marked as changed.
#include "editor/files/save.h"

#include "common/dosfile.h"
#include "common/ioresult.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/line_store.h"
#include "editor/core/paint.h"
#include "editor/files/load.h"
#include "editor/files/overflow.h"
#include "editor/screen/check_io.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

// How the output of the running save is opened, so that a failure throws
// away the right thing.
enum class OutputKind { None, Safe, Plain };

struct SaveRun {
  OutputKind output = OutputKind::None;
  SaveOutcome last = SaveOutcome::Cancelled;
};
SaveRun Run;

bool SameName(const std::string& a, const std::string& b) { return UpperCaseName(a) == UpperCaseName(b); }

void WriteOneLine(const std::string& text) {
  NoteOverflowLine(IoChannel);  // a new overflow file indexes its lines
  WriteTextLine(IoChannel, Settings.Compression ? CompressTabs(text) : text);
}

// One line of the overflow file into LineBuffer, tabs expanded.
void ReadOverflowLine() {
  ReadTextLine(OverflowChannel, Ed.LineBuffer);
  ExpandTabs();
}

// The lines that the overflow store holds ahead of the lines in memory
// (overflow lines 1..LinesBefore). Writes nothing while LinesBefore is 0.
bool WriteLinesBefore() {
  const FileState& f = Ed.Active;
  if (!Settings.UseOverflow || f.LinesBefore <= 0) return false;
  AssignText(OverflowChannel, f.OverflowName);
  ResetText(OverflowChannel);
  if (CheckWrite('0')) return true;
  for (int32_t i = 0; i < f.LinesBefore; ++i) {
    ReadOverflowLine();
    if (CheckWrite('1')) return true;
    WriteOneLine(Ed.LineBuffer);
    if (CheckWrite('2')) return true;
  }
  return false;
}

// The lines that follow the lines in memory (overflow lines NextFileLine..
// its end); count grows by the lines written. Writes nothing while
// NextFileLine is 0.
bool WriteLinesAfter(int32_t& count) {
  const FileState& f = Ed.Active;
  if (!Settings.UseOverflow || f.NextFileLine <= 0) return false;
  int32_t skip;
  if (f.LinesBefore != 0) {
    // The channel stands just after overflow line LinesBefore: skip the old
    // copies of the lines in memory.
    skip = f.NextFileLine - 1 - f.LinesBefore;
  } else {
    AssignText(OverflowChannel, f.OverflowName);
    ResetText(OverflowChannel);
    if (CheckWrite('4')) return true;
    skip = f.NextFileLine - 1;
  }
  for (int32_t i = 0; i < skip && !EofText(OverflowChannel); ++i) {
    ReadTextLine(OverflowChannel, Ed.LineBuffer);
    if (CheckWrite('5')) return true;
  }
  while (!EofText(OverflowChannel)) {
    ReadOverflowLine();
    if (CheckWrite('5')) return true;
    WriteOneLine(Ed.LineBuffer);
    if (CheckWrite('6')) return true;
    ++count;
  }
  return false;
}

// Opens the output for a save by the user; false (after an alert) when the
// new file cannot be made. Nothing has been written or changed then, so the
// editor goes on with the text still marked as changed.
bool OpenUserOutput(const std::string& target) {
  IoResult();
  if (DosIsDirectory(target)) {
    Alert("Cannot create file: " + IoErrorText(5));
    return false;
  }
  BeginSafeSave(IoChannel, target);
  int r = IoResult();
  if (r != 0) {
    AbortSafeSave(IoChannel);
    IoResult();
    Alert("Cannot create file: " + IoErrorText(r));
    return false;
  }
  Run.output = OutputKind::Safe;
  return true;
}

// Opens the next overflow file, which must not exist yet.
bool OpenOverflowOutput(const std::string& target) {
  DosErase(target);
  CheckIO(1);
  AssignText(IoChannel, target);
  RewriteTextExclusive(IoChannel);
  int r = IoResult();
  if (r != 0) {
    CloseText(IoChannel);
    IoResult();
    Alert("Cannot create file: " + IoErrorText(r));
    return false;
  }
  Run.output = OutputKind::Plain;
  return true;
}

// Writes the text into the opened output and puts it in place; true when it
// failed.
bool WriteAndFinish(const std::string& target, const std::string& backup, bool overflowUpdate) {
  int32_t before = Ed.Active.TotalLines;
  bool failed = WriteText(FirstLine(Ed.Active.TopLine));
  if (!failed && Run.output == OutputKind::Safe) {
    CommitSafeSave(IoChannel, target, backup);
    failed = CheckWrite('8');
  }
  Run.output = OutputKind::None;
  // TotalLines counts the lines of the overflow file; a save by the user
  // writes the user's file, not that one, so it keeps the count (a count
  // taken from it would make the overflow store trust an overflow file that
  // never received the text).
  if (!overflowUpdate) Ed.Active.TotalLines = before;
  return failed;
}

}  // namespace

SaveOutcome LastSaveOutcome() { return Run.last; }

std::string CompressTabs(const std::string& text) {
  // Without a trailing blank or two blanks in a row there is nothing to drop
  // or to turn into a tab: most lines leave here, which keeps long saves fast.
  if ((text.empty() || text.back() != ' ') && text.find("  ") == std::string::npos) return text;
  std::string s = text;
  size_t keep = s.find_last_not_of(' ');
  s.resize(keep == std::string::npos ? 0 : keep + 1);
  bool pending = false, outside = true;
  for (size_t i = s.size(); i >= 1; --i) {
    char c = s[i - 1];
    if (c == '\'' || c == 22) outside = !outside;
    if (i % 8 == 0) {
      if (s[i - 1] == ' ' && s[i - 2] == ' ' && outside) {
        s[i - 1] = '\t';
        pending = true;
      } else {
        pending = false;
      }
    } else if (pending && outside && c == ' ') {
      s.erase(i - 1, 1);
    } else {
      pending = false;
    }
  }
  return s;
}

bool CheckWrite(char stage) {
  int r = IoResult();
  if (r == 0) return false;
  Alert("Caution: *** Error writing to Disk(" + std::string(1, stage) + "-" + std::to_string(r) + ") ***");
  switch (Run.output) {
    case OutputKind::Safe:
      // The user's file was never touched: only the new file goes.
      AbortSafeSave(IoChannel);
      break;
    case OutputKind::Plain:
      // An empty file of the name stays, as the overflow store expects.
      CloseText(IoChannel);
      DosErase(IoChannel.name);
      RewriteText(IoChannel);
      CloseText(IoChannel);
      break;
    case OutputKind::None:
      CloseText(IoChannel);
      break;
  }
  Run.output = OutputKind::None;
  CloseText(OverflowChannel);
  CheckIO(1);
  return true;
}

bool WriteText(LineRec* first) {
  FileState& f = Ed.Active;
  if (WriteLinesBefore()) return true;
  for (LineRec* l = first; l; l = l->next) {
    WriteOneLine(LineText(l));
    if (CheckWrite('3')) return true;
    if (l == f.LastLine) break;
  }
  int32_t count = f.LinesBefore + (f.LastLine ? f.LastLine->number : 0);
  if (WriteLinesAfter(count)) return true;
  FlushText(IoChannel);
  if (CheckWrite('7')) return true;
  if (Run.output == OutputKind::Plain) {
    CloseText(IoChannel);
    if (CheckWrite('8')) return true;
  }
  if (f.NextFileLine > 0 || f.LinesBefore > 0) {
    CloseText(OverflowChannel);
    if (Settings.UseOverflow) {
      if (CheckWrite('9')) return true;
    } else {
      CheckIO(1);
    }
  }
  f.TotalLines = count;
  return false;
}

void SaveFile(const std::string& name, const std::string& secondName) {
  FileState& f = Ed.Active;
  uint8_t attr = Settings.ControlColor;
  bool overflowUpdate = !f.OverflowName.empty() && name == f.OverflowName;
  if (!overflowUpdate) {
    std::string answer;
    for (;;) {
      answer = InputLine("Save file: ", name, 1, MessageRow, 64, attr).substr(0, 64);
      if (!answer.empty() && answer[0] == 27) break;
      if (ValidFileName(answer)) break;
      ShowMessage(attr, "Invalid file name!", false, true);
    }
    if (!answer.empty() && answer[0] == 27) {
      Run.last = SaveOutcome::Cancelled;
    } else if (f.WindowLost) {
      // Memory holds a stand-in for lines the overflow file could not give:
      // any save would put it in their place.
      Alert("Overflow file not readable -- save refused!");
      Run.last = SaveOutcome::Refused;
    } else if (SameName(answer, name)) {
      if (f.Partial) {
        // The text is only the front of the file: writing it over the file
        // would throw the rest of the file away.
        Alert("Partial file: save under another name!");
        Run.last = SaveOutcome::Refused;
      } else if (!OpenUserOutput(answer)) {
        Run.last = SaveOutcome::Failed;
      } else if (WriteAndFinish(answer, secondName, false)) {
        Run.last = SaveOutcome::Failed;
      } else {
        // The overflow file still lacks the changes just saved: memory stays
        // out of step with it until the next update.
        if (f.Modified) f.OutOfStep = true;
        f.Modified = false;
        f.OverflowChanged = false;
        Run.last = SaveOutcome::Saved;
      }
    } else {
      // A copy under another name: the active file keeps its name and its
      // unsaved changes.
      if (!OpenUserOutput(answer)) {
        Run.last = SaveOutcome::Failed;
      } else {
        Run.last = WriteAndFinish(answer, "", false) ? SaveOutcome::Failed : SaveOutcome::Copied;
      }
    }
  } else {
    // The overflow update: the whole text into the next overflow file.
    if (!OpenOverflowOutput(secondName)) {
      Run.last = SaveOutcome::Failed;
    } else if (WriteAndFinish(secondName, "", true)) {
      Run.last = SaveOutcome::Failed;
    } else {
      if (f.Modified) f.OverflowChanged = true;
      f.Modified = false;
      Run.last = SaveOutcome::Saved;
    }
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
