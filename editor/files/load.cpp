// Loading a text file into the active window, and the file-name dialog that
// leads to it.
#include "editor/files/load.h"

#include <string>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/filestamp.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "common/video.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/view.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/files/directory.h"
#include "editor/files/journal.h"
#include "editor/text/overflow.h"
#include "editor/files/recovery.h"
#include "editor/text/text_io.h"
#include "editor/screen/check_io.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"
#include "editor/screen/normal_end.h"

namespace {

// Where a long load shows how far it has got: after "Loading file..." and
// its line count on row 25.
constexpr int LoadPercentCol = 49;

// The input's end test reads ahead, so it can be the one that meets a read
// error; such an error ends the load like one met by a line read, instead of
// being left pending for the close, whose check would end the program.
bool InputAtEnd(bool& readError) {
  bool end = EofText(IoChannel);
  if (IoResult() != 0) {
    Alert("Error reading input file -- load terminated!");
    readError = true;
    return true;
  }
  return end;
}

// The error that opening an existing file for reading meets; 0 when it opens
// or does not exist.
int ReadError(const std::string& name) {
  if (!DosFileExists(name)) return 0;
  AssignText(IoChannel, name);
  ResetText(IoChannel);
  const int error = IoResult();
  if (error == 0) CloseText(IoChannel);
  DiscardIoResult();
  return error;
}

const std::string EscAnswer(1, '\x1b');

}  // namespace

bool StoreLine() { return StoreReadLine(Ed.Active.LastLine); }

namespace {

// Reads the opened file into the chain that starts with the active text's
// one line, as far as memory holds it and the rest into a new overflow file
// (with overflow files on). The channel stays open. truncated is set when a
// line was cut to MaxLineLen.
void ReadOpenedFile(bool& restNotRead, bool& truncated, TextReadTally& tally) {
  FileState& f = Ed.Active;
  const uint8_t attr = Settings.ControlColor;
  // A long load shows how much of the file it has read, beside its text.
  WorkBeginBytes(TextFileSize(IoChannel), WorkBytes::Read, LoadPercentCol, 25, attr);
  bool readError = false;
  if (!InputAtEnd(readError)) {
    ReadLine(IoChannel, Ed.LineBuffer, &tally);
    if (IoResult() != 0) {
      Alert("Error reading input file -- load terminated!");
      readError = true;
    } else {
      truncated = StoreLine();
    }
  }
  const uint32_t recSize = static_cast<uint32_t>(Ed.LineRecSize);
  while (!readError && !InputAtEnd(readError) && HeapMaxAvail() >= recSize) {
    ReadLine(IoChannel, Ed.LineBuffer, &tally);
    if (IoResult() != 0) {
      Alert("Error reading input file -- load terminated!");
      readError = true;
      break;
    }
    LineRec* l = NewLineRec();
    if (!l) break;  // cannot happen after the test above; the memory check below reports it
    l->prev = f.LastLine;
    f.LastLine->next = l;
    l->number = f.LastLine->number + 1;
    f.LastLine = l;
    FASTDISPLAY(39, 25, attr, std::to_string(l->number));
    if (StoreLine()) truncated = true;
  }

  f.TotalLines = 0;
  // The text is only part of the file when lines were left unread; the
  // saver must then refuse to write it over the file itself.
  if (!Settings.UseOverflow) {
    bool roomLeft = MemoryCheck(MemoryFull::Partial);
    if (readError || (!roomLeft && !InputAtEnd(readError))) f.Partial = true;
  } else if (readError) {
    f.Partial = true;
  } else if (!MemoryCheck(MemoryFull::Silent)) {
    SpillAtLoad(tally);  // the rest of the file goes to a new overflow file
  }
  WorkEnd();
  restNotRead = !readError && TextStopsBeforeFileEnd(IoChannel);
}

}  // namespace

namespace {

// Opens the active text's file for its load; false when it cannot be opened.
// Only a regular file is opened as a text, without blocking; anything else is
// treated like any other name that cannot be opened (on the PC that was
// "access denied"). The file opened becomes the text's file.
bool OpenTextFile() {
  FileState& f = Ed.Active;
  // The dialog took the file by the name as typed; a load of a name given
  // otherwise takes it here.
  if (UpperCaseName(f.Host.takenAs) != f.FileName) f.Host = TakeHostFile(f.FileName);
  ResetTextFile(IoChannel, f.Host);
  return IoResult() == 0;
}

// Closes the file read and gives the text the form the read found: its line
// ends, its last line's end, its tabs, its stamp, UTF-8 or PC.
void TakeFormOfFile(const TextReadTally& tally, bool restNotRead) {
  FileState& f = Ed.Active;
  const bool read = IoChannel.table != nullptr;  // read as UTF-8 to the end
  CloseText(IoChannel);
  CheckIO(IoCheck::EndOnError);
  f.Ends = MajorityEnds(tally);
  // A line cut short by a Ctrl-Z with more of the file after it is no last line of the file.
  if (tally.crLf + tally.lf > 0 || tally.lastUnended)
    f.Final = tally.lastUnended && !restNotRead ? FinalEnd::Unended : FinalEnd::Ended;
  f.TabsAtLoad = tally.tabs;
  f.DiskStamp = HostFileStamp(f.Host.path);
  // Read as UTF-8: a UTF-8 text when it held a character past ASCII;
  // ASCII alone is either, the line ends telling a host's file from a PC's.
  if (read && (f.Chars.count > 0 || f.Ends == LineEnds::Lf)) f.Form = TextForm::Utf8;
}

// A read as UTF-8 that found the file is not: its lines, its overflow file
// and its table go, and the channel stands at the file's start again.
void ForgetRead(LineRec* first) {
  FileState& f = Ed.Active;
  FreeLines(first, f.LastLine, ChainFrom::First);
  if (!f.OverflowName.empty()) {
    DeleteHeldFile(f.Overflow);
    CheckIO(IoCheck::Drop);
    f.OverflowName.clear();
  }
  f.TotalLines = f.LinesBefore = f.NextFileLine = 0;
  f.OverflowBytes = 0;
  f.LineIndex.clear();
  f.Chars = CharTable{};
  RewindText(IoChannel);
}

// Why a file read as UTF-8 is a PC text, when it looked like UTF-8.
enum class NotUtf8 { No, TooManyKinds, BadBytes };

// The alerts of a load whose text differs from the file's bytes: cut lines,
// tabs left, a rest after Ctrl-Z, UTF-8 shown as bytes, mixed line ends.
void SayWhatTheLoadChanged(const TextReadTally& tally, bool truncated, bool restNotRead, NotUtf8 notUtf8) {
  const FileState& f = Ed.Active;
  if (truncated || tally.cut) Alert("Records Truncated - Max Record Length = " + std::to_string(Ed.MaxLineLen));
  if (Ed.TabsLeft) Alert("Tabs not expanded - record length too short!");
  if (restNotRead) Alert("Text ends at Ctrl-Z -- rest not loaded!");
  if (notUtf8 == NotUtf8::TooManyKinds) Alert("UTF-8 with more than 128 kinds of characters -- shown as bytes!");
  if (notUtf8 == NotUtf8::BadBytes) Alert("Not UTF-8 throughout -- shown as bytes!");
  if (MixedEnds(tally))
    Alert(f.Ends == LineEnds::Lf ? "Mixed line ends -- saving with LF!" : "Mixed line ends -- saving with CR LF!");
}

}  // namespace

void LoadFile() {
  FileState& f = Ed.Active;
  const uint8_t attr = Settings.ControlColor;
  ScrollWindow(1, 24, 80, 25, 0, attr);
  WriteNameField(1, 24, attr, f.FileName);
  FASTDISPLAY(20, 25, attr, "Loading file...             ");

  f.Ends = NewTextEnds();  // a new file's
  f.Final = FinalEnd::NoLines;
  f.TabsAtLoad = false;
  f.DiskStamp = FileStamp{};
  TextReadTally tally;
  bool restNotRead = false;  // bytes after a Ctrl-Z
  bool truncated = false;    // a line cut to MaxLineLen
  LineRec* first = nullptr;

  const bool opened = OpenTextFile();

  // The form: a file is read as UTF-8 first, its characters past ASCII
  // given the bytes of the text's table as they come. Bytes that are not
  // UTF-8, or more kinds of characters than the table holds, end that read:
  // the file is read again as a PC text, its bytes as they are.
  f.Form = TextForm::Pc;
  f.Chars = CharTable{};
  NotUtf8 notUtf8 = NotUtf8::No;
  if (!opened && LocaleIsUtf8()) f.Form = TextForm::Utf8;  // a new file, typed in a UTF-8 locale
  for (bool asUtf8 = opened;;) {
    truncated = false;
    Ed.TabsLeft = false;
    f.Partial = false;
    tally = TextReadTally{};
    first = NewLineRec();
    f.TopLine = f.LastLine = first;
    if (!first) {  // not even one line fits; EnterFileName reports it
      if (opened) CloseText(IoChannel);
      DiscardIoResult();
      return;
    }
    first->number = 1;
    if (!opened) break;
    if (asUtf8) SetTextTable(IoChannel, &f.Chars);
    ReadOpenedFile(restNotRead, truncated, tally);
    if (!asUtf8 || !IoChannel.notUtf8) break;
    // Not UTF-8 after all: what was read goes, and the file is read again.
    // A file that held a character of UTF-8 before bytes that are not (a
    // bad byte far into it, a last character cut) looked like UTF-8: the
    // load says why it shows bytes; one that did not (Latin-1) is a PC text
    // without a word.
    if (IoChannel.tooManyKinds)
      notUtf8 = NotUtf8::TooManyKinds;
    else if (f.Chars.count > 0)
      notUtf8 = NotUtf8::BadBytes;
    ForgetRead(first);
    asUtf8 = false;
  }
  if (opened) {
    TakeFormOfFile(tally, restNotRead);
  } else {
    WriteNameField(1, 24, attr, f.FileName);
    FASTDISPLAY(28, 25, attr, "New File..." + std::string(9, ' '));
    Delay(Settings.MessageDelay);
  }
  // What the text does not hold of the file must never be saved over it.
  if (truncated || tally.cut || restNotRead) f.Partial = true;

  if (Settings.UseOverflow && f.OverflowName.empty()) EmptyOverflowStore();

  first->prev = nullptr;
  f.LastLine->next = nullptr;

  SayWhatTheLoadChanged(tally, truncated, restNotRead, notUtf8);
  if (Ed.LinkWindows) {
    Ed.LinkWindows = false;
    FASTDISPLAY(79, 25, attr, "  ");
  }
  TextOpened(f);
}

namespace {

// Why a name cannot be loaded as a text, "" when it can: the message the
// dialog shows before it asks again. typed is the name as the user gave it.
std::string NameRefusal(const std::string& name, const std::string& typed, bool fromDirectory) {
  if (!fromDirectory && !ValidFileName(name)) return "Invalid file name!";
  // A name the user gives is a host name: never cut, as long as the host
  // takes one.
  if (name.size() > HostNameMax) return "File name too long!";
  const HostKind kind = DosKindOf(typed);
  // A directory cannot be edited as a text; saving over it could never work.
  if (kind == HostKind::Directory) return "Name is a directory!";
  // A device or a pipe is no text: reading it may never end, and a save
  // would put a plain file in its place.
  if (kind == HostKind::Special) return "Name is a device or pipe!";
  // An existing file that cannot be read is no new file: a save would
  // replace a file the user never saw. Its error is shown instead.
  if (const int error = ReadError(name); error != 0) return IoErrorText(error);
  return "";
}

// Asks for a name (or takes the command line's) until one can be loaded:
// FileName gets it in upper case, typed as the user gave it (its case picks
// among entries that differ only in case). No name offers the directory
// window. False on Esc.
bool AskFileName(std::string& typed) {
  FileState& f = Ed.Active;
  const uint8_t attr = Settings.ControlColor;
  for (;;) {
    ScrollWindow(1, 24, 80, 25, 0, attr);
    std::string name;
    bool cancelled = false;
    if (Ed.UseCommandLineName && !Ed.Args.empty()) {
      Ed.UseCommandLineName = false;
      name = Ed.Args[0];
    } else {
      const InputAnswer a = InputLine("Enter Filename: ", "", 1, 24, static_cast<int>(HostNameMax), attr, true);
      cancelled = a.end == InputEnd::Esc;
      name = a.AsText();
    }
    f.FileName = name;
    TakeDirMask(f.FileName, Ed.DirMask);
    typed = f.FileName;
    f.FileName = UpperCaseName(f.FileName);
    if (cancelled) return false;

    bool fromDirectory = false;
    if (f.FileName.empty()) {
      if (SaveScreen(1, 1, 80, 25)) {
        f.FileName = DirectoryWindow();
        RestoreScreen(1, 1, 80, 25);
      }
      if (f.FileName == EscAnswer) f.FileName.clear();
      if (f.FileName.empty()) continue;
      fromDirectory = true;  // a listed file needs no check of its name
      typed = f.FileName;
    }
    const std::string refusal = NameRefusal(f.FileName, typed, fromDirectory);
    if (refusal.empty()) return true;
    ShowMessage(attr, refusal, MessageEnd::Stays, MessageSound::Beep);
  }
}

// The active window's text gives way: its lines, its journal and its block go.
void DropActiveText() {
  FileState& f = Ed.Active;
  if (f.TopLine) {
    TextClosed(f);
    FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  }
  f.TopLine = f.CurLine = f.LastLine = nullptr;
  DropJournal(f);  // the text is gone, its changes given up
  if (Ed.Active.BlockMarked) ClearBlock();
}

}  // namespace

bool EnterFileName() {
  FileState& f = Ed.Active;
  const uint8_t attr = Settings.ControlColor;
  const int oldX = WhereX(), oldY = WhereY();
  // Kept so that Esc leaves the text exactly as it was, its change flags too.
  const bool oldModified = f.Modified, oldOverflowChanged = f.OverflowChanged;
  f.Modified = false;
  f.OverflowChanged = false;
  Ed.QuitRequested = false;
  const std::string previous = f.FileName;
  f.FileName.clear();
  GotoXY(17, 24);

  std::string typed;
  if (!AskFileName(typed)) {
    if (previous.empty()) ExitEditor();
    f.FileName = previous;
    f.Modified = oldModified;
    f.OverflowChanged = oldOverflowChanged;
    Repaint(RepaintArea::Command);
    GotoXY(oldX, oldY);
    return false;
  }

  DropActiveText();
  Ed.UseCommandLineName = false;
  ScrollWindow(1, 24, 48, 24, 0, attr);

  AssignText(IoChannel, f.FileName);
  const HostFileId previousHost = f.Host;
  f.Host = TakeHostFile(typed);
  f.LeftCol = 1;
  f.RightCol = Ed.Active.Win.Right - Ed.Active.Win.Left + 1;
  f.InsertMode = true;
  f.InsertStatus = "Isrt";

  if (Settings.UseOverflow) {
    DeleteHeldFile(f.Overflow);
    CheckIO(IoCheck::Drop);
    f.OverflowName.clear();
  }

  // Unsaved work of this file from a run that ended without saving it.
  RecoveryOffer offer = OfferRecovery(f.FileName, f.Host.path, !Ed.Other.TopLine);
  // C rebuilds the work first too: the file on disk comes in beside it.
  const bool recovered =
      (offer.answer == RecoveryAnswer::Recover || offer.answer == RecoveryAnswer::Compare) && RecoverText(offer);
  if (!recovered) LoadFile();
  if (!f.TopLine) {
    // Not even one line record fits (only possible when no text was there
    // to free): nothing is loaded.
    Alert("Memory Full-Function Terminated!");
    f.FileName = previous;
    f.Host = previousHost;
    Repaint(RepaintArea::Command);
    GotoXY(oldX, oldY);
    return false;
  }

  // The backup's name follows the text's form, known once it is loaded.
  f.BackupName = MakeBackupName(f.FileName, f.Ends);
  if (recovered) {
    // The text and its view as they were.
    SetEditCursorShape(f.InsertMode);
    GotoXY(f.CursorX, f.CursorY);
  } else {
    f.CurLine = f.TopLine;
    SetEditCursorShape(true);
    GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
  }
  Repaint(RepaintArea::Both);
  if (recovered && offer.answer == RecoveryAnswer::Compare) CompareRecovered();
  return true;
}
