// Seeded random key sequences through the main loop, with the editor's
// invariants checked after every command: the cursor inside the window and
// on CurLine's row, the view's columns, a consistent chain, a marked block
// inside it, and window rows that show their lines. A second case runs in a
// text larger than memory, so that the overflow store pages and drops lines,
// and ends by saving, reloading and comparing the texts. A failure prints the
// seed and the keys so that it can be replayed.
//
// Every run also checks that each change of a text goes through the text
// layer's change operations: an observer listens from the load on and keeps
// its own copy of each text, built from the text as loaded by applying the
// changes told; after every command that copy must be the whole text (the
// lines of the overflow file ahead of memory, memory, the lines after it).
//
// Longer soaks are opt-in: RIX_RANDOM_KEYS_RUNS=n runs n seeds in each case
// instead of its own count, RIX_RANDOM_KEYS_SEED=s starts at the case's
// first seed plus s (with RUNS=1, one failing seed alone).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/testing/headless.h"
#include "common/heap.h"
#include "common/sanitizer.h"
#ifdef RIX_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#include "common/dosname.h"
#include "common/keyboard.h"
#include "common/tabs.h"
#include "common/utf8.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/paint.h"
#include "editor/core/screen_modes.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/undo.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/text/overflow.h"
#include "editor/text/text_io.h"
#include "editor/files/save.h"
#include "editor/files/second_file.h"
#include "editor/text/text_writer.h"
#include "editor/files/tests/files_fixture.h"
#include "editor/screen/screen.h"

namespace {

// The run in progress: its random source and every key given, for the
// replay text and for the answers the dry-script handler makes up.
struct RunLog {
  uint32_t seed = 0;
  std::mt19937 rng;
  std::vector<KeyCode> keys;
  std::vector<std::string> pastes;  // the texts of the Key::Paste keys, in order
  // The keys given and not yet typed, and the pastes among them: a key is
  // typed only when the program waits for one, as a person types, so that
  // no flush of keys typed ahead drops any.
  std::deque<KeyCode> pending;
  std::deque<PastedText> pendingPastes;
  int answers = 0;  // keys the handler gave since the last command started
  // The most answers a command may take before the run counts as stuck.
  static constexpr int64_t MinAnswerCap = 50000;
  int64_t answerCap = MinAnswerCap;
  bool agree = false;  // reading the text through: the block question gets Y
  bool undoKeys = false;  // Ctrl-Z and Ctrl-R among the commands (off for seeds kept for what they once did)
};
RunLog Run;

int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Run.rng); }
bool Chance(int percent) { return Pick(1, 100) <= percent; }

void Give(KeyCode k) {
  Run.keys.push_back(k);
  Run.pending.push_back(k);
}

// Types the next key given (a paste arrives whole, as the input layer queues it).
void TypeNext() {
  const KeyCode k = Run.pending.front();
  Run.pending.pop_front();
  if (k != Key::Paste) {
    HeadlessKeys({k});
    return;
  }
  QueuePaste(std::move(Run.pendingPastes.front()));
  Run.pendingPastes.pop_front();
}

// An answer made up for a wait, typed at once.
void Answer(KeyCode k) {
  Run.keys.push_back(k);
  HeadlessKeys({k});
}

// The program waits for a key: the next key given, or else an answer to a
// wait that a command may legitimately end in: an alert waits for Esc, the
// block question and the replace question for Y or N. Any other wait is a
// fault of the run (the dry-script exception reports it).
bool AnswerWait() {
  if (!Run.pending.empty()) {
    TypeNext();
    return true;
  }
  // A command that keeps asking: a replace-all with questions asks once for
  // each character of the text at most (PerformAndCheck sets the cap).
  if (++Run.answers > Run.answerCap) return false;
  // An alert first (it may stand over a question's text on row 24), then the
  // questions (the block question of a page may stand over a prompt or the
  // byte editor).
  if (ScreenRow(10).find("Press ESC to continue") != std::string::npos) {
    Answer(Key::Esc);
    return true;
  }
  if (ScreenRow(20).find("to continue (Y/N):") != std::string::npos ||
      ScreenRow(24).find("Replace(Y/N)?") != std::string::npos) {
    const bool yes = Chance(60);
    Answer(yes || Run.agree ? 'Y' : 'N');
    return true;
  }
  // A prompt or the byte editor left open because its keys went to a
  // question that came first (the block question of a page) is closed.
  static const char* const prompts[] = {"Find: ", "Option (C,A,P,G): ", "Replace With: ", "ByteEdit:"};
  for (const char* p : prompts)
    if (ScreenRow(24).rfind(p, 0) == 0) {
      Answer(Key::Esc);
      return true;
    }
  return false;
}

// ---- The observer of the text layer's changes ----

// A line as a load or a page-in gives it back: tabs expanded, cut to the
// line length. (A tab typed with the byte editor is a tab in memory and in
// the overflow file; paged in again it is blanks.)
std::string AsLoaded(std::string line) {
  // The editor's own expansion, which leaves the tabs of a line too long for
  // them as they are.
  std::swap(line, Ed.LineBuffer);
  const bool tabsLeft = Ed.TabsLeft;
  ExpandTabs();
  Ed.TabsLeft = tabsLeft;
  std::swap(line, Ed.LineBuffer);
  return line.substr(0, std::min(line.size(), static_cast<size_t>(Ed.MaxLineLen)));
}

// The lines of an overflow file as a page-in gives them. They are read once
// for each state of the file (a new overflow file is a new file): a read
// through a large text checks the whole text after every key.
const std::vector<std::string>& OverflowLines(const std::string& path) {
  static struct {
    std::string path;
    uintmax_t size = 0;
    std::filesystem::file_time_type time;
    int maxLen = 0;
    std::vector<std::string> lines;
  } cache;
  std::error_code e1, e2;
  const uintmax_t size = std::filesystem::file_size(path, e1);
  const auto time = std::filesystem::last_write_time(path, e2);
  if (e1 || e2 || cache.path != path || cache.size != size || cache.time != time || cache.maxLen != Ed.MaxLineLen) {
    cache.lines.clear();
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      cache.lines.push_back(AsLoaded(line));
    }
    cache.path = e1 || e2 ? "" : path;
    cache.size = size;
    cache.time = time;
    cache.maxLen = Ed.MaxLineLen;
  }
  return cache.lines;
}

// The whole text of f as it stands: the overflow file's lines ahead of
// memory, the lines in memory (as they are), the overflow file's lines after
// them (as a page-in would give them).
std::vector<std::string> WholeText(const FileState& f) {
  static const std::vector<std::string> none;
  const bool paged = !f.OverflowName.empty() && (f.LinesBefore > 0 || f.NextFileLine != 0);
  const std::vector<std::string>& file = paged ? OverflowLines(HostPath(f.OverflowName)) : none;
  const size_t lines = std::min(file.size(), static_cast<size_t>(std::max(f.TotalLines, 0)));
  std::vector<std::string> out;
  for (int32_t i = 0; i < f.LinesBefore && static_cast<size_t>(i) < lines; ++i) out.push_back(file[static_cast<size_t>(i)]);
  for (const LineRec* l = f.TopLine ? FirstLine(f.TopLine) : nullptr; l; l = l->next) out.push_back(LineText(l));
  if (f.NextFileLine != 0)
    for (size_t i = static_cast<size_t>(f.NextFileLine - 1); i < lines; ++i) out.push_back(file[i]);
  return out;
}

struct Told {
  TextOp op;
  int32_t line;
  int col;
  std::string removed, inserted;
};

// Each text the observer heard of, by TextId: its lines rebuilt from the
// changes told, and the changes of a tentative run held back.
struct ObservedText {
  std::vector<std::string> lines;
  std::vector<std::string> loaded;  // the text as it was at Opened
  bool tentative = false;
  std::vector<Told> held;
};
struct Observer {
  std::map<uint32_t, ObservedText> texts;
  // A tab or a line end went into a line (the byte editor types any code),
  // or a line holding a tab was edited: a page-out and page-in may change
  // such a line (tabs expand, a line end splits it), and an undo then finds
  // it changed.
  bool pagingChanges = false;
  std::string fault;  // the first change that did not fit the copy
  int64_t changes = 0;
};
Observer Seen;

// A line's text beside the same line after a page-out and page-in: alike
// when they differ only in what paging changes. A page-in expands the tabs
// of a line; End drops the blanks after a line's end without marking the
// text changed, so a page-out that does not write the line brings them back.
std::string WithoutEndBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
bool AlikeAsPaged(const std::string& a, const std::string& b) {
  return WithoutEndBlanks(AsLoaded(a)) == WithoutEndBlanks(AsLoaded(b));
}

std::string Describe(const Told& t) {
  static const char* const names[] = {"Replace", "Split",  "Join",  "InsertLine", "DeleteLine", "Opened",
                                      "Closed",  "Saved",  "Tentative", "Kept",   "Dropped"};
  return std::string(names[static_cast<int>(t.op)]) + " line " + std::to_string(t.line) + " col " +
         std::to_string(t.col) + " removed \"" + t.removed + "\" inserted \"" + t.inserted + "\"";
}

// Applies one change to the copy; false (and the fault noted) when it does
// not fit: a line that is not there, removed characters that do not stand
// there.
bool Apply(std::vector<std::string>& lines, const Told& t) {
  const int32_t n = static_cast<int32_t>(lines.size());
  auto bad = [&](const char* why) {
    if (Seen.fault.empty()) Seen.fault = std::string(why) + ": " + Describe(t) + " (text of " + std::to_string(n) + " lines)";
    return false;
  };
  const bool inText = t.line >= 1 && t.line <= n;
  std::string* l = inText ? &lines[static_cast<size_t>(t.line - 1)] : nullptr;
  // An edited line that holds a tab (the load leaves one in a line too long
  // to expand it) may change when it is paged out and in again.
  if (l && (l->find('\t') != std::string::npos ||
            (t.op == TextOp::Join && t.line < n && lines[static_cast<size_t>(t.line)].find('\t') != std::string::npos)))
    Seen.pagingChanges = true;
  // Such a line paged in again within the command has its tabs expanded.
  auto pagedIn = [&](std::string& line) {
    if (line.find('\t') == std::string::npos) return false;
    line = AsLoaded(line);
    return true;
  };
  if (l && t.op == TextOp::Replace &&
      (static_cast<size_t>(t.col - 1) > l->size() ||
       l->compare(static_cast<size_t>(t.col - 1), t.removed.size(), t.removed) != 0))
    pagedIn(*l);
  if (l && (t.op == TextOp::Split || t.op == TextOp::Join) && static_cast<size_t>(t.col - 1) != l->size() &&
      (t.op == TextOp::Join || static_cast<size_t>(t.col - 1) > l->size()))
    pagedIn(*l);
  if (l && t.op == TextOp::DeleteLine && *l != t.removed) pagedIn(*l);
  switch (t.op) {
    case TextOp::Replace:
      if (!inText || t.col < 1 || static_cast<size_t>(t.col - 1) > l->size()) return bad("no such place");
      if (l->compare(static_cast<size_t>(t.col - 1), t.removed.size(), t.removed) != 0)
        return bad(("the characters removed are not those of the line \"" + *l + "\"").c_str());
      l->replace(static_cast<size_t>(t.col - 1), t.removed.size(), t.inserted);
      return true;
    case TextOp::Split: {
      if (!inText || t.col < 1 || static_cast<size_t>(t.col - 1) > l->size()) return bad("no such place");
      std::string rest = l->substr(static_cast<size_t>(t.col - 1));
      l->resize(static_cast<size_t>(t.col - 1));
      lines.insert(lines.begin() + t.line, rest);
      return true;
    }
    case TextOp::Join:
      if (!inText || t.line == n || static_cast<size_t>(t.col - 1) != l->size()) return bad("no such join");
      *l += lines[static_cast<size_t>(t.line)];
      lines.erase(lines.begin() + t.line);
      return true;
    case TextOp::InsertLine:
      if (t.line < 1 || t.line > n + 1) return bad("no such place");
      lines.insert(lines.begin() + (t.line - 1), t.inserted);
      return true;
    case TextOp::DeleteLine:
      if (!inText) return bad("no such line");
      if (*l != t.removed) return bad(("the line removed is not \"" + *l + "\"").c_str());
      lines.erase(lines.begin() + (t.line - 1));
      return true;
    default:
      return true;
  }
}

// The text of text line n where it stands in memory, or nullptr.
const LineRec* MemoryLine(const FileState& f, int32_t n) {
  int32_t k = n - f.LinesBefore;
  if (!f.TopLine || k < 1) return nullptr;
  const LineRec* l = FirstLine(f.TopLine);
  while (l && --k > 0) l = l->next;
  return l;
}

// A change within one command that pages (a replace-all with questions goes
// page by page) may meet a line that paging changed since the command began
// (AlikeAsPaged), which the copy still holds as it was, and may even fit it
// there by chance (a blank removed where the copy holds a tab and a blank).
// So before a change within a line (a replace, a split) the line, as it
// stood just before it, is rebuilt from memory; where the copy holds it
// otherwise but alike as paged, it takes it as it stood. (A join or a
// deletion is told after its line record was freed, when TopLine may still
// name it: memory is not walked then, and a deleted line is its removed text.)
void FollowPaging(const FileState& f, std::vector<std::string>& lines, const Told& t) {
  std::vector<std::string> before;  // lines t.line, t.line + 1, ... before the change
  const bool inLine = t.op == TextOp::Replace || t.op == TextOp::Split;
  const LineRec* l = inLine ? MemoryLine(f, t.line) : nullptr;
  const size_t at = static_cast<size_t>(t.col > 0 ? t.col - 1 : 0);
  switch (t.op) {
    case TextOp::Replace: {
      if (!l) return;
      const std::string now = LineText(l);
      if (at + t.inserted.size() > now.size() || now.compare(at, t.inserted.size(), t.inserted) != 0) return;
      before.push_back(now.substr(0, at) + t.removed + now.substr(at + t.inserted.size()));
      break;
    }
    case TextOp::Split:
      if (!l || !l->next) return;
      before.push_back(LineText(l) + LineText(l->next));
      break;
    case TextOp::DeleteLine:
      before.push_back(t.removed);
      break;
    default:
      return;
  }
  for (size_t i = 0; i < before.size(); ++i) {
    const size_t k = static_cast<size_t>(t.line - 1) + i;
    if (t.line >= 1 && k < lines.size() && lines[k] != before[i] && AlikeAsPaged(lines[k], before[i]))
      lines[k] = before[i];
  }
}

void Observe(FileState& f, const TextChange& c) {
  const Told t{c.op, c.line, c.col, std::string(c.removed), std::string(c.inserted)};
  if (c.op == TextOp::Opened) {
    ObservedText o;
    o.lines = o.loaded = WholeText(f);
    Seen.texts[f.TextId] = std::move(o);
    return;
  }
  auto it = Seen.texts.find(f.TextId);
  if (it == Seen.texts.end()) {
    if (Seen.fault.empty()) Seen.fault = "a change of a text never opened: " + Describe(t);
    return;
  }
  ObservedText& o = it->second;
  ++Seen.changes;
  if ((t.inserted + t.removed).find_first_of("\t\n") != std::string::npos) Seen.pagingChanges = true;
  switch (c.op) {
    case TextOp::Closed:
      Seen.texts.erase(it);
      return;
    case TextOp::Tentative:
      o.tentative = true;
      o.held.clear();
      return;
    case TextOp::Kept:
      for (const Told& h : o.held) Apply(o.lines, h);
      [[fallthrough]];
    case TextOp::Dropped:
      o.tentative = false;
      o.held.clear();
      return;
    default:
      if (o.tentative) {
        o.held.push_back(t);
      } else {
        FollowPaging(f, o.lines, t);
        Apply(o.lines, t);
      }
  }
}

// The first text whose copy is not the text as it stands, or "".
std::string CopyDiffers() {
  if (!Seen.fault.empty()) return Seen.fault;
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (!f->TopLine) continue;
    auto it = Seen.texts.find(f->TextId);
    if (it == Seen.texts.end()) return f->FileName + " was never opened to the observer";
    std::vector<std::string>& copy = it->second.lines;
    const std::vector<std::string> now = WholeText(*f);
    if (copy.size() != now.size())
      return f->FileName + ": the changes told give " + std::to_string(copy.size()) + " lines, the text has " +
             std::to_string(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (copy[i] == now[i]) continue;
      // Paging changed the line (AlikeAsPaged): the copy follows.
      if (AlikeAsPaged(copy[i], now[i])) {
        copy[i] = now[i];
        continue;
      }
      return f->FileName + " text line " + std::to_string(i + 1) + ": the changes told give \"" + copy[i] +
             "\", the text has \"" + now[i] + "\"";
    }
  }
  return "";
}

std::string KeyName(KeyCode k) {
  static const struct {
    KeyCode k;
    const char* name;
  } names[] = {{Key::Enter, "Enter"}, {Key::Esc, "Esc"}, {Key::Backspace, "BkSp"}, {Key::Tab, "Tab"},
               {Key::ShiftTab, "ShTab"}, {Key::AltA, "AltA"}, {Key::CtrlG, "CtrlG"}, {Key::CtrlL, "CtrlL"},
               {Key::CtrlX, "CtrlX"}, {Key::CtrlY, "CtrlY"}, {Key::F3, "F3"}, {Key::F7, "F7"}, {Key::F8, "F8"},
               {Key::F9, "F9"}, {Key::Home, "Home"}, {Key::Up, "Up"}, {Key::PgUp, "PgUp"}, {Key::Left, "Left"},
               {Key::Right, "Right"}, {Key::End, "End"}, {Key::Down, "Down"}, {Key::PgDn, "PgDn"},
               {Key::Ins, "Ins"}, {Key::Del, "Del"}, {Key::CtrlF2, "CtrlF2"}, {Key::CtrlLeft, "CtrlLeft"},
               {Key::CtrlRight, "CtrlRight"}, {Key::CtrlEnd, "CtrlEnd"}, {Key::CtrlPgDn, "CtrlPgDn"},
               {Key::CtrlHome, "CtrlHome"}, {Key::CtrlPgUp, "CtrlPgUp"},
               {Key::F5, "F5"}, {Key::F6, "F6"}, {Key::CtrlF3, "CtrlF3"}, {Key::CtrlF5, "CtrlF5"},
               {Key::CtrlF6, "CtrlF6"}, {Key::CtrlF10, "CtrlF10"}, {Key::CtrlF7, "CtrlF7"},
               {Key::F4, "F4"}, {Key::F6, "F6"}, {Key::CtrlZ, "CtrlZ"}, {Key::CtrlR, "CtrlR"}};
  for (const auto& n : names)
    if (n.k == k) return n.name;
  if (k > 32 && k < 127) return std::string(1, static_cast<char>(k));
  return "#" + std::to_string(k);
}

std::string Replay() {
  std::string s = "seed " + std::to_string(Run.seed) + ", keys:";
  size_t paste = 0;
  for (KeyCode k : Run.keys) {
    if (k != Key::Paste) {
      s += " " + KeyName(k);
      continue;
    }
    s += " Paste(";
    for (unsigned char c : paste < Run.pastes.size() ? Run.pastes[paste++] : "")
      s += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    s += ")";
  }
  return s;
}

// The case's own count of runs, or RIX_RANDOM_KEYS_RUNS; its first seed, plus
// RIX_RANDOM_KEYS_SEED.
int Runs(int own) {
  const char* v = std::getenv("RIX_RANDOM_KEYS_RUNS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : own;
}
uint32_t FirstSeed(uint32_t own) {
  const char* v = std::getenv("RIX_RANDOM_KEYS_SEED");
  return v ? own + static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : own;
}

// Characters for typing and for search strings: few, so that searches hit.
const std::string Alphabet = "ab Ab1.";

std::string ShortString() {
  std::string s;
  for (int n = Pick(1, 3); n > 0; --n) s += Alphabet[static_cast<size_t>(Pick(0, 6))];
  if (Chance(10)) s[static_cast<size_t>(Pick(0, static_cast<int>(s.size()) - 1))] = static_cast<char>(Settings.Wildcard);
  return s;
}

void GiveText(const std::string& s) {
  for (unsigned char c : s) Give(c);
}

// A bracketed paste as the input layer queues it: lines of the alphabet with
// every kind of line break, tabs, high and control bytes, now and then a
// line longer than any line length or many lines.
void GivePaste() {
  std::string t;
  const int lines = Chance(10) ? Pick(50, 400) : Pick(0, 4);
  static const char* const breaks[] = {"\r\n", "\n", "\r"};
  for (int i = 0; i < lines; ++i) {
    if (i > 0) t += breaks[Pick(0, 2)];
    const int n = Chance(10) ? Pick(200, 600) : Pick(0, 12);
    for (int c = 0; c < n; ++c) {
      const int r = Pick(1, 100);
      t += r <= 5 ? '\t' : r <= 10 ? static_cast<char>(Pick(128, 255)) : r <= 12 ? static_cast<char>(Pick(1, 31))
                                                                           : Alphabet[static_cast<size_t>(Pick(0, 6))];
    }
  }
  if (Chance(20)) t += breaks[Pick(0, 2)];
  Run.pastes.push_back(t);
  Run.pendingPastes.push_back(PastedText{t, Chance(3)});
  Give(Key::Paste);
}

// The byte editor: codes typed in ASCII or HEX, lines drawn in DRAW with
// every char set and the pen up or down, then Esc or Ctrl-F7.
void GiveByteEditor() {
  static const KeyCode keys[] = {Key::Up,    Key::Down, Key::Left, Key::Right, Key::Right, Key::Down,
                                 Key::F3,    Key::F4,   Key::F6,   Key::Home,  Key::End,   Key::PgUp,
                                 Key::PgDn,  Key::Ins,  Key::Enter, Key::Backspace, '6', '5', '2', 'F'};
  Give(Key::CtrlF7);
  if (Chance(50)) {  // straight into DRAW
    Give(Key::F3);
    Give(Key::F3);
  }
  for (int n = Pick(1, 30); n > 0; --n) Give(keys[Pick(0, 19)]);
  Give(Chance(80) ? Key::Esc : Key::CtrlF7);
}

// The keys of one command, with the answers its dialogue asks for.
void GiveCommand() {
  if (Run.undoKeys && Chance(5)) {
    for (int n = Pick(1, 4); n > 0; --n) Give(Chance(70) ? Key::CtrlZ : Key::CtrlR);
    return;
  }
  static const KeyCode moves[] = {Key::Home, Key::Up, Key::PgUp, Key::Left, Key::Right, Key::End, Key::Down,
                                  Key::PgDn, Key::CtrlLeft, Key::CtrlRight, Key::CtrlEnd, Key::CtrlPgDn,
                                  Key::CtrlHome, Key::CtrlPgUp, Key::Tab, Key::ShiftTab};
  static const KeyCode edits[] = {Key::Enter, Key::Backspace, Key::Del, Key::CtrlX, Key::CtrlY, Key::CtrlF2, Key::Ins};
  const int r = Pick(1, 100);
  if (r <= 38) {
    Give(moves[Pick(0, 15)]);
  } else if (r <= 50) {
    Give(edits[Pick(0, 6)]);
  } else if (r <= 72) {
    Give(static_cast<KeyCode>(Chance(90) ? Alphabet[static_cast<size_t>(Pick(0, 6))] : Pick(128, 255)));
  } else if (r <= 84) {
    // The block menu: ends, copy, move, delete, and the shift with its keys.
    Give(Key::F9);
    const int b = Pick(0, 5);
    if (b < 5) {
      Give(static_cast<KeyCode>("SECMDS"[b] + (Chance(20) ? 32 : 0)));
    } else {
      for (int n = Pick(1, 4); n > 0; --n) Give(Chance(50) ? Key::Left : Key::Right);
      Give(Key::CtrlL);  // ends the shift
    }
  } else if (r <= 92) {
    // Find (F7) or replace (F8): a new string, or the next or previous match.
    const bool replace = Chance(50);
    Give(replace ? Key::F8 : Key::F7);
    const int o = Pick(0, 2);
    if (o == 0) {
      Give(replace ? 'R' : 'F');
      GiveText(ShortString());
      Give(Key::Enter);
      std::string options;
      for (char c : std::string("CAPG"))
        if (Chance(25)) options += c;
      if (options.empty()) Give(Key::Backspace);  // takes the proposed options away
      GiveText(options);
      Give(Key::Enter);
      if (replace) {
        GiveText(ShortString());
        Give(Key::Enter);
      }
    } else {
      Give(o == 1 ? 'N' : 'P');
    }
  } else if (r <= 94) {
    if (Chance(50)) {
      GivePaste();
    } else {
      GiveByteEditor();
    }
  } else if (r <= 96) {
    Give(Key::AltA);
    Give(static_cast<KeyCode>("DULS"[Pick(0, 3)]));
  } else {
    Give(Key::CtrlG);
    if (Chance(50)) {
      Give('L');
      GiveText(std::to_string(Pick(-2, 120)));
    } else {
      Give('P');
      GiveText(std::to_string(Pick(0, 110)));
    }
    Give(Key::Enter);
  }
}

// A command of two files: a switch, a screen mode, divider moves, a compare,
// the link, or any command of one file.
void GiveTwoFilesCommand() {
  const int r = Pick(1, 100);
  if (r <= 8) {
    Give(Key::F5);
  } else if (r <= 16) {
    Give(Key::F6);
    Give(static_cast<KeyCode>("FHVhv"[Pick(0, 4)]));
  } else if (r <= 30) {
    for (int n = Pick(1, 8); n > 0; --n) Give(Chance(50) ? Key::CtrlF5 : Key::CtrlF6);
  } else if (r <= 34) {
    Give(Key::CtrlF3);
  } else if (r <= 38) {
    Give(Key::CtrlF10);
  } else {
    GiveCommand();
  }
}

// The first broken invariant, or "".
std::string BrokenInvariant() {
  const FileState& f = Ed.Active;
  const WindowGeom& w = Ed.Active.Win;
  std::ostringstream why;
  if (!f.TopLine || !f.CurLine || !f.LastLine) return "no text";
  // The chain.
  LineRec* first = FirstLine(f.TopLine);
  std::vector<LineRec*> chain;
  for (LineRec* l = first; l; l = l->next) {
    if (chain.size() > 200000) return "the chain does not end";
    if (l->prev != (chain.empty() ? nullptr : chain.back())) return "prev link of line " + std::to_string(l->number);
    chain.push_back(l);
    if (l->number != static_cast<int>(chain.size()))
      return "line " + std::to_string(chain.size()) + " is numbered " + std::to_string(l->number);
    if (l->len > Ed.MaxLineLen) return "line " + std::to_string(l->number) + " is longer than the line length";
  }
  if (chain.back() != f.LastLine) return "LastLine is not the chain's last line";
  auto inChain = [&](const LineRec* p) {
    return p && p->number >= 1 && p->number <= static_cast<int>(chain.size()) && chain[p->number - 1] == p;
  };
  if (!inChain(f.TopLine)) return "TopLine is not in the chain";
  if (!inChain(f.CurLine)) return "CurLine is not in the chain";
  // The block.
  if (Ed.Active.BlockMarked) {
    if (!inChain(Ed.BlockStart) || !inChain(Ed.BlockEnd)) return "a marked block's end is not in the chain";
    if (Ed.BlockStart->number > Ed.BlockEnd->number) return "a marked block ends before it starts";
  }
  // The cursor and the view.
  const int x = WhereX(), y = WhereY(), width = w.Right - w.Left;
  if (y < w.Top || y > w.Bottom) return "cursor row " + std::to_string(y) + " outside the window";
  if (x < w.Left + 1 || x > w.Right) return "cursor column " + std::to_string(x) + " outside the window";
  if (f.RightCol - f.LeftCol != width)
    return "RightCol " + std::to_string(f.RightCol) + " - LeftCol " + std::to_string(f.LeftCol) + " is not the width";
  if (f.LeftCol < 1) return "LeftCol below 1";
  const int column = f.LeftCol + x - w.Left - 1;
  if (column > Ed.MaxLineLen) return "text column " + std::to_string(column) + " past the line length";
  const int cursorRow = f.TopLine->number + (y - w.Top);
  if (cursorRow > static_cast<int>(chain.size()) || chain[cursorRow - 1] != f.CurLine)
    return "CurLine (line " + std::to_string(f.CurLine->number) + ") is not the line on the cursor's row (line " +
           std::to_string(cursorRow) + ")";
  // The window's rows.
  for (int row = w.Top; row <= w.Bottom; ++row) {
    const int n = f.TopLine->number + (row - w.Top);
    std::string want;
    if (n <= static_cast<int>(chain.size())) {
      const std::string t = LineText(chain[n - 1]);
      if (static_cast<int>(t.size()) >= f.LeftCol) want = t.substr(static_cast<size_t>(f.LeftCol - 1));
    }
    want.resize(static_cast<size_t>(width), ' ');
    want.resize(static_cast<size_t>(width));
    for (char& c : want)
      if (c == '\0') c = ' ';
    const std::string shown = ScreenRow(row).substr(static_cast<size_t>(w.Left), static_cast<size_t>(width));
    if (shown != want) {
      why << "row " << row << " shows \"" << shown << "\" for line " << n << " \"" << want << "\"";
      return why.str();
    }
  }
  return "";
}

// With a second file in a split: the two windows and the divider share the
// editing area as the mode says, and the other window keeps its own
// invariants (its kept cursor on its CurLine's row, its rows its lines).
std::string SplitBroken() {
  if (!Ed.Other.TopLine || Ed.ScreenMode == Mode::Full) return "";
  const WindowGeom& a = Ed.Active.Win;
  const WindowGeom& o = Ed.Other.Win;
  const WindowGeom& upper = a.Top < o.Top ? a : o;
  const WindowGeom& lower = a.Top < o.Top ? o : a;
  const WindowGeom& left = a.Left < o.Left ? a : o;
  const WindowGeom& right = a.Left < o.Left ? o : a;
  if (Ed.ScreenMode == Mode::Horizontal) {
    if (upper.Top != 1 || upper.Bottom != Ed.SplitRow - 1 || lower.Top != Ed.SplitRow + 1 || lower.Bottom != 23 ||
        a.Left != 0 || a.Right != 80 || o.Left != 0 || o.Right != 80)
      return "the windows do not meet at the ruler on row " + std::to_string(Ed.SplitRow);
    if (Ed.SplitRow < 4 || Ed.SplitRow > 19) return "the ruler is on row " + std::to_string(Ed.SplitRow);
    if (CellAttr(1, Ed.SplitRow) != Settings.ControlColor) return "no ruler on row " + std::to_string(Ed.SplitRow);
  } else {
    if (left.Left != 0 || left.Right != Ed.SplitCol - 1 || right.Left != Ed.SplitCol || right.Right != 80 ||
        a.Top != 1 || a.Bottom != 23 || o.Top != 1 || o.Bottom != 23)
      return "the windows do not meet at the divider on column " + std::to_string(Ed.SplitCol);
    if (Ed.SplitCol < 8 || Ed.SplitCol > 72) return "the divider is on column " + std::to_string(Ed.SplitCol);
    for (int row = 1; row <= 23; ++row) {
      const uint8_t c = CellChar(Ed.SplitCol, row);
      if (c != 0xBA && c != 26 && c != 27) return "no divider on row " + std::to_string(row);
    }
  }
  const int x = WhereX(), y = WhereY();
  std::swap(Ed.Active, Ed.Other);
  GotoXY(Ed.Active.CursorX, Ed.Active.CursorY);
  std::string broken = BrokenInvariant();
  std::swap(Ed.Active, Ed.Other);
  GotoXY(x, y);
  return broken.empty() ? "" : "other file: " + broken;
}

// The characters of the texts as the observer holds them.
int64_t CharactersHeard() {
  int64_t n = 0;
  for (const auto& [id, text] : Seen.texts)
    for (const std::string& l : text.lines) n += static_cast<int64_t>(l.size());
  return n;
}

// Performs the keys given so far, command by command, checking after each;
// false (after a failure naming the replay) when something broke.
bool PerformAndCheck() {
  while (!Run.pending.empty() || HeadlessKeysLeft() > 0) {
    Run.answers = 0;
    Run.answerCap = RunLog::MinAnswerCap + CharactersHeard();
    if (HeadlessKeysLeft() == 0) TypeNext();  // the command's first key
    try {
      MainLoopStep();
    } catch (const HeadlessScriptDry&) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) screen += ScreenRow(row) + "\n";
      ADD_FAILURE() << "a command waits for a key, the screen:\n" << screen << Replay();
      return false;
    } catch (const HeadlessExit& e) {
      ADD_FAILURE() << "the program ended with code " << e.code << "\n" << Replay();
      return false;
    }
    std::string broken = BrokenInvariant();
    if (broken.empty()) broken = SplitBroken();
    if (broken.empty()) broken = CopyDiffers();
    if (!broken.empty()) {
      const FileState& f = Ed.Active;
      ADD_FAILURE() << broken << " (TopLine " << (f.TopLine ? f.TopLine->number : 0) << ", CurLine "
                    << (f.CurLine ? f.CurLine->number : 0) << ", LastLine " << (f.LastLine ? f.LastLine->number : 0)
                    << ", cursor " << WhereX() << "," << WhereY() << ", LeftCol " << f.LeftCol << ", LinesBefore "
                    << f.LinesBefore << ", NextFileLine " << f.NextFileLine << ")\n"
                    << Replay();
      return false;
    }
  }
  return true;
}

// A line with each run of blanks and tabs as one blank, none at its end: a
// tab of a long line stays a tab at one load and became blanks at another
// (the expansion stops short of the line length), and End drops the blanks
// after a line's end without a change.
std::string Spaced(const std::string& line) {
  std::string out;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank || out.empty() || out.back() != ' ') out += blank ? ' ' : c;
  }
  return WithoutEndBlanks(out);
}

// A saved line as a load gives it back, beside the line as it was shown when
// the text was read through: the same, or with blanks after it that the line
// in memory had lost to End. End drops them without marking the text
// changed, so a page-out that does not write the line leaves them in the
// overflow file, and the save copies the line from there.
bool ReadsBackAs(const std::string& reloaded, const std::string& shown) {
  return reloaded == shown || (reloaded.size() > shown.size() && reloaded.compare(0, shown.size(), shown) == 0 &&
          reloaded.find_first_not_of(' ', shown.size()) == std::string::npos);
}

// Two texts alike but for their blanks (Spaced).
std::string TextsDiffer(const std::vector<std::string>& want, const std::vector<std::string>& have) {
  if (want.size() != have.size())
    return std::to_string(have.size()) + " lines instead of " + std::to_string(want.size());
  for (size_t i = 0; i < want.size(); ++i)
    if (Spaced(want[i]) != Spaced(have[i]))
      return "line " + std::to_string(i + 1) + " is \"" + have[i] + "\" instead of \"" + want[i] + "\"";
  return "";
}

// Commands given by giveCommand, among more paging than in the small texts:
// long runs of vertical keys (one key at a time: painting gives way to a
// waiting PgUp or PgDn). False (after a failure) once a check fails.
bool PagedCommands(int commands, void (*giveCommand)()) {
  for (int i = 0; i < commands; ++i) {
    if (Chance(15)) {
      const KeyCode k = Chance(50) ? Key::PgDn : Chance(50) ? Key::PgUp : Key::Down;
      for (int n = Pick(3, 30); n > 0; --n) {
        Give(k);
        if (!PerformAndCheck()) return false;
      }
    } else {
      giveCommand();
      if (!PerformAndCheck()) return false;
    }
  }
  return true;
}

// Ctrl-Z until the active text's history is used up: the text is the one
// loaded and not Modified; then Ctrl-R as often: the text as it was before.
// False (after a failure) when either differs.
bool UndoAllAndRedo() {
  FileState& f = Ed.Active;
  auto it = Seen.texts.find(f.TextId);
  if (it == Seen.texts.end()) {
    ADD_FAILURE() << "the text was never opened\n" << Replay();
    return false;
  }
  const std::vector<std::string> loaded = it->second.loaded;
  const std::vector<std::string> before = WholeText(f);
  // A text larger than memory whose changes hold a tab or a line end is
  // left alone: paging may have changed such a line, and an undo that finds
  // it changed refuses.
  if (Seen.pagingChanges && !f.OverflowName.empty()) return true;
  const bool agreed = Run.agree;
  Run.agree = true;  // a page that gives up the block must not be refused
  const int steps = UndoSteps();
  const int redos = RedoSteps();  // undone by the run's own Ctrl-Z
  for (int i = 0; i < steps; ++i) {
    Give(Key::CtrlZ);
    if (!PerformAndCheck()) return false;
  }
  std::string why = UndoSteps() != 0 ? "an undo was not possible" : TextsDiffer(loaded, WholeText(f));
  if (why.empty() && steps > 0 && f.Modified) why = "Modified is still set";
  if (!why.empty()) {
    ADD_FAILURE() << f.FileName << " after " << steps << " undos: " << why << "\n" << Replay();
    return false;
  }
  for (int i = 0; i < steps; ++i) {
    Give(Key::CtrlR);
    if (!PerformAndCheck()) return false;
  }
  why = RedoSteps() != redos ? "a redo was not possible" : TextsDiffer(before, WholeText(f));
  if (!why.empty()) {
    ADD_FAILURE() << f.FileName << " after " << steps << " redos: " << why << "\n" << Replay();
    return false;
  }
  Run.agree = agreed;
  return true;
}

// A random line of up to len characters: letters, blanks, tabs, high bytes.
// UTF-8 text as the bytes of a text's table (a character it lacks as '?').
std::string TableBytesOf(const CharTable& t, const std::string& utf8) {
  std::string out;
  const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = u[i];
    const int len = u[i] < 0x80 ? 1 : DecodeUtf8(u + i, utf8.size() - i, cp);
    const int b = len <= 0 ? -1 : cp < 0x80 ? static_cast<int>(cp) : TableByte(t, cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    i += static_cast<size_t>(len > 0 ? len : 1);
  }
  return out;
}

// A line of maxLen characters at most: the alphabet, tabs and characters
// past ASCII (PC bytes, or with utf8 a few characters in UTF-8).
std::string RandomLine(int maxLen, bool utf8 = false) {
  static const char* const past[] = {"\xC3\xA9", "\xD0\xB6", "\xE2\x82\xAC", "\xCE\xBB"};  // é ж € λ
  std::string s;
  const int n = Chance(15) ? maxLen : Pick(0, maxLen);
  for (int i = 0; i < n; ++i) {
    const int r = Pick(1, 100);
    if (utf8 && r > 5 && r <= 15)
      s += past[Pick(0, 3)];
    else
      s += r <= 5 ? '\t' : r <= 15 ? static_cast<char>(Pick(128, 255)) : Alphabet[static_cast<size_t>(Pick(0, 6))];
  }
  return s;
}

std::vector<std::string> RandomText(int maxLen) {
  std::vector<std::string> lines;
  switch (Pick(0, 4)) {
    case 0:
      break;  // empty
    case 1:
      lines.push_back(RandomLine(maxLen));
      break;
    case 2:  // every line full
      for (int n = Pick(1, 40); n > 0; --n) lines.push_back(std::string(static_cast<size_t>(maxLen), 'a'));
      break;
    default:
      for (int n = Pick(2, 90); n > 0; --n) lines.push_back(RandomLine(Chance(70) ? 30 : maxLen));
      break;
  }
  return lines;
}

// The window of a run: the whole edit area, or the right half or the lower
// part of a split as F6 V and F6 H make it, with a small second text in the
// other window. ParkSecondText comes before the run's text is made or loaded
// (so that the text's memory is as it would be without it), SplitWindows
// after.
enum class RunWindow { Full, RightHalf, LowerPart };
RunWindow PickWindow() { return static_cast<RunWindow>(Pick(0, 2)); }

void ParkSecondText(RunWindow w) {
  if (w == RunWindow::Full) return;
  FileState& o = Ed.Other;
  for (const char* s : {"the other text", "in the other window"}) ASSERT_NE(AppendLine(o, s), nullptr);
  Renumber(o.TopLine, ChainFrom::First);
  o.CurLine = o.TopLine;
  o.FileName = "OTHER.TXT";
  o.CursorX = 1;
  o.CursorY = 1;
  TextOpened(o);
}

void SplitWindows(RunWindow w) {
  if (w == RunWindow::Full) return;
  // The split is made from the second text, so that the run's text goes to
  // the right or lower window when the files change places again.
  SwitchWindows();
  ScreenModeCommand(w == RunWindow::RightHalf ? Mode::Vertical : Mode::Horizontal);
  SwitchWindows();
  const WindowGeom& a = Ed.Active.Win;
  if (w == RunWindow::RightHalf)
    ASSERT_TRUE(a.Left == Ed.SplitCol && a.Right == 80 && a.Top == 1 && a.Bottom == 23) << "not the right half";
  else
    ASSERT_TRUE(a.Top == Ed.SplitRow + 1 && a.Bottom == 23 && a.Left == 0 && a.Right == 80) << "not the lower part";
}

void SetLineLength(int n) {
  Ed.MaxLineLen = n;
  Ed.LineRecSize = n + 11;
}

#ifdef RIX_ASAN
// A sanitizer report ends the program before the test can say which keys
// led to it.
void ReplayOnDeath() { fprintf(stderr, "%s\n", Replay().c_str()); }
#endif

void StartRun(uint32_t seed) {
#ifdef RIX_ASAN
  static const bool registered = (__sanitizer_set_death_callback(ReplayOnDeath), true);
  (void)registered;
#endif
  Run = RunLog{};
  Run.seed = seed;
  Run.rng.seed(seed);
  HeadlessOnDry(AnswerWait);
  Seen = Observer{};
  AddTextListener(Observe);
}

class RandomKeysTest : public EditorTest {
 protected:
  void TearDown() override {
    RemoveTextListener(Observe);
    EditorTest::TearDown();
  }
};

TEST_F(RandomKeysTest, InvariantsHoldAfterEveryCommand) {
  static const int lengths[] = {80, 120, 240};
  const int runs = Runs(160), commands = 120;
  for (int run = 0; run < runs; ++run) {
    const uint32_t seed = FirstSeed(1000u) + static_cast<uint32_t>(run);
    TearDown();
    SetUp();
    StartRun(seed);
    ::Run.undoKeys = true;
    SetLineLength(lengths[Pick(0, 2)]);
    const RunWindow window = PickWindow();
    ParkSecondText(window);
    MakeText(RandomText(Ed.MaxLineLen));
    TextOpened(Ed.Active);
    SplitWindows(window);
    PaintActiveWindow();
    // Every tenth run takes everything back and gives it again after every command.
    const bool everyCommand = run % 10 == 0;
    for (int i = 0; i < commands; ++i) {
      GiveCommand();
      if (!PerformAndCheck()) return;
      if (everyCommand && !UndoAllAndRedo()) return;
    }
    if (!UndoAllAndRedo()) return;
  }
}

// Two files: the same keys among switches, screen modes, divider moves,
// compares and linked moves, with both windows checked after every command.
TEST_F(RandomKeysTest, TwoFilesKeepTheInvariantsOfBothWindows) {
  static const int lengths[] = {80, 120, 240};
  const int runs = Runs(120), commands = 150;
  for (int run = 0; run < runs; ++run) {
    const uint32_t seed = FirstSeed(9000u) + static_cast<uint32_t>(run);
    TearDown();
    SetUp();
    StartRun(seed);
    ::Run.undoKeys = true;
    SetLineLength(lengths[Pick(0, 2)]);
    MakeText(RandomText(Ed.MaxLineLen), "OTHER.TXT");
    TextOpened(Ed.Active);
    Ed.Other = Ed.Active;
    Ed.Other.CursorX = 1;
    Ed.Other.CursorY = 1;
    Ed.Active = FileState{};
    MakeText(RandomText(Ed.MaxLineLen), "MINE.TXT");
    TextOpened(Ed.Active);
    PaintActiveWindow();
    const bool everyCommand = run % 10 == 0;
    for (int i = 0; i < commands; ++i) {
      GiveTwoFilesCommand();
      if (!PerformAndCheck()) return;
      if (everyCommand && !UndoAllAndRedo()) return;
    }
    // Each text's history is its own.
    if (!UndoAllAndRedo()) return;
    if (Ed.Other.TopLine) {
      Give(Key::F5);
      if (!PerformAndCheck() || !UndoAllAndRedo()) return;
    }
  }
}

// The stores of both texts, for a failure's report.
std::string StoreState() {
  std::ostringstream o;
  for (const FileState* f : {&Ed.Active, &Ed.Other}) {
    if (!f->TopLine) continue;
    o << f->FileName << ": TopLine " << f->TopLine->number << ", CurLine " << f->CurLine->number << ", LastLine "
      << f->LastLine->number << ", LinesBefore " << f->LinesBefore << ", NextFileLine " << f->NextFileLine
      << ", TotalLines " << f->TotalLines << (f->BlockMarked ? ", block marked" : "") << "\n";
  }
  o << "room for " << HeapFreeBytes() / static_cast<uint32_t>(Ed.LineRecSize) << " line records\n";
  return o.str();
}

// Texts larger than memory: the same keys with the overflow store paging and
// dropping lines, then the text saved and loaded again.
class RandomKeysOverflowTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.UseOverflow = true;
    Settings.FileLineNumbers = false;
    Settings.Compression = false;
    Settings.WorkSpace = 20;
    Settings.OverflowRecs = 20;
  }
  void TearDown() override {
    RemoveTextListener(Observe);
    if (filler_) HeapRelease(filler_, fillerSize_);
    filler_ = nullptr;
    DeleteOverflowFiles();
    FilesTest::TearDown();
  }

  // Leaves memory for about `lines` line records.
  void LeaveRoomFor(int lines) {
    const uint32_t keep = static_cast<uint32_t>(lines * Ed.LineRecSize);
    fillerSize_ = HeapMaxAvail() - keep;
    filler_ = HeapGet(fillerSize_, 1);
    ASSERT_NE(filler_, nullptr);
  }

  // Pages from the first line of the text to its last with PgUp and Down, as
  // a user would read it, and returns the lines met.
  std::vector<std::string> ReadThrough() {
    FileState& f = Ed.Active;
    std::vector<std::string> out;
    ::Run.agree = true;  // a page that gives up the block must not be refused
    for (int guard = 0; f.LinesBefore > 0 || f.TopLine->prev; ++guard) {
      if (guard > 100000) {
        ADD_FAILURE() << "PgUp does not reach the first line\n" << StoreState() << Replay();
        return out;
      }
      Give(Key::PgUp);
      if (!PerformAndCheck()) return out;
    }
    Give(Key::CtrlHome);
    if (!PerformAndCheck()) return out;
    out.push_back(LineText(f.CurLine));
    while (f.CurLine->next || f.NextFileLine != 0) {
      const int32_t at = f.LinesBefore + f.CurLine->number;
      Give(Key::Down);
      if (!PerformAndCheck()) return out;
      if (f.LinesBefore + f.CurLine->number != at + 1) {
        ADD_FAILURE() << "Down went from text line " << at << " to " << f.LinesBefore + f.CurLine->number << "\n" << StoreState()
                      << Replay();
        return out;
      }
      out.push_back(LineText(f.CurLine));
    }
    return out;
  }

  // One run of each case below; undoKeys puts Ctrl-Z and Ctrl-R among the
  // commands (off for seeds kept for what they once did).
  // The file of the one-text case: a DOS text of the PC's bytes, or a UTF-8
  // text with LF line ends (the host's texts).
  enum class Soak { DosText, Utf8Lf };
  void OneTextRun(uint32_t seed, bool undoKeys, Soak soak = Soak::DosText);
  // With Soak::Utf8Lf the first text is a UTF-8 text with LF line ends,
  // the second a DOS text of PC bytes.
  void TwoTextsRun(uint32_t seed, bool undoKeys, Soak soak = Soak::DosText);
  // Runs kept for what they once did (run(seed) with the undo keys off),
  // each named in a failure, until the first that fails.
  template <typename Run>
  void KeptRuns(std::initializer_list<uint32_t> seeds, Run run) {
    for (const uint32_t seed : seeds) {
      if (HasFailure()) return;
      SCOPED_TRACE("seed " + std::to_string(seed));
      run(seed);
    }
  }

  void* filler_ = nullptr;
  uint32_t fillerSize_ = 0;
};

// One run of the one-text case: the keys with paging, then the text read
// through, saved under its own name, loaded again and read through again.
void RandomKeysOverflowTest::OneTextRun(uint32_t seed, bool undoKeys, Soak soak) {
  static const int lengths[] = {80, 120, 240};
  const int commands = 250;
  TearDown();
  SetUp();
  StartRun(seed);
  ::Run.undoKeys = undoKeys;
  SetLineLength(lengths[Pick(0, 2)]);
  const RunWindow window = PickWindow();
  ParkSecondText(window);
  std::string bytes;
  const int lineCount = Pick(400, 900);
  const bool utf8 = soak == Soak::Utf8Lf;
  for (int i = 0; i < lineCount; ++i)
    bytes += std::to_string(i + 1) + (utf8 ? " \xC3\xA9" : " ") + RandomLine(Pick(0, 3) ? 20 : Ed.MaxLineLen - 6, utf8) +
             (utf8 ? "\n" : "\r\n");
  WriteFile("soak.txt", bytes);
  LeaveRoomFor(Pick(90, 160));
  HeadlessOnDry(AnswerWait);  // loading says "Creating overflow file!" and may alert
  ASSERT_TRUE(LoadFromCommandLine("soak.txt")) << Replay();
  ASSERT_FALSE(Ed.Active.OverflowName.empty()) << "the text fits into memory; " << Replay();
  ASSERT_EQ(Ed.Active.Form, utf8 ? TextForm::Utf8 : TextForm::Pc) << Replay();
  SplitWindows(window);
  PaintActiveWindow();
  if (!PagedCommands(commands, GiveCommand)) return;
  if (!UndoAllAndRedo()) return;
  const std::vector<std::string> shown = ReadThrough();
  if (HasFailure()) return;

  // F3 under the file's own name, then the saved file loaded again.
  Give(Key::F3);
  Give(Key::Enter);
  if (!PerformAndCheck()) return;
  ASSERT_FALSE(Ed.Active.Modified) << "the save failed\n" << Replay();
  // A pasted Ctrl-Z ends the saved file at its next load (the save said so).
  const bool readsBackAlike = Ed.Active.UnsoundLines == 0;
  const CharTable shownChars = Ed.Active.Chars;  // a UTF-8 text's bytes, for the compare
  FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
  DeleteOverflowFiles();
  const WindowGeom win = Ed.Active.Win;
  Ed.Active = FileState{};  // a fresh file in the same window
  Ed.Active.Win = win;
  Ed.BlockStart = Ed.BlockEnd = nullptr;
  if (!readsBackAlike) return;
  ASSERT_TRUE(LoadFromCommandLine("soak.txt")) << Replay();
  PaintActiveWindow();
  std::vector<std::string> reloaded = ReadThrough();
  if (HasFailure()) return;
  ASSERT_EQ(reloaded.size(), shown.size()) << Replay();
  // The load gives a UTF-8 text's characters bytes of its own table: each
  // reloaded character as the byte the text shown had for it.
  if (utf8)
    for (std::string& line : reloaded)
      for (char& c : line)
        if (static_cast<uint8_t>(c) >= 128) {
          const int b = TableByte(shownChars, TableCodePoint(Ed.Active.Chars, static_cast<uint8_t>(c)));
          if (b >= 0) c = static_cast<char>(b);
        }
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_TRUE(ReadsBackAs(reloaded[i], AsLoaded(shown[i])))
        << "text line " << i + 1 << " reads back as \"" << reloaded[i] << "\", shown as \"" << shown[i] << "\"\n"
        << Replay();
}

TEST_F(RandomKeysOverflowTest, PagingKeepsTheInvariantsAndTheSavedTextIsTheTextShown) {
  const int runs = Runs(8);
  for (int run = 0; run < runs && !HasFailure(); ++run) OneTextRun(FirstSeed(5000u) + static_cast<uint32_t>(run), true);
}

// The same in a UTF-8 text with LF line ends and tabs: its edited lines are
// compressed too, and a long one once came back from the overflow file with
// a tab that the page-in left as it was (seed 5000).
TEST_F(RandomKeysOverflowTest, AUtf8TextWithLfLineEndsPagesAndSavesAsShown) {
  const int runs = Runs(4);
  for (int run = 0; run < runs && !HasFailure(); ++run)
    OneTextRun(FirstSeed(5000u) + static_cast<uint32_t>(run), true, Soak::Utf8Lf);
}

// Seeds of the one-text case that once failed the compare of the saved text
// with the text shown: End had dropped the blanks after a line's end, and a
// page-out that did not write the line kept them in the overflow file, which
// the save copies (ReadsBackAs).
TEST_F(RandomKeysOverflowTest, OneTextRunsWhereEndDroppedBlanksThatTheSaveKept) {
  KeptRuns({1206722u, 1306614u, 1405092u, 1506912u}, [this](uint32_t seed) { OneTextRun(seed, false); });
}

// A seed whose replace-all of the wildcard with questions asks once for each
// of the text's 52607 characters, paging as it goes: more answers than a
// small text has characters, and lines whose tabs paging expanded meet the
// replacements in the middle of the command.
TEST_F(RandomKeysOverflowTest, OneTextRunWhereAReplaceAllAsksForEveryCharacter) { OneTextRun(1005049u, false); }

// Two texts larger than memory at once: the two-file keys with paging in
// both; then each text is saved, loaded again and read through.
void RandomKeysOverflowTest::TwoTextsRun(uint32_t seed, bool undoKeys, Soak soak) {
  const int commands = 250;
  TearDown();
  SetUp();
  StartRun(seed);
  ::Run.undoKeys = undoKeys;
  SetLineLength(Chance(50) ? 80 : 120);
  for (const char* name : {"one.txt", "two.txt"}) {
    std::string bytes;
    const int lineCount = Pick(400, 900);
    const bool utf8 = soak == Soak::Utf8Lf && name[1] == 'n';
    for (int i = 0; i < lineCount; ++i)
      bytes += std::to_string(i + 1) + (utf8 ? " \xC3\xA9" : " ") + RandomLine(Pick(0, 3) ? 20 : 40, utf8) +
               (utf8 ? "\n" : "\r\n");
    WriteFile(name, bytes);
  }
  LeaveRoomFor(Pick(180, 260));
  HeadlessOnDry(AnswerWait);
  ASSERT_TRUE(LoadFromCommandLine("one.txt")) << Replay();
  Give(Key::F5);
  GiveText("two.txt");
  Give(Key::Enter);
  if (!PerformAndCheck()) return;
  ASSERT_EQ(Ed.Other.FileName, "ONE.TXT") << Replay();
  ASSERT_GT(Ed.Active.NextFileLine + Ed.Other.NextFileLine, 0) << "both texts fit into memory; " << Replay();
  if (!PagedCommands(commands, GiveTwoFilesCommand)) return;
  // Each text as the user reads it is the text its save writes, after
  // everything in it was taken back and given again.
  for (int file = 0; file < 2; ++file) {
    if (!UndoAllAndRedo()) return;
    const std::vector<std::string> shown = ReadThrough();
    if (HasFailure()) return;
    const std::string name = Ed.Active.FileName;
    Give(Key::F3);
    Give(Key::Enter);
    if (!PerformAndCheck()) return;
    ASSERT_FALSE(Ed.Active.Modified) << "the save failed: " << name << "\n" << Replay();
    std::ifstream in(HostPath(name), std::ios::binary);
    std::vector<std::string> saved;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A UTF-8 text's characters as the bytes its table gives them.
      if (Ed.Active.Form == TextForm::Utf8) line = TableBytesOf(Ed.Active.Chars, line);
      // Lines never in memory keep their tabs; a load expands them.
      ExpandTabStops(line, Ed.MaxLineLen);
      saved.push_back(line.substr(0, static_cast<size_t>(Ed.MaxLineLen)));
    }
    ASSERT_EQ(saved.size(), shown.size()) << name << "\n" << Replay();
    for (size_t i = 0; i < shown.size(); ++i)
      ASSERT_TRUE(ReadsBackAs(saved[i], AsLoaded(shown[i])))
          << name << " line " << i + 1 << " reads back as \"" << saved[i] << "\", shown as \"" << shown[i] << "\"\n"
          << Replay();
    Give(Key::F5);
    if (!PerformAndCheck()) return;
  }
}

// The same with a UTF-8 text beside a DOS text: blocks go between the two
// forms, converted or refused.
TEST_F(RandomKeysOverflowTest, AUtf8TextBesideADosTextPageApartAndSaveWhole) {
  const int runs = Runs(4);
  for (int run = 0; run < runs && !HasFailure(); ++run)
    TwoTextsRun(FirstSeed(7000u) + static_cast<uint32_t>(run), true, Soak::Utf8Lf);
}

TEST_F(RandomKeysOverflowTest, TwoTextsLargerThanMemoryPageApartAndSaveWhole) {
  const int runs = Runs(8);
  for (int run = 0; run < runs && !HasFailure(); ++run) TwoTextsRun(FirstSeed(7000u) + static_cast<uint32_t>(run), true);
}

// Seeds whose runs once left one text with a line or two of memory, the
// other holding the rest, so that Down or PgUp on it stopped paging.
TEST_F(RandomKeysOverflowTest, TwoTextsWhereOneTextOnceStarvedTheOther) {
  KeptRuns({707172u, 707203u, 407287u, 107130u}, [this](uint32_t seed) { TwoTextsRun(seed, false); });
}

// Seeds of the two-text case reported to fail the compare of a saved text
// with the text shown (a line saved with blanks after it, as the one-text
// seeds above did); they did not fail here, alone or after the runs before
// them, and are kept so that they go on saving what is shown.
TEST_F(RandomKeysOverflowTest, TwoTextsRunsOnceReportedToSaveBlanksNotShown) {
  KeptRuns({1009234u, 1207164u, 1307120u, 1408042u, 1507945u}, [this](uint32_t seed) { TwoTextsRun(seed, false); });
}

// A seed whose paste ran out of memory after making room had written the
// text out (Modified off): the paste's join of the text after the cursor
// was then dropped by the next page-out, the lines as they were came back.
TEST_F(RandomKeysOverflowTest, TwoTextsRunWhereAPasteOutOfMemoryKeepsItsJoin) { TwoTextsRun(1207022u, false); }

// A seed whose end-of-run undo met a pasted line that paging had left alone
// in memory (the other text holding the rest) and refused to remove it.
TEST_F(RandomKeysOverflowTest, TwoTextsRunWhereAnUndoRemovesALineAloneInMemory) { TwoTextsRun(1207011u, false); }

}  // namespace
