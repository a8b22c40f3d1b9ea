// The overflow store: the memory test before a line is added, the names and
// creation of overflow files, and their removal when the editor ends.
#include "editor/files/overflow.h"

#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "editor/core/state.h"
#include "editor/screen/check_io.h"
#include "editor/screen/screen.h"

TextChannel OverflowChannel;

bool MemoryCheck(int kind) {
  uint32_t size = static_cast<uint32_t>(Ed.LineRecSize);
  void* probe = HeapGet(size);
  if (probe) {
    HeapRelease(probe, size);
    return true;
  }
  if (kind == 1) Alert("Memory Full-Function Terminated!");
  if (kind == 2) Alert("Memory full -- editing partial file!");
  return false;
}

namespace {

// Names found taken while one overflow file is being created.
std::vector<std::string> Refused;

std::string TwoDigitText(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

// A name may be given to a new overflow file when neither file uses it and
// nothing of that name is on disk.
bool NameFree(const std::string& name) {
  if (name == Ed.Active.OverflowName || name == Ed.Other.OverflowName) return false;
  for (const std::string& r : Refused)
    if (name == r) return false;
  return !DosFileExists(name) && !DosIsDirectory(name);
}

}  // namespace

std::string TempFileName() {
  std::string dir = DosCurrentDir();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  TimeOfDay t = GetTime();
  std::string stem = "T" + TwoDigitText(t.hour) + TwoDigitText(t.minute) + TwoDigitText(t.second);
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
  // A name whose exclusive create fails because something is there after all
  // (a dangling link, a file that appeared since the test) is not ours: it
  // is refused and the next free name is tried.
  for (int attempt = 0;; ++attempt) {
    f.OverflowName = TempFileName();
    AssignText(OverflowChannel, f.OverflowName);
    RewriteTextExclusive(OverflowChannel);
    if (attempt < 8 && PeekIoResult() == 5) {
      IoResult();
      Refused.push_back(f.OverflowName);
      continue;
    }
    break;
  }
  Refused.clear();
  CheckIO(0);
  CloseText(OverflowChannel);
  CheckIO(0);
  f.LinesBefore = 0;
  f.NextFileLine = 0;
}

void DeleteOverflowFiles() {
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (f->OverflowName.empty()) continue;
    DosErase(f->OverflowName);
    CheckIO(1);
    f->OverflowName.clear();
  }
}
