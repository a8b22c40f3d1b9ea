// The directory window. Its entry table is one heap block as large as the
// largest free block less 750 bytes (the room the warning box may still
// need), charged at 25 bytes an entry, so that a directory of any size is
// listed as far as memory allows, without resizing.
#include "editor/files/directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/video.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/core/state.h"
#include "editor/files/load.h"
#include "editor/screen/check_io.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

constexpr uint32_t EntryBytes = 25;  // the size each entry is charged at
constexpr uint32_t KeptFree = 750;
constexpr int NameWidth = 15;
constexpr int NameBytes = 4 * NameWidth;  // a name of 15 characters of UTF-8
// The size field of the details row: 8 characters, then a blank.
constexpr int SizeWidth = 8;
constexpr int IndicatorCol = 33;
constexpr int FreeSpaceCol = 62;
constexpr int MostRows = 17;  // the box must end above the message row
const std::string EscAnswer(1, '\x1b');

struct DirEntry {
  uint8_t name[NameBytes];  // code 0 after the name, up to 15 characters
  uint8_t attr;
  uint32_t time;   // packed date and time
  uint64_t size;
  int64_t mtime;   // the host's time, shown when the packed form cannot hold it
};

struct DirWindow {
  DirEntry* table = nullptr;  // entry k is table[k - 1]
  uint32_t tableBytes = 0;
  int capacity = 0;
  int n = 0;
  int cur = 1;     // the selected entry
  int S = 1;       // the first entry of the page shown
  int C = 5;       // names per row
  int R = 1;       // rows shown
  int maxRows = 1; // rows a page may have
  int firstCol = 4;
  std::string prefix;   // put in front of a picked or deleted name
  std::string dirPath;  // the mask searched
};

DirEntry& Entry(const DirWindow& w, int k) { return w.table[k - 1]; }
int PageSize(const DirWindow& w) { return w.C * w.R; }


std::string NameOf(const DirEntry& e) {
  const char* s = reinterpret_cast<const char*>(e.name);
  return std::string(s, strnlen(s, NameBytes));
}

// ---------------------------------------------------------------- painting

// A name as its slot of the list shows it when not selected: with columns
// side by side, at most 14 characters, so that a blank always parts it from
// the next; a 15-character name shows its first 13 and a "~" (selected, it
// shows whole, in the highlight). Code-0 cells fill the slot.
std::string ListedName(const DirWindow& w, const DirEntry& e) {
  std::string name = NameOf(e);
  // Characters, not bytes: a UTF-8 name of 15 bytes has fewer.
  if (w.C > 1 && Utf8Cells(name) >= NameWidth) name = name.substr(0, Utf8CellBytes(name, NameWidth - 2)) + "~";
  name.append(NameWidth - std::min<size_t>(Utf8Cells(name), NameWidth), '\0');
  return name;
}

// A size in the details row's field: bytes while they fit, else K, else M
// (rounded up, so that no file that holds something shows as 0).
std::string SizeField(uint64_t size) {
  const uint64_t most = 99999999;  // 8 digits
  if (size <= most) return RightField(static_cast<int64_t>(size), SizeWidth);
  const uint64_t k = (size + 1023) / 1024;
  if (k <= most / 10) return RightField(static_cast<int64_t>(k), SizeWidth - 1) + "K";
  return RightField(static_cast<int64_t>((size + 1024 * 1024 - 1) / (1024 * 1024)), SizeWidth - 1) + "M";
}

void ShowIndicator(const DirWindow& w) {
  if (PageSize(w) + w.S - 1 < w.n)
    FASTDISPLAY(IndicatorCol, w.R + 5, static_cast<uint8_t>(Settings.DirLo | 0x80), "   More...    ");
  else
    FASTDISPLAY(IndicatorCol, w.R + 5, Settings.DirLo, std::string(14, ' '));
}

void ShowDirPage(const DirWindow& w) {
  ShowIndicator(w);
  // Each name in its slot, a UTF-8 name as its characters.
  for (int i = 1; i <= w.R; ++i) {
    int col = w.firstCol;
    for (int k = w.S + (i - 1) * w.C; k <= w.S + i * w.C - 1 && col <= ScreenCols; ++k, col += NameWidth) {
      if (k <= w.n)
        DisplayUtf8(col, i + 4, Settings.DirLo, ListedName(w, Entry(w, k)), std::min(NameWidth, ScreenCols - col + 1), '\0');
      else
        FASTDISPLAY(col, i + 4, Settings.DirLo, std::string(static_cast<size_t>(std::min(NameWidth, ScreenCols - col + 1)), ' '));
    }
  }
}

void ShowEntry(const DirWindow& w, int k, uint8_t attr) {
  const int slots = w.C * w.maxRows;
  int place = k;
  while (place > slots) place -= slots;
  // The selected name shows whole; the others as the list shows them.
  const std::string shown = attr == Settings.DirHi ? NameOf(Entry(w, k)) : ListedName(w, Entry(w, k));
  const int col = w.firstCol + (place - 1) % w.C * NameWidth;
  DisplayUtf8(col, 4 + (place - 1) / w.C + 1, attr, shown, std::min<int>(static_cast<int>(Utf8Cells(shown)), ScreenCols - col + 1),
              '\0');
}

void ShowEntryDetails(const DirWindow& w) {
  if (w.C <= 1) return;
  const DirEntry& e = Entry(w, w.cur);
  DosDateTime t = LocalDateTime(e.mtime);
  if (t.year >= 1980 && t.year <= 2107) t = UnpackDosTime(e.time);
  FASTDISPLAY(29, 4, Settings.DirHi, SizeField(e.size) + " ");
  const int yy = (t.year < 0 ? -t.year : t.year) % 100;
  FASTDISPLAY(38, 4, Settings.DirHi,
              TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + TwoDigits(yy) + " " + TwoDigits(t.hour) + ":" +
                  TwoDigits(t.minute) + " ");
}

void ShowFreeSpace(const DirWindow& w) {
  // The listed directory's file system; the old figure goes first, as the
  // new one may be shorter.
  const int64_t free = DosDiskFree(w.prefix);
  ScrollWindow(FreeSpaceCol, 25, ScreenCols, 25, 0, Settings.ControlColor);
  FASTDISPLAY(FreeSpaceCol, 25, Settings.ControlColor, free < 0 ? "Unknown" : std::to_string(free));
}

void ShowBottomRows(const DirWindow& w) {
  const uint8_t a = Settings.ControlColor;
  ScrollWindow(1, 24, ScreenCols, 25, 0, a);
  WriteField(1, MessageRow, 1, a, "Press any key to continue...");
  FASTDISPLAY(1, 25, a,
              std::string("Cursor control: ") + '\x1b' + ' ' + '\x18' + ' ' + '\x19' + ' ' + '\x1a' +
                  " PgUp PgDn      Drive  :  Free space:");
  const bool drive = w.dirPath.size() >= 2 && w.dirPath[1] == ':';
  FASTDISPLAY(46, 25, a, std::string(1, drive ? w.dirPath[0] : DosCurrentDir()[0]));
  ShowFreeSpace(w);
}

// ---------------------------------------------------------------- moves

void Move(DirWindow& w, KeyCode key) {
  const int C = w.C, R = w.R, P = PageSize(w), n = w.n;
  int& cur = w.cur;
  int& S = w.S;
  switch (key) {
    case Key::Up:
      if (cur > S + C - 1) {
        cur -= C;
      } else if (cur == S) {
        cur += P - 1;
      } else {
        cur += C * (R - 1) - 1;  // the bottom of the previous column
      }
      if (R < 2) {
        while (cur > n + C) cur -= C;
      } else {
        while (cur > n) cur -= C;
      }
      while (cur > n) --cur;
      if (cur < S) cur = S;
      break;
    case Key::Down:
      if (cur == S + P - 1) {
        cur = S;
      } else if (cur + C < S + P) {
        cur += C;
      } else {
        cur += 1 - (R - 1) * C;  // the top of the next column
      }
      // Each turn moves one column on, so an occupied top slot is met.
      while (cur > n) cur = cur % C + S;
      break;
    case Key::Left:
      cur = cur == S ? std::min(n, S + P - 1) : cur - 1;
      break;
    case Key::Right:
      cur = cur == n || cur == S + P - 1 ? S : cur + 1;
      break;
    case Key::PgUp:
      if (S > P) {
        S -= P;
      } else {
        while (S + P - 1 < n) S += P;  // from the first page to the last
      }
      cur = S;
      ShowDirPage(w);
      break;
    case Key::PgDn:
      S = S + P - 1 < n ? S + P : 1;
      cur = S;
      ShowDirPage(w);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- delete

// Asks " Delete file? " for the selected entry and deletes it on Y. A delete
// that fails shows its error and the entry stays listed. False when the
// last entry went, which closes the window.
bool DeleteEntry(DirWindow& w) {
  const DirEntry& e = Entry(w, w.cur);
  const std::string name = w.prefix + NameOf(e);
  ShowEntry(w, w.cur, Settings.DirHi);
  ShowEntryDetails(w);
  FASTDISPLAY(IndicatorCol, w.R + 5, static_cast<uint8_t>(Settings.DirHi | 0x80), " Delete file? ");
  const KeyCode k = GetKey();
  ShowIndicator(w);
  if (k != 'Y' && k != 'y') return true;

  int error = 5;  // a read-only file is refused, as DOS refuses it
  if (!(e.attr & DosAttrReadOnly)) {
    DosErase(name);
    CheckIO(IoCheck::Drop);
    error = LastIoResult();
  }
  ShowFreeSpace(w);
  if (error != 0) {
    ShowMessage(Settings.AlarmHi, IoErrorText(error), MessageEnd::Stays, MessageSound::Beep);
    WriteField(1, MessageRow, 1, Settings.ControlColor, "Press any key to continue...");
    return true;
  }

  if (w.n == 1) return false;
  std::memmove(&Entry(w, w.cur), &Entry(w, w.cur + 1), static_cast<size_t>(w.n - w.cur) * sizeof(DirEntry));
  --w.n;
  if (w.cur > w.n) --w.cur;
  if (w.cur < w.S) w.S -= PageSize(w);  // the last page's only entry went: show the page before
  ShowDirPage(w);
  ShowEntryDetails(w);
  return true;
}

// ---------------------------------------------------------------- listing

// Names the DOS form cannot address: a "\" would be read as a directory.
bool Listable(const std::string& name) { return !name.empty() && name[0] != '.' && name.find('\\') == std::string::npos; }

void AddEntry(DirWindow& w, const DosDirEntry& d) {
  DirEntry& e = w.table[w.n++];
  std::memset(e.name, 0, NameBytes);
  std::memcpy(e.name, d.name.data(), std::min<size_t>(d.name.size(), NameBytes));
  e.attr = d.attr;
  e.time = d.time;
  e.size = d.size;
  e.mtime = d.mtime;
}

// The names in the order of their stored characters (each name followed by
// its code-0 characters), as the window has always listed them.
void SortEntries(DirWindow& w) {
  std::sort(w.table, w.table + w.n,
            [](const DirEntry& a, const DirEntry& b) { return std::memcmp(a.name, b.name, NameBytes) < 0; });
}

void Walk(DirWindow& w) {
  for (;;) {
    const KeyCode k = GetKey();
    ShowEntry(w, w.cur, Settings.DirLo);
    switch (k) {
      case Key::CtrlC:
      case 18:  // Ctrl-R
        break;
      case Key::Enter:
        return;
      case Key::Up:
      case Key::Down:
      case Key::Left:
      case Key::Right:
      case Key::PgUp:
      case Key::PgDn:
        Move(w, k);
        break;
      case Key::CtrlD:
        if (!DeleteEntry(w)) {
          w.n = 0;  // nothing left to pick
          return;
        }
        break;
      default:
        if (k >= 1 && k <= 512) {
          w.n = 0;
          return;
        }
        break;
    }
    ShowEntry(w, w.cur, Settings.DirHi);
    ShowEntryDetails(w);
  }
}

// Finds, collects and shows the entries, then lets the user walk them.
std::string List(DirWindow& w) {
  const uint8_t attrs = DosAttrReadOnly | DosAttrHidden | DosAttrSystem;
  DosFind find;
  DosDirEntry d;
  bool found = DosFindFirst(w.dirPath, attrs, find, d);
  if (!found) {
    DiscardIoResult();
    // No file matches: the mask names a directory.
    w.prefix = w.dirPath + "\\";
    w.dirPath += "\\*.*";
    found = DosFindFirst(w.dirPath, attrs, find, d);
  } else {
    size_t cut = w.dirPath.find_last_of("\\/");
    if (cut == std::string::npos) cut = w.dirPath.find(':');
    if (cut != std::string::npos) w.prefix = w.dirPath.substr(0, cut + 1);
  }
  if (!found) {
    DiscardIoResult();
    ShowMessage(Settings.AlarmHi, "No files found!             ", MessageEnd::Stays, MessageSound::Beep);
    return EscAnswer;
  }

  {
    // A very large directory is seen being read (no share: its size is not known).
    WorkGuard meter(0, 1, 1, Settings.ControlColor);
    while (found && w.n < w.capacity) {
      if (Listable(d.name)) AddEntry(w, d);
      found = DosFindNext(find, d);
      WorkAt(static_cast<uint64_t>(w.n));
    }
  }
  if (found) {
    Alert("Memory exhausted - partial directory list!");
  } else if (w.n == 0) {
    // Only names that are never listed matched.
    ShowMessage(Settings.AlarmHi, "No files found!             ", MessageEnd::Stays, MessageSound::Beep);
  }
  if (w.n == 0) return EscAnswer;
  SortEntries(w);

  ShowBottomRows(w);
  w.R = std::min(w.n / w.C + (w.n % w.C ? 1 : 0), w.maxRows);
  const int side = (5 - w.C) / 2 * 15;
  OpenBox(side + 1, 3, 79 - side, w.R + 6, Settings.DirBorder, true, Settings.DirLo);
  w.cur = w.S = 1;
  ShowDirPage(w);
  ShowEntry(w, w.cur, Settings.DirHi);
  ShowEntryDetails(w);

  Walk(w);
  if (w.n == 0) return EscAnswer;
  // A name the window builds is never cut: a long one is given relative to
  // the current directory instead.
  return ShortestDosName(w.prefix + NameOf(Entry(w, w.cur)));
}

}  // namespace

std::string DirectoryWindow() {
  DirWindow w;
  // Parameter values outside the window's layouts are taken to the nearest one.
  w.C = Settings.DirColumns >= 5 ? 5 : Settings.DirColumns >= 3 ? 3 : 1;
  w.maxRows = std::clamp(Settings.DirRows, 1, MostRows);
  w.firstCol = w.C == 5 ? 4 : w.C == 3 ? 19 : 34;

  const uint32_t avail = HeapMaxAvail();
  w.tableBytes = avail > KeptFree ? avail - KeptFree : 0;
  w.capacity = static_cast<int>(w.tableBytes / EntryBytes);
  if (w.capacity > 0) {
    // Charged at the entries' packed size; the entries themselves keep the
    // host's time beside it.
    w.table = static_cast<DirEntry*>(HeapGet(w.tableBytes, static_cast<size_t>(w.capacity) * sizeof(DirEntry)));
    if (!w.table) w.capacity = 0;
  }

  std::string result = EscAnswer;
  const InputAnswer a = InputLine("Mask: ", Ed.DirMask, 1, MessageRow, static_cast<int>(HostNameMax), Settings.ControlColor, true);
  if (a.end != InputEnd::Esc) {
    std::string answer = a.AsText();  // F10's text is a mask that matches nothing
    if (answer.empty())
      answer = "*.*";
    else if (answer.back() == '\\')
      answer.pop_back();
    w.dirPath = UpperCaseName(answer);
    Ed.DirMask = answer;
    SetCursorShape(CursorShape::Hidden);
    result = List(w);
    SetEditCursorShape(Ed.Active.InsertMode);
  }
  if (w.table) HeapRelease(w.table, w.tableBytes);
  return result;
}
