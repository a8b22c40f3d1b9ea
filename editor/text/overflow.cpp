// The overflow store: the memory test before a line is added, the names and
// creation of overflow files, the spill of a file that does not fit, the
// rewrite of the whole text into a new overflow file, the read of a stretch
// of it back into memory, and the removal of overflow files.
//
// Each overflow file carries a sparse index of line offsets, taken while the
// file is written, so that a read seeks close to its first line instead of
// reading the file from its start: a page costs the same wherever it lies.
#include "editor/text/overflow.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/free_name.h"
#include "common/host_file.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/work_meter.h"
#include "common/platform.h"
#include "common/video.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/state.h"
#include "editor/text/text_hooks.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

bool MemoryCheck(MemoryFull say) {
  uint32_t size = static_cast<uint32_t>(Ed.LineRecSize);
  void* probe = HeapGet(size);
  if (probe) {
    HeapRelease(probe, size);
    return true;
  }
  if (say == MemoryFull::Terminated) TextUp.alert("Memory Full-Function Terminated!");
  if (say == MemoryFull::Partial) TextUp.alert("Memory full -- editing partial file!");
  return false;
}

namespace {

// Where a long read of the overflow file shows how far it has got.
constexpr int ReadPercentCol = 58;

// Names found taken while one overflow file is being created.
std::vector<std::string> Refused;


// A name may be given to a new overflow file when neither file uses it and
// nothing of that name is on disk.
bool NameFree(const std::string& name) {
  if (name == Ed.Active.OverflowName || name == Ed.Other.OverflowName) return false;
  for (const std::string& r : Refused)
    if (name == r) return false;
  return !DosFileExists(name) && !DosIsDirectory(name);
}

// The progress texts blink in the command row's colour.
uint8_t BlinkColor() { return static_cast<uint8_t>(Settings.ControlColor ^ 0x80); }

// Six characters no one can guess, from the letters and digits a DOS name
// may hold.
std::string UnpredictableStem() {
  static const char chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint8_t bytes[6];
  HostRandomBytes(bytes, sizeof bytes);
  std::string s = "T";
  for (uint8_t b : bytes) s += chars[b % 36];
  return s;
}

// Where overflow files go: the current directory, or the temporary
// directory when the current one cannot take new files.
std::string OverflowDir(bool temporary) {
  std::string dir = temporary ? DosTempDir() : DosCurrentDir();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// A name in dir, made to fit the 64 characters of a name without being cut.
std::string NameIn(const std::string& dir, const std::string& stem) {
  return ShortestDosName(dir + stem + ".TMP");
}

// Creates a new overflow file under a free name and returns the name. A name
// whose exclusive create fails because something is there after all (a
// dangling link, a file that appeared since the test) is not ours: it is
// refused and the next free name is tried; once the names of the time of day
// are all taken, names no one can guess. A current directory that cannot
// take the file sends it to the temporary directory. Any other failure ends
// the program, naming the file.
std::string CreateOverflowFile(HeldFile& held) {
  bool temporary = !DosCurrentDirWritable();
  std::string name;
  int lastRefusal = 0;  // the error of the last name refused, reported when every name was
  const bool made = CreateUnderFreeName([&](int attempt) {
    const std::string dir = OverflowDir(temporary);
    name = attempt < 4 ? TempFileNameIn(dir) : "";
    if (name.empty()) name = NameIn(dir, UnpredictableStem());
    if (CreateHeldFile(held, name)) return NameTry::Made;
    const bool taken = DosFileExists(name) || DosIsDirectory(name) || DosIsLink(name);
    if (PeekIoResult() == 5 && taken) {
      lastRefusal = IoResult();
      Refused.push_back(name);
      return NameTry::Taken;
    }
    if (!temporary && !taken) {
      lastRefusal = IoResult();
      temporary = true;  // the current directory cannot take it
      return NameTry::Taken;
    }
    return NameTry::Failed;
  });
  if (!made && PeekIoResult() == 0) SetIoError(lastRefusal);
  Refused.clear();
  TextUp.endOnIoError(name);
  return name;
}

// Opens a new overflow file for writing on ch; it becomes the active file's.
void CreateActiveOverflowFile(TextChannel& ch) {
  FileState& f = Ed.Active;
  f.OverflowName = CreateOverflowFile(f.Overflow);
  AssignText(ch, f.OverflowName);
  OpenHeldText(ch, f.Overflow, true);
  TextUp.endOnIoError("");
}

}  // namespace

bool InStep(const FileState& f) { return !f.Modified && !f.OutOfStep; }

std::string TempFileName() { return TempFileNameIn(OverflowDir(!DosCurrentDirWritable())); }

std::string TempFileNameIn(const std::string& dir) {
  TimeOfDay t = GetTime();
  std::string stem = "T" + TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second);
  // A name never exceeds 64 characters: in a deep directory it is taken
  // relative to the current directory instead of being cut.
  std::string name = NameIn(dir, stem);
  if (NameFree(name)) return name;
  // The same second again (two updates, or both files): the last digit gives
  // way to a letter, then the last two digits to two letters.
  for (char a = 'A'; a <= 'Z'; ++a) {
    name = NameIn(dir, stem.substr(0, 6) + a);
    if (NameFree(name)) return name;
  }
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      name = NameIn(dir, stem.substr(0, 5) + a + b);
      if (NameFree(name)) return name;
    }
  return "";  // every name of this second is taken
}

void EmptyOverflowStore() {
  FileState& f = Ed.Active;
  f.OverflowName.clear();
  f.OverflowBytes = 0;
  f.OverflowDamaged = false;
  f.LinesBefore = 0;
  f.NextFileLine = 0;
  f.OutOfStep = f.WindowLost = false;
  f.LineIndex.clear();
}

namespace {

// The rest of the input goes to the overflow file only, whole: lines are
// not cut to MaxLineLen here, and the count is not bounded. Returns the
// overflow file's write error (0 for none); readError tells a failed read
// of the input, which ends the copy too.
int CopyRestOfInput(FileState& f, TextReadTally& tally, LineEnds ends, bool& readError) {
  const size_t maxChars = static_cast<size_t>(Ed.MaxLineLen);
  for (;;) {
    // Lines that need no change go across in bulk.
    f.TotalLines += static_cast<int32_t>(CopyPlainLines(IoChannel, OverflowChannel, INT64_MAX, ends, &tally, maxChars));
    if (PeekIoResult() != 0) {
      if (OverflowChannel.failed) return IoResult();
      DiscardIoResult();
      readError = true;
      return 0;
    }
    bool end = EofText(IoChannel);
    if (IoResult() != 0) {
      readError = true;
      return 0;
    }
    if (end) return 0;
    ReadLine(IoChannel, Ed.LineBuffer, &tally);
    if (IoResult() != 0) {
      readError = true;
      return 0;
    }
    ++f.TotalLines;
    // Held whole here, the line would be cut once it is read into memory
    // (its tabs expanded, it is longer than the line length just when it is
    // so now).
    if (Ed.LineBuffer.size() > maxChars) tally.cut = true;
    WriteLineAsRead(OverflowChannel, Ed.LineBuffer.data(), Ed.LineBuffer.size(), ends);
    if (const int error = IoResult(); error != 0) return error;
  }
}

// An overflow file that could not be written: the load ends here, the
// editor goes on, and the text says so.
void AbandonSpill(FileState& f) {
  TextUp.alert("Error creating overflow file -- load terminated!");
  f.LinesBefore = f.NextFileLine = f.TotalLines = 0;
  CloseText(OverflowChannel);
  DiscardIoResult();
  DeleteHeldFile(f.Overflow);
  TextUp.endOnIoError("");
  f.OverflowName.clear();
  f.LineIndex.clear();
  // Only the lines in memory are the text now: a save over the file itself
  // would throw the rest of it away.
  f.Partial = true;
}

}  // namespace

void SpillAtLoad(TextReadTally& tally) {
  FileState& f = Ed.Active;
  FASTDISPLAY(20, 25, BlinkColor(), "Creating overflow file!");
  f.TotalLines = f.LastLine->number;
  CreateActiveOverflowFile(OverflowChannel);
  f.LinesBefore = 0;
  f.NextFileLine = f.LastLine->number + 1;
  f.LastLine->next = nullptr;
  f.OutOfStep = f.WindowLost = false;
  // The lines read so far decide the form of the overflow file; should the
  // rest of the input turn the majority, a save converts its lines.
  const LineEnds ends = MajorityEnds(tally);

  StartLineIndex(OverflowChannel);
  int error = 0;
  for (LineRec* l = FirstLine(f.TopLine); l && error == 0; l = l->next) {
    WriteMemoryLine(OverflowChannel, l, LineRules{ends, false});  // lines just read: as read
    error = IoResult();
  }
  bool readError = false;
  if (error == 0) error = CopyRestOfInput(f, tally, ends, readError);
  if (error == 0) {
    FlushText(OverflowChannel);
    error = IoResult();
  }
  std::vector<uint64_t> index = TakeLineIndex();

  if (error != 0) {
    AbandonSpill(f);
    return;
  }
  CloseText(OverflowChannel);
  TextUp.endOnIoError("");
  f.LineIndex = std::move(index);
  f.OverflowBytes = HeldFileSize(f.Overflow);
  f.OverflowDamaged = false;
  if (readError) {
    // The overflow file holds the file up to the bad read, as a text of its own.
    TextUp.alert("Error reading input file -- load terminated!");
    f.Partial = true;
  }
}

bool OverflowIntact(FileState& f) {
  if (!f.OverflowDamaged && IsHeld(f.Overflow) && HeldFileSize(f.Overflow) != f.OverflowBytes)
    f.OverflowDamaged = true;  // shortened (or changed) behind the editor's back
  return !f.OverflowDamaged;
}

namespace {

// Writes the whole text into a new overflow file (the lines after memory
// through after, when given), which then takes the old one's place; true on
// success, memory then in step. On failure the old file stays the store.
bool RewriteOverflow(FileState& f, const LinesAfterWriter* after) {
  OverflowIntact(f);  // a damaged file stays known as damaged in its successor
  HeldFile next;
  const std::string newName = CreateOverflowFile(next);
  if (!RewriteOverflowFile(f, newName, next, after)) {
    // The old overflow file stays the text's store; memory stays out of step.
    DeleteHeldFile(next);
    TextUp.readIoResult();
    return false;
  }
  // The new file holds the whole text from here on, also for the exit
  // hook should the delete below end the editor. The old one is held
  // open, so one removed behind the editor's back lost nothing.
  HeldFile old = f.Overflow;
  f.Overflow = next;
  f.OverflowName = newName;
  f.OverflowBytes = HeldFileSize(f.Overflow);
  TextUp.retireOverflowFile(f, old);  // unless the crash journal still needs it
  TextUp.endOnIoError("");
  if (f.Modified || after) f.OverflowChanged = true;
  f.Modified = false;
  if (f.NextFileLine != 0) f.NextFileLine = f.LinesBefore + f.LastLine->number + 1;
  f.OutOfStep = false;
  return true;
}

}  // namespace

void UpdateOverflow(OverflowRewrite when) {
  FileState& f = Ed.Active;
  TextUp.writeField(1, 24, 1, BlinkColor(), "Updating overflow file...");
  if (!InStep(f) || when == OverflowRewrite::Always) RewriteOverflow(f, nullptr);
  TextUp.writeNameField(1, 24, Settings.ControlColor, f.FileName);
}

bool UpdateOverflowChanging(const LinesAfterWriter& after) {
  FileState& f = Ed.Active;
  TextUp.writeField(1, 24, 1, BlinkColor(), "Updating overflow file...");
  const bool done = RewriteOverflow(f, &after);
  TextUp.writeNameField(1, 24, Settings.ControlColor, f.FileName);
  return done;
}

namespace {

// Starts the read of the open overflow file at the indexed line nearest
// before line skip + 1; returns the lines passed so. A failed seek sets
// error.
int32_t SeekIndexedLine(const FileState& f, int32_t skip, int& error) {
  if (error != 0 || f.LineIndex.empty()) return 0;
  const size_t k = std::min<size_t>(static_cast<size_t>(skip / LineIndexStep), f.LineIndex.size() - 1);
  if (k == 0) return 0;
  TextSeek(IoChannel, f.LineIndex[k]);
  error = IoResult();
  return static_cast<int32_t>(k) * LineIndexStep;
}

// Reads the lines after the window's first into memory until the window
// holds line target, the file ends (atEnd) or a read fails; returns the
// read's error (0 for none). toPass is where the work meter stood.
int ReadOnTo(FileState& f, int32_t target, uint64_t toPass, bool& atEnd) {
  for (;;) {
    atEnd = EofText(IoChannel);
    int error = IoResult();
    if (atEnd || error != 0 || f.LastLine->number >= target) return error;
    WorkAt(toPass + static_cast<uint64_t>(f.LastLine->number));
    ReadLine(IoChannel, Ed.LineBuffer);
    error = IoResult();
    if (error != 0) return error;
    LineRec* l = NewLineRec();
    if (!l) return 0;  // cannot happen: target was reckoned from the free memory
    StoreReadLine(l);
    l->prev = f.LastLine;
    f.LastLine->next = l;
    l->number = f.LastLine->number + 1;
    f.LastLine = l;
  }
}

}  // namespace

void ReadWindow(int32_t skip, int32_t target) {
  FileState& f = Ed.Active;
  if (!Settings.UseOverflow) return;
  TextUp.writeField(1, 24, 1, BlinkColor(), "Reading from overflow file...");
  LineRec* first = NewLineRec();
  if (!first) return;  // the caller has just freed the lines in memory
  first->number = 1;
  f.TopLine = f.CurLine = f.LastLine = first;
  f.OutOfStep = f.WindowLost = false;

  OverflowIntact(f);
  AssignText(IoChannel, f.OverflowName);
  OpenHeldText(IoChannel, f.Overflow, false);
  int error = IoResult();
  if (skip < 0) skip = 0;
  const int32_t passed = SeekIndexedLine(f, skip, error);
  Ed.LineBuffer.clear();
  bool gotFirst = false;
  // A long read shows how many of the lines to pass and to read it has done.
  const uint64_t toPass = static_cast<uint64_t>(skip - passed);
  WorkBegin(toPass + static_cast<uint64_t>(target), ReadPercentCol, 24, Settings.ControlColor);
  for (int32_t i = passed; i <= skip && error == 0; ++i) {
    WorkAt(static_cast<uint64_t>(i - passed));
    bool end = EofText(IoChannel);
    error = IoResult();
    if (end || error != 0) break;
    ReadLine(IoChannel, Ed.LineBuffer);
    error = IoResult();
    if (i == skip && error == 0) gotFirst = true;
  }
  if (error != 0) {
    TextUp.alert("Error reading overflow file -- load terminated!");
  } else {
    if (!gotFirst) Ed.LineBuffer.clear();  // the file ended before the line
    StoreReadLine(first);
  }

  bool atEnd = false;
  if (error == 0) error = ReadOnTo(f, target, toPass, atEnd);
  WorkEnd();
  if (error != 0 && gotFirst) TextUp.alert("Error reading overflow file -- load terminated!");

  // The positions stay those of the text even after a read error, so that the
  // lines not read stay where the store can reach them once the file reads
  // again, and nothing is saved over them meanwhile.
  f.LinesBefore = skip;
  if (!gotFirst) {
    // Nothing of the text came in (a read error, or a file shorter than the
    // store knows it): the one line in memory is a stand-in.
    f.WindowLost = true;
    f.NextFileLine = skip + 1;
  } else if (error == 0 && atEnd) {
    f.NextFileLine = 0;
  } else {
    f.NextFileLine = skip + f.LastLine->number + 1;
  }
  first->prev = nullptr;
  f.LastLine->next = nullptr;
  CloseText(IoChannel);
  TextUp.endOnIoError("");
  if (Ed.LinkWindows) {
    Ed.LinkWindows = false;
    FASTDISPLAY(79, 25, Settings.ControlColor, "  ");
  }
}

void DeleteOverflowFiles() {
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    DeleteHeldFile(f->Overflow);
    TextUp.readIoResult();
    f->OverflowName.clear();
  }
}
