// The overflow store: the memory test before a line is added, the names and
// creation of overflow files, the spill of a file that does not fit, the
// rewrite of the whole text into a new overflow file, the read of a stretch
// of it back into memory, and the removal of overflow files.
//
// Each overflow file carries a sparse index of line offsets, taken while the
// file is written, so that a read seeks close to its first line instead of
// reading the file from its start: a page costs the same wherever it lies.
#include "editor/files/overflow.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "common/video.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "editor/core/line_store.h"
#include "editor/core/state.h"
#include "editor/files/text_io.h"
#include "editor/files/text_writer.h"
#include "editor/screen/check_io.h"
#include "editor/screen/screen.h"

bool MemoryCheck(MemoryFull say) {
  uint32_t size = static_cast<uint32_t>(Ed.LineRecSize);
  void* probe = HeapGet(size);
  if (probe) {
    HeapRelease(probe, size);
    return true;
  }
  if (say == MemoryFull::Terminated) Alert("Memory Full-Function Terminated!");
  if (say == MemoryFull::Partial) Alert("Memory full -- editing partial file!");
  return false;
}

namespace {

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

// Opens a new overflow file for writing on ch under a free name, which
// becomes the active file's OverflowName. A name whose exclusive create fails
// because something is there after all (a dangling link, a file that
// appeared since the test) is not ours: it is refused and the next free name
// is tried. Any other failure ends the program.
void CreateOverflowFile(TextChannel& ch) {
  FileState& f = Ed.Active;
  for (int attempt = 0;; ++attempt) {
    f.OverflowName = TempFileName();
    AssignText(ch, f.OverflowName);
    RewriteTextExclusive(ch);
    if (attempt < 8 && PeekIoResult() == 5) {
      IoResult();
      Refused.push_back(f.OverflowName);
      continue;
    }
    break;
  }
  Refused.clear();
  CheckIO(IoCheck::EndOnError);
}

}  // namespace

bool InStep(const FileState& f) { return !f.Modified && !f.OutOfStep; }

std::string TempFileName() {
  std::string dir = DosCurrentDir();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  TimeOfDay t = GetTime();
  std::string stem = "T" + TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second);
  // A name never exceeds 64 characters: in a deep directory it is taken
  // relative to the current directory instead of being cut.
  if (dir.size() + stem.size() + 4 > 64) dir.clear();

  std::string name = dir + stem + ".TMP";
  if (NameFree(name)) return name;
  // The same second again (two updates, or both files): the last digit gives
  // way to a letter, then the last two digits to two letters.
  for (char a = 'A'; a <= 'Z'; ++a) {
    name = dir + stem.substr(0, 6) + a + ".TMP";
    if (NameFree(name)) return name;
  }
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      name = dir + stem.substr(0, 5) + a + b + ".TMP";
      if (NameFree(name)) return name;
    }
  return name;  // every candidate taken: the exclusive create below fails and says so
}

void NewOverflowFile() {
  FileState& f = Ed.Active;
  CreateOverflowFile(OverflowChannel);
  CloseText(OverflowChannel);
  CheckIO(IoCheck::EndOnError);
  f.LinesBefore = 0;
  f.NextFileLine = 0;
  f.OutOfStep = f.WindowLost = false;
  f.LineIndex.clear();
}

void SpillAtLoad(TextReadTally& tally) {
  FileState& f = Ed.Active;
  FASTDISPLAY(20, 25, BlinkColor(), "Creating overflow file!");
  f.TotalLines = f.LastLine->number;
  CreateOverflowFile(OverflowChannel);
  f.LinesBefore = 0;
  f.NextFileLine = f.LastLine->number + 1;
  f.LastLine->next = nullptr;
  f.OutOfStep = f.WindowLost = false;
  // The lines read so far decide the form of the overflow file; should the
  // rest of the input turn the majority, a save converts its lines.
  const LineEnds ends = MajorityEnds(tally);
  const size_t maxChars = static_cast<size_t>(Ed.MaxLineLen);

  StartLineIndex(OverflowChannel);
  int error = 0;
  for (LineRec* l = FirstLine(f.TopLine); l && error == 0; l = l->next) {
    WriteLine(OverflowChannel, reinterpret_cast<const char*>(l->text), l->len, ends);
    error = IoResult();
  }
  // The rest of the input goes to the overflow file only, whole: lines are
  // not cut to MaxLineLen here, and the count is not bounded.
  bool readError = false;
  while (error == 0) {
    // Lines that need no change go across in bulk.
    f.TotalLines += static_cast<int32_t>(CopyPlainLines(IoChannel, OverflowChannel, INT64_MAX, ends, &tally, maxChars));
    if (PeekIoResult() != 0) {
      if (OverflowChannel.failed) {
        error = IoResult();
      } else {
        IoResult();
        readError = true;
      }
      break;
    }
    bool end = EofText(IoChannel);
    if (IoResult() != 0) {
      readError = true;
      break;
    }
    if (end) break;
    ReadLine(IoChannel, Ed.LineBuffer, &tally);
    if (IoResult() != 0) {
      readError = true;
      break;
    }
    ++f.TotalLines;
    ExpandTabs();
    // Held whole here, the line would be cut once it is read into memory.
    if (Ed.LineBuffer.size() > maxChars) tally.cut = true;
    WriteLine(OverflowChannel, Ed.LineBuffer.data(), Ed.LineBuffer.size(), ends);
    error = IoResult();
  }
  if (error == 0) {
    FlushText(OverflowChannel);
    error = IoResult();
  }
  std::vector<uint64_t> index = TakeLineIndex();

  if (error != 0) {
    Alert("Error creating overflow file -- terminating!");
    f.LinesBefore = f.NextFileLine = f.TotalLines = 0;
    CloseText(OverflowChannel);
    IoResult();
    DosErase(f.OverflowName);
    CheckIO(IoCheck::EndOnError);
    f.OverflowName.clear();
    f.LineIndex.clear();
    // Only the lines in memory are the text now: a save over the file itself
    // would throw the rest of it away.
    f.Partial = true;
    return;
  }
  CloseText(OverflowChannel);
  CheckIO(IoCheck::EndOnError);
  f.LineIndex = std::move(index);
  if (readError) {
    // The overflow file holds the file up to the bad read, as a text of its own.
    Alert("Error reading input file -- load terminated!");
    f.Partial = true;
  }
}

void UpdateOverflow(bool force) {
  FileState& f = Ed.Active;
  WriteField(1, 24, 1, BlinkColor(), "Updating overflow file...");
  std::string newName = TempFileName();
  if (!InStep(f) || force) {
    if (!RewriteOverflowFile(f, newName)) {
      // The old overflow file stays the text's store; memory stays out of step.
      DosErase(newName);
      CheckIO(IoCheck::Drop);
    } else {
      // The new file holds the whole text from here on, also for the exit
      // hook should the delete below end the editor. An old file that is
      // already gone (removed behind the editor's back) leaves nothing to
      // delete: that is no reason to end the editor and lose the text.
      const std::string oldName = f.OverflowName;
      f.OverflowName = newName;
      DosErase(oldName);
      if (PeekIoResult() == 2) IoResult();
      CheckIO(IoCheck::EndOnError);
      if (f.Modified) f.OverflowChanged = true;
      f.Modified = false;
      if (f.NextFileLine != 0) f.NextFileLine = f.LinesBefore + f.LastLine->number + 1;
      f.OutOfStep = false;
    }
  }
  WriteField(1, 24, 1, Settings.ControlColor, f.FileName);
}

void ReadWindow(int32_t skip, int32_t target) {
  FileState& f = Ed.Active;
  if (!Settings.UseOverflow) return;
  WriteField(1, 24, 1, BlinkColor(), "Reading from overflow file...");
  LineRec* first = NewLineRec();
  if (!first) return;  // the caller has just freed the lines in memory
  first->number = 1;
  f.TopLine = f.CurLine = f.LastLine = first;
  f.OutOfStep = f.WindowLost = false;

  AssignText(IoChannel, f.OverflowName);
  ResetText(IoChannel);
  int error = IoResult();
  if (skip < 0) skip = 0;
  // Start at the indexed line nearest before line skip + 1.
  int32_t passed = 0;
  if (error == 0 && !f.LineIndex.empty()) {
    size_t k = std::min<size_t>(static_cast<size_t>(skip / LineIndexStep), f.LineIndex.size() - 1);
    if (k > 0) {
      TextSeek(IoChannel, f.LineIndex[k]);
      error = IoResult();
      passed = static_cast<int32_t>(k) * LineIndexStep;
    }
  }
  Ed.LineBuffer.clear();
  bool gotFirst = false;
  for (int32_t i = passed; i <= skip && error == 0; ++i) {
    bool end = EofText(IoChannel);
    error = IoResult();
    if (end || error != 0) break;
    ReadLine(IoChannel, Ed.LineBuffer);
    error = IoResult();
    if (i == skip && error == 0) gotFirst = true;
  }
  if (error != 0) {
    Alert("Error reading overflow file -- load terminated!");
  } else {
    if (!gotFirst) Ed.LineBuffer.clear();  // the file ended before the line
    ExpandTabs();
    SetLineText(first, Ed.LineBuffer);
  }

  bool atEnd = false;
  while (error == 0) {
    atEnd = EofText(IoChannel);
    error = IoResult();
    if (atEnd || error != 0 || f.LastLine->number >= target) break;
    ReadLine(IoChannel, Ed.LineBuffer);
    error = IoResult();
    if (error != 0) break;
    LineRec* l = NewLineRec();
    if (!l) break;  // cannot happen: target was reckoned from the free memory
    ExpandTabs();
    SetLineText(l, Ed.LineBuffer);
    l->prev = f.LastLine;
    f.LastLine->next = l;
    l->number = f.LastLine->number + 1;
    f.LastLine = l;
    atEnd = false;
  }
  if (error != 0 && gotFirst) Alert("Error reading overflow file -- load terminated!");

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
  CheckIO(IoCheck::EndOnError);
  if (Ed.LinkWindows) {
    Ed.LinkWindows = false;
    FASTDISPLAY(79, 25, Settings.ControlColor, "  ");
  }
}

void DeleteOverflowFiles() {
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (f->OverflowName.empty()) continue;
    DosErase(f->OverflowName);
    CheckIO(IoCheck::Drop);
    f->OverflowName.clear();
  }
}
