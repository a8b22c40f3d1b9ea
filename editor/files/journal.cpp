// The crash journal of the texts: states written while the editor waits.
#include "editor/files/journal.h"

#include <cstring>

#include "common/dosname.h"
#include "common/journal_file.h"
#include "common/keyboard.h"
#include "common/utf8.h"
#include "common/platform.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/text/text_change.h"
#include "editor/core/view.h"
#include "editor/screen/screen.h"

namespace {

constexpr uint32_t StateVersion = 2;
// At most one write a second while the text keeps changing.
constexpr uint32_t WriteIntervalMs = 1000;
// While keys are waiting a write waits too, but a change is on disk within
// two seconds all the same.
constexpr uint32_t LatestWriteMs = 1500;

struct JournalRun {
  bool on = false;
  bool failureShown = false;  // a journal that could not be written says so once
  std::string trouble;        // that message, until the main loop shows it
};
JournalRun Run;

// ---------------------------------------------------------------- the state's bytes

struct Writer {
  std::string out;
  void U8(uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(v >> (8 * i));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint32_t>(v >> (8 * i)));
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out += s;
  }
};

struct Reader {
  const std::string& in;
  size_t at = 0;
  bool ok = true;
  bool Has(size_t n) {
    if (in.size() - at < n) ok = false;
    return ok;
  }
  uint64_t U(int bytes) {
    if (!Has(static_cast<size_t>(bytes))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in[at++])) << (8 * i);
    return v;
  }
  uint32_t U8() { return static_cast<uint32_t>(U(1)); }
  uint32_t U32() { return static_cast<uint32_t>(U(4)); }
  uint64_t U64() { return U(8); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::string Str() {
    const uint32_t n = U32();
    if (!Has(n)) return "";
    std::string s = in.substr(at, n);
    at += n;
    return s;
  }
  void Bytes(void* to, size_t n) {
    if (!Has(n)) return;
    std::memcpy(to, in.data() + at, n);
    at += n;
  }
};

// True when the text reaches beyond memory: lines ahead of memory or after
// it live in the overflow file, which the state then needs.
bool NeedsOverflow(const FileState& f) { return IsHeld(f.Overflow) && (f.LinesBefore > 0 || f.TotalLines > 0); }

// The text part of the state: everything that says what the text is. The
// view follows it in the state but does not count as a change.
void PutText(Writer& w, const FileState& f) {
  w.U32(StateVersion);
  w.Str(f.FileName);
  w.Str(f.BackupName);
  w.Str(f.Host.takenAs);
  w.Str(f.Host.path);
  w.Str(f.Host.dir);
  w.Str(f.Host.entry);
  w.U64(f.Host.dev);
  w.U64(f.Host.ino);
  w.U8(f.Host.present);
  w.U8(f.DiskStamp.exists);
  w.U64(f.DiskStamp.device);
  w.U64(f.DiskStamp.inode);
  w.U64(f.DiskStamp.size);
  w.U64(static_cast<uint64_t>(f.DiskStamp.changedNs));
  w.U64(static_cast<uint64_t>(f.DiskStamp.statusNs));
  w.U8(static_cast<uint32_t>(f.Ends));
  w.U8(static_cast<uint32_t>(f.Final));
  w.U8(f.TabsAtLoad);
  // A UTF-8 text's characters: the table gives its bytes out in order, so
  // adding them again in order gives every byte its character back.
  w.U8(static_cast<uint32_t>(f.Form));
  w.U32(static_cast<uint32_t>(f.Chars.count));
  for (int i = 0; i < f.Chars.count; ++i) w.U32(static_cast<uint32_t>(f.Chars.point[i]));
  w.U8(f.Partial);
  w.U8(f.Modified);
  w.U8(f.OverflowChanged);
  w.U8(f.OutOfStep);
  w.U8(f.OverflowDamaged);
  const bool overflow = NeedsOverflow(f);
  w.U8(overflow);
  if (overflow) {
    w.U64(static_cast<uint64_t>(f.OverflowBytes));
    w.U32(static_cast<uint32_t>(f.LinesBefore));
    w.U32(static_cast<uint32_t>(f.NextFileLine));
    w.U32(static_cast<uint32_t>(f.TotalLines));
    w.U32(static_cast<uint32_t>(f.LineIndex.size()));
    for (uint64_t off : f.LineIndex) w.U64(off);
  }
  uint32_t count = 0;
  for (const LineRec* l = FirstLine(f.TopLine); l; l = l->next) ++count;
  w.U32(count);
  for (const LineRec* l = FirstLine(f.TopLine); l; l = l->next) {
    w.U8(l->len);
    w.out.append(reinterpret_cast<const char*>(l->text), l->len);
    w.U32(l->readHash);
    w.U32(l->tabsHash);
    if (l->readHash || l->tabsHash) w.out.append(reinterpret_cast<const char*>(l->readTabs), sizeof l->readTabs);
  }
}

int IndexInMemory(const LineRec* l) { return l ? l->number : 1; }

void PutView(Writer& w, const FileState& f, bool active) {
  w.U32(static_cast<uint32_t>(IndexInMemory(f.TopLine)));
  w.U32(static_cast<uint32_t>(IndexInMemory(f.CurLine)));
  w.U32(static_cast<uint32_t>(f.LeftCol));
  w.U8(f.InsertMode);
  const int x = active ? WhereX() : f.CursorX, y = active ? WhereY() : f.CursorY;
  w.U32(static_cast<uint32_t>(x - f.Win.Left));
  w.U32(static_cast<uint32_t>(y - f.Win.Top + 1));
}

uint64_t Hash(const std::string& s, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(s[i])) * 1099511628211ull;
  return h ? h : 1;
}

// Says once that journals cannot be written: the main loop shows it
// (the write runs in any key wait, a prompt's too, whose row it must not take).
void SayJournalFailed(const std::string& what) {
  if (Run.failureShown) return;
  Run.failureShown = true;
  Run.trouble = what;
}

bool Pending(const FileState& f) { return f.TopLine && (f.Modified || f.OverflowChanged); }

// Writes f's state when its text changed since the last one written.
bool WriteState(FileState& f, bool active) {
  Writer w;
  PutText(w, f);
  const size_t textPart = w.out.size();
  const uint64_t h = Hash(w.out, textPart);
  f.JournalWrittenMs = CurrentPresenter().workMs();
  if (IsJournalOpen(f.Journal) && h == f.JournalHash) {
    f.JournalDirty = false;  // changed and changed back
    return true;
  }
  PutView(w, f, active);
  if (!IsJournalOpen(f.Journal) && !CreateJournal(f.Journal, f.Host.path)) {
    // The message row has no room for the directory's name: README and
    // rix24(1) say where it is.
    if (JournalDirectory().empty())
      SayJournalFailed("Journal directory not usable -- no crash journal!");
    else
      SayJournalFailed("Journal not written -- no crash journal!");
    return false;
  }
  JournalKeptFile kept;
  if (NeedsOverflow(f)) {
    // The overflow file holds the lines outside memory: it must be on disk
    // before a state that needs it is.
    if (f.JournalKept.ino != f.Overflow.ino || f.JournalKept.dev != f.Overflow.dev) {
      if (!SyncHeldFile(f.Overflow)) {
        SayJournalFailed("Journal not written -- no crash journal!");
        return false;
      }
    }
    // From here on the file is the journal's to keep: no later start may
    // take it for a stale temporary file (it goes back on the register once
    // no journal needs it).
    UnlistHeldFile(f.Overflow);
    kept = JournalKeptFile{f.Overflow.path, f.Overflow.dev, f.Overflow.ino};
  }
  if (!AppendJournalState(f.Journal, w.out, kept)) {
    SayJournalFailed("Journal not written -- no crash journal!");
    return false;
  }
  f.JournalHash = h;
  f.JournalKept = kept;
  f.JournalDirty = false;
  // The overflow file an earlier state needed is needed no more.
  if (IsHeld(f.JournalOverflow)) DeleteHeldFile(f.JournalOverflow);
  // A journal this text was recovered from has a successor now.
  if (!f.RecoveredFrom.path.empty()) {
    RemoveFoundJournal(f.RecoveredFrom);
    f.RecoveredFrom = FoundJournal{};
  }
  return true;
}

bool NamedByLastState(const FileState& f, const HeldFile& h) {
  return !f.JournalKept.path.empty() && f.JournalKept.dev == h.dev && f.JournalKept.ino == h.ino;
}

// The change listener: a change of the text's content makes its state due.
void HearChange(FileState& f, const TextChange& c) {
  if (c.op == TextOp::Opened || c.op == TextOp::Closed || c.op == TextOp::Saved || c.op == TextOp::Tentative)
    return;
  if (!f.JournalDirty) f.JournalDirtyMs = CurrentPresenter().workMs();
  f.JournalDirty = true;
}

void Drop(FileState& f) {
  if (IsJournalOpen(f.Journal)) DeleteJournal(f.Journal);
  if (IsHeld(f.JournalOverflow)) DeleteHeldFile(f.JournalOverflow);
  ListHeldFile(f.Overflow);  // a temporary file again, that a crash leaves for the next start to remove
  f.JournalHash = 0;
  f.JournalKept = JournalKeptFile{};
  f.JournalDirty = false;
  f.JournalWrittenMs = 0;  // the next change starts a journal at once
}

}  // namespace

void StartJournals() {
  Run = JournalRun{};
  Run.on = true;
  SetIdleWork(JournalTick);
  AddTextListener(HearChange);
}

void StopJournals() {
  Run.on = false;
  SetIdleWork(nullptr);
  RemoveTextListener(HearChange);
}

bool JournalsOn() { return Run.on; }

void ShowJournalTrouble() {
  if (Run.trouble.empty()) return;
  ShowMessage(Settings.ControlColor, Run.trouble, MessageEnd::StandingText, MessageSound::Beep);
  Run.trouble.clear();
}

int JournalTick(bool keyWaiting) {
  if (!Run.on) return -1;
  const uint32_t now = CurrentPresenter().workMs();
  int again = -1;
  const auto after = [&again](uint32_t ms) {
    if (again < 0 || static_cast<int>(ms) < again) again = static_cast<int>(ms);
  };
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (!Pending(*f)) {
      // Saved, or its changes given up.
      if (IsJournalOpen(f->Journal) || IsHeld(f->JournalOverflow)) Drop(*f);
      if (!f->RecoveredFrom.path.empty() && !f->TopLine) f->RecoveredFrom = FoundJournal{};
      continue;
    }
    const bool open = IsJournalOpen(f->Journal);
    if (open && !f->JournalDirty) continue;  // the journal holds the text as it stands
    if (!open && !f->JournalDirty) f->JournalDirtyMs = now;
    const uint32_t sinceWrite = now - f->JournalWrittenMs, sinceChange = now - f->JournalDirtyMs;
    if (f->JournalWrittenMs != 0 && sinceWrite < WriteIntervalMs) {
      after(WriteIntervalMs - sinceWrite);
      continue;
    }
    if (keyWaiting && sinceChange < LatestWriteMs) {
      after(LatestWriteMs - sinceChange);
      continue;
    }
    if (!WriteState(*f, f == &Ed.Active)) after(WriteIntervalMs);
  }
  return again;
}

bool WriteJournalNow(FileState& f) {
  if (!Run.on || !Pending(f)) return true;
  return WriteState(f, &f == &Ed.Active);
}

void DropJournal(FileState& f) {
  Drop(f);
  f.RecoveredFrom = FoundJournal{};
}

void JournalsAtExit() {
  if (!Run.on) return;
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (!Pending(*f)) {
      Drop(*f);
      continue;
    }
    // Unsaved work at the way out (a fatal error, a signal): the journal
    // and the overflow files it may need stay for the next start, which
    // removes what no journal needs.
    WriteState(*f, f == &Ed.Active);
    CloseJournalKept(f->Journal);
    for (HeldFile* h : {&f->Overflow, &f->JournalOverflow}) {
      if (!IsHeld(*h)) continue;
      if (NamedByLastState(*f, *h)) {
        AbandonHeldFile(*h);
        if (h == &f->Overflow) f->OverflowName.clear();
      } else if (h == &f->JournalOverflow) {
        DeleteHeldFile(*h);
      }
    }
  }
}

void RetireOverflowFile(FileState& f, HeldFile& old) {
  if (IsJournalOpen(f.Journal) && NamedByLastState(f, old)) {
    f.JournalOverflow = old;
    old = HeldFile{};
    return;
  }
  DeleteHeldFile(old);
}

namespace {

// The reading side of PutText, up to the text's lines; `overflow` says
// whether the text had lines outside memory. False when the state does not
// read as one this run can take.
bool ReadTextRecord(Reader& r, FileState& g, const HeldFile& kept, bool& overflow) {
  if (r.U32() != StateVersion) return false;
  g.FileName = r.Str();
  g.BackupName = r.Str();
  g.Host.takenAs = r.Str();
  g.Host.path = r.Str();
  g.Host.dir = r.Str();
  g.Host.entry = r.Str();
  g.Host.dev = r.U64();
  g.Host.ino = r.U64();
  g.Host.present = r.U8();
  g.DiskStamp.exists = r.U8();
  g.DiskStamp.device = r.U64();
  g.DiskStamp.inode = r.U64();
  g.DiskStamp.size = r.U64();
  g.DiskStamp.changedNs = static_cast<int64_t>(r.U64());
  g.DiskStamp.statusNs = static_cast<int64_t>(r.U64());
  g.Ends = r.U8() ? LineEnds::Lf : LineEnds::CrLf;
  const uint32_t final = r.U8();
  if (final > static_cast<uint32_t>(FinalEnd::NoLines)) return false;
  g.Final = static_cast<FinalEnd>(final);
  g.TabsAtLoad = r.U8();
  g.Form = static_cast<TextForm>(r.U8());
  g.Chars = CharTable{};
  const uint32_t chars = r.U32();
  for (uint32_t i = 0; i < chars && r.ok; ++i)
    if (AddToTable(g.Chars, static_cast<char32_t>(r.U32())) != static_cast<int>(128 + i)) return false;
  g.Partial = r.U8();
  g.Modified = r.U8();
  g.OverflowChanged = r.U8();
  g.OutOfStep = r.U8();
  g.OverflowDamaged = r.U8();
  overflow = r.U8();
  if (overflow) {
    if (!IsHeld(kept)) return false;  // the lines outside memory are gone
    g.OverflowBytes = static_cast<int64_t>(r.U64());
    g.LinesBefore = r.I32();
    g.NextFileLine = r.I32();
    g.TotalLines = r.I32();
    const uint32_t n = r.U32();
    if (!r.Has(static_cast<size_t>(n) * 8)) return false;
    g.LineIndex.clear();
    for (uint32_t i = 0; i < n; ++i) g.LineIndex.push_back(r.U64());
  }
  return true;
}

// The text's lines in memory, chained from `first` to `last`; `cut` says
// whether a line was longer than this run's line length. A failure leaves
// r.ok false and whatever lines were made chained for the caller to free.
void ReadLines(Reader& r, LineRec*& first, LineRec*& last, bool& cut) {
  const uint32_t count = r.U32();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    const uint32_t len = r.U8();
    if (!r.Has(len)) break;
    LineRec* l = NewLineRec();
    if (!l) {
      r.ok = false;
      break;
    }
    const std::string text = r.in.substr(r.at, len);
    r.at += len;
    if (len > static_cast<uint32_t>(Ed.MaxLineLen)) cut = true;  // a run with a longer line length
    StoreLineText(l, text);
    l->readHash = r.U32();
    l->tabsHash = r.U32();
    if (l->readHash || l->tabsHash) r.Bytes(l->readTabs, sizeof l->readTabs);
    l->prev = last;
    if (last) last->next = l; else first = l;
    last = l;
  }
  if (!first && r.ok) {
    first = last = NewLineRec();  // a text always has a line
    if (!first) r.ok = false;
  }
}

// The reading side of PutView: the view, as it was. A line number beyond the
// lines keeps the first; a view that does not read leaves g at its first line.
void ReadView(Reader& r, FileState& g, LineRec* first) {
  const int32_t top = r.I32(), cur = r.I32(), leftCol = r.I32();
  const bool insert = r.U8();
  const int32_t col = r.I32(), row = r.I32();
  if (!r.ok) return;
  for (LineRec* l = first; l; l = l->next) {
    if (l->number == top) g.TopLine = l;
    if (l->number == cur) g.CurLine = l;
  }
  if (g.CurLine->number < g.TopLine->number) g.TopLine = g.CurLine;
  g.InsertMode = insert;
  g.InsertStatus = insert ? "Isrt" : "OvrW";
  SetLeftCol(g, leftCol >= 1 && leftCol <= Ed.MaxLineLen ? leftCol : 1);
  const int width = g.Win.Right - g.Win.Left, height = g.Win.Bottom - g.Win.Top + 1;
  g.CursorX = g.Win.Left + (col >= 1 && col <= width ? col : 1);
  // The cursor's row is the current line's row below the top line (the
  // window may have another height now).
  int32_t rowOfLine = g.CurLine->number - g.TopLine->number + 1;
  if (rowOfLine > height || rowOfLine != row) {
    if (rowOfLine > height) g.TopLine = g.CurLine;
    if (rowOfLine > height) rowOfLine = 1;
  }
  g.CursorY = g.Win.Top - 1 + rowOfLine;
}

}  // namespace

bool RestoreJournalState(FileState& f, const std::string& state, HeldFile& kept) {
  // Built apart, so that a state that fails halfway leaves f as it was.
  FileState g;
  g.Win = f.Win;
  Reader r{state};
  bool overflow = false;
  if (!ReadTextRecord(r, g, kept, overflow)) return false;
  bool cut = false;
  LineRec* last = nullptr;
  LineRec* first = nullptr;
  ReadLines(r, first, last, cut);
  if (!r.ok || !first) {
    if (first) FreeLines(first, last, ChainFrom::Here);
    g.TopLine = g.CurLine = g.LastLine = nullptr;
    return false;
  }
  first->prev = nullptr;
  last->next = nullptr;
  Renumber(first, ChainFrom::Here);
  if (overflow) {
    // The overflow file becomes the text's only now: a failure above leaves
    // it the journal's.
    g.Overflow = kept;
    kept = HeldFile{};
    g.OverflowName = DosFromHostPath(g.Overflow.path);
  }
  // Lines cut to this run's line length: the text is not whole, and never
  // saved over its file.
  if (cut) g.Partial = true;
  g.TopLine = g.CurLine = first;
  g.LastLine = last;
  ReadView(r, g, first);
  f = std::move(g);
  return true;
}
