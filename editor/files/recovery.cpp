// Unsaved work offered back at a load: the question box and its answers.
#include "editor/files/recovery.h"

#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/filestamp.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/utf8.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/screen_modes.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/screen/screen.h"
#include "editor/files/emergency_save.h"
#include "editor/files/journal.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/text/text_io.h"
#include "editor/files/second_file.h"
#include "editor/screen/screen.h"

namespace {

// The box: as wide as the block question's, as high as its text needs.
constexpr int BoxLeft = 14, BoxRight = 67, TextWidth = BoxRight - BoxLeft - 3, BoxTop = 9;
// Emergency copies looked at: the name and the next ones a taken name gives.
constexpr int CopyNames = 10;

// The text cut into lines of at most TextWidth characters at blanks (a word
// longer than a line is cut where the line ends). A file name in it is UTF-8
// and counts a cell a character, as the box shows it.
std::vector<std::string> Wrap(const std::string& text) {
  const size_t width = TextWidth;
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (Utf8Cells(word) > width) {
      if (!line.empty()) lines.push_back(line);
      const size_t cut = Utf8CellBytes(word, width);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
      line.clear();
    }
    if (line.empty())
      line = word;
    else if (Utf8Cells(line) + 1 + Utf8Cells(word) <= width)
      line += " " + word;
    else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Shows text in the question box and waits for one of the keys (upper
// case); Esc answers with the last of them. The box and the cursor are
// put back afterwards.
char Ask(const std::string& text, const std::string& keys) {
  const std::vector<std::string> lines = Wrap(text);
  const int bottom = BoxTop + static_cast<int>(lines.size()) + 1;
  const int x = WhereX(), y = WhereY();
  const bool saved = SaveScreen(BoxLeft, BoxTop, BoxRight, bottom);
  Beep(2000);
  const uint8_t attr = Settings.AlarmLo;
  OpenBox(BoxLeft, BoxTop, BoxRight, bottom, Settings.AlarmBorder, true, attr);
  for (size_t i = 0; i < lines.size(); ++i) DisplayUtf8(BoxLeft + 2, BoxTop + 1 + static_cast<int>(i), attr, lines[i]);
  GotoXY(BoxLeft + 3 + static_cast<int>(Utf8Cells(lines.back())), bottom - 1);
  char answer = 0;
  while (!answer) {
    const KeyCode k = GetKey();
    const char c = static_cast<char>(k >= 'a' && k <= 'z' ? k - 32 : k);
    if (k == Key::Esc)
      answer = keys.back();
    else if (k < 128 && keys.find(c) != std::string::npos)
      answer = c;
    else
      Beep(2000);
  }
  if (saved) RestoreScreen(BoxLeft, BoxTop, BoxRight, bottom);
  GotoXY(x, y);
  return answer;
}

// The newest emergency copy of the file that is newer than the file: beside
// it, in the temporary directory or in the home directory, only one that is
// recognisably this file's copy (another file's of the same name is not).
std::string NewerCopy(const std::string& hostPath) {
  const FileStamp file = HostFileStamp(hostPath);
  const std::string last = hostPath.substr(hostPath.find_last_of('/') + 1);
  std::string best;
  int64_t bestNs = 0;
  for (const std::string& dir : EmergencyPlaces(hostPath)) {
    // The copy's name follows the text's form, unknown until it is loaded:
    // both names are looked at.
    for (int k = 0; k < 2 * CopyNames; ++k) {
      const int i = k % CopyNames;
      const std::string p = EmergencyName(dir + "/" + last, k < CopyNames ? LineEnds::Lf : LineEnds::CrLf, i);
      const FileStamp s = HostFileStamp(p);
      if (s.exists && (!file.exists || s.changedNs > file.changedNs) && s.changedNs > bestNs &&
          IsEmergencyCopyOf(p, hostPath)) {
        best = p;
        bestNs = s.changedNs;
      }
    }
  }
  return best;
}

void RemoveWork(const RecoveryOffer& o) {
  if (!o.journal.path.empty()) RemoveFoundJournal(o.journal);
  if (!o.copyPath.empty()) RemoveEmergencyCopy(o.copyPath);
}

}  // namespace

RecoveryOffer OfferRecovery(const std::string& fileName, const std::string& hostPath, bool compareAllowed) {
  RecoveryOffer offer;
  if (!JournalsOn() || hostPath.empty()) return offer;
  std::string when;
  for (const FoundJournal& j : JournalsFor(hostPath)) {
    if (j.ownerRunning) {
      // Another editor has the file open: its work is not lost.
      ShowNameMessage(Settings.ControlColor, fileName, " is being edited by process " + std::to_string(j.pid),
                      MessageEnd::Stays, MessageSound::Beep);
      continue;
    }
    if (offer.journal.path.empty()) {
      offer.journal = j;
      when = ClockTextOf(j.stateTime);
    }
  }
  if (offer.journal.path.empty()) {
    offer.copyPath = NewerCopy(hostPath);
    if (offer.copyPath.empty()) return offer;
    when = ClockTextOf(HostFileStamp(offer.copyPath).changedNs / 1000000000);
  }
  const std::string question =
      "Unsaved work found for " + fileName + " from " + when + " - (R)ecover, (C)ompare, (D)iscard, (L)ater:";
  for (;;) {
    const char a = Ask(question, "RCDL");
    if (a == 'C' && !compareAllowed) {
      // Both windows are taken: the other file would have to go.
      Beep(2000);
      continue;
    }
    if (a == 'D') {
      if (Ask("Delete the unsaved work for " + fileName + " from " + when + " for good (Y/N):", "YN") != 'Y') continue;
      RemoveWork(offer);
      offer.answer = RecoveryAnswer::Discard;
      return offer;
    }
    offer.answer = a == 'R' ? RecoveryAnswer::Recover : a == 'C' ? RecoveryAnswer::Compare : RecoveryAnswer::Later;
    return offer;
  }
}

bool RecoverText(RecoveryOffer& offer) {
  FileState& f = Ed.Active;
  const std::string name = f.FileName;
  const HostFileId host = f.Host;
  const std::string backup = f.BackupName;
  if (!offer.copyPath.empty()) {
    // The emergency copy is read as the text, which keeps the file's name.
    f.FileName = DosFromHostPath(offer.copyPath);
    f.Host = TakeHostFile(f.FileName);
    LoadFile();
    f.FileName = name;
    f.Host = host;
    f.BackupName = backup;
    if (!f.TopLine) return false;
    // A copy keeps no view: the text shows from its first line, the cursor
    // on it, as a load shows a file.
    f.CurLine = f.TopLine;
    f.CursorX = f.Win.Left + 1;
    f.CursorY = f.Win.Top;
    // The file on disk is what a save replaces: changed since, it asks.
    f.DiskStamp = HostFileStamp(host.path);
    f.Modified = true;
    return true;  // LoadFile told the listeners of the text
  }
  HeldFile kept;
  const JournalKeptFile& k = offer.journal.kept;
  if (!k.path.empty() && !AdoptHeldFile(kept, k.path, k.dev, k.ino)) {
    Alert("Overflow file of the journal is gone -- not recovered!");
    return false;
  }
  const WindowGeom win = f.Win;
  if (!RestoreJournalState(f, offer.journal.state, kept)) {
    if (IsHeld(kept)) ReleaseHeldFile(kept);  // stays the journal's
    f.Win = win;
    f.FileName = name;
    f.Host = host;
    f.BackupName = backup;
    Alert("Journal not readable or too large -- not recovered!");
    return false;
  }
  f.Win = win;
  f.Modified = true;
  if (Settings.UseOverflow && f.OverflowName.empty()) EmptyOverflowStore();
  TextOpened(f);  // the rebuilt text is where its changes start
  // The old journal goes once this text's own holds the work.
  f.RecoveredFrom = offer.journal;
  WriteJournalNow(f);
  return true;
}

void CompareRecovered() {
  // Room for the file on disk, as F5 makes it: lines of the work go to its
  // overflow file while it holds more than a third of what memory can take.
  const auto linesThatFit = [] { return static_cast<int32_t>(HeapFreeBytes() / static_cast<uint32_t>(Ed.LineRecSize)); };
  for (int i = 0; i < 5 && Ed.Active.LastLine->number / 3 > linesThatFit() - Settings.WorkSpace + 1; ++i)
    MakeRoom(50, WhichFile::Active);
  // The work is parked; the file on disk is loaded as the text's name says.
  Ed.Active.CursorX = WhereX();
  Ed.Active.CursorY = WhereY();
  Ed.Other = std::move(Ed.Active);
  Ed.Active = FileState{};
  FileState& d = Ed.Active;
  d.Win = Ed.Other.Win;
  d.FileName = Ed.Other.FileName;
  d.Host = TakeHostFile(Ed.Other.Host.takenAs.empty() ? d.FileName : Ed.Other.Host.takenAs);
  d.BackupName = Ed.Other.BackupName;
  d.RightCol = d.Win.Right - d.Win.Left + 1;
  AssignText(IoChannel, d.FileName);
  LoadFile();
  if (!d.TopLine) {
    // Not even a line of it fits: the work alone, as R gives it.
    Ed.Active = std::move(Ed.Other);
    Ed.Other = FileState{};
    GotoXY(Ed.Active.CursorX, Ed.Active.CursorY);
    Repaint(RepaintArea::Both);
    return;
  }
  d.CurLine = d.TopLine;
  if (HeapFreeBytes() < static_cast<uint32_t>(Ed.LineRecSize) * static_cast<uint32_t>(Settings.WorkSpace))
    MakeRoom(Settings.WorkSpace, WhichFile::Other);
  // The work is the active file again; the file on disk the other one.
  d.CursorX = d.Win.Left + 1;
  d.CursorY = d.Win.Top;
  std::swap(Ed.Active, Ed.Other);
  // Both from their first lines, so that the compare starts at the top
  // (the work's first line paged in when memory holds a later stretch).
  FileState& a = Ed.Active;
  if (a.LinesBefore != 0) PageToTextLine(1);
  a.TopLine = a.CurLine = FirstLine(a.TopLine);
  SetLeftCol(a, 1);
  GotoXY(a.Win.Left + 1, a.Win.Top);
  ScreenModeCommand(Mode::Vertical);
  Ed.LinkWindows = true;
  SetEditCursorShape(Ed.Active.InsertMode);
  Repaint(RepaintArea::Both);
  // The compare looks from the lines after the cursors' lines: the first
  // lines are compared here.
  const LineRec* ra = Ed.Active.TopLine;
  const LineRec* rb = Ed.Other.TopLine;
  const bool firstDiffer = ra->len != rb->len || LineText(ra) != LineText(rb);
  if (!firstDiffer) {
    CompareFilesCommand();
    return;
  }
  // The split put both cursors on their windows' second rows: they go back
  // to the first lines, as the compare places a difference it found.
  FileState& o = Ed.Other;
  a.CurLine = a.TopLine;
  GotoXY(a.Win.Left + 1, a.Win.Top);
  o.CurLine = o.TopLine;
  o.CursorX = o.Win.Left + 1;
  o.CursorY = o.Win.Top;
  ShowMessage(Settings.ControlColor, "Record not equal", MessageEnd::StandingText, MessageSound::Beep);
}
