// Saving the text: the "Save file: " dialog, the writer of the whole text
// (also the overflow store's writer), blank compression and the write check.
//
// A save by the user never writes over the file it replaces: the text goes to
// a new file beside it, flushed to disk, and only then does the old file
// become the backup and the new one take its name. A save that fails
// anywhere leaves the file on disk as it was and the text marked as changed.
#include "editor/files/save.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/dosfile.h"
#include "common/file_identity.h"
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

#if defined(__SSE2__)
// Bit k is set where p[k] is a blank, for the 16 bytes at p.
uint32_t BlankMask(const char* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
}
#endif

// Without a trailing blank or two blanks in a row there is nothing to drop
// or to turn into a tab: most lines pass untouched, which keeps long saves
// fast. The pairs are looked for 16 bytes at a time where the processor can.
bool HasBlanksToCompress(const char* s, size_t n) {
  if (n == 0) return false;
  if (s[n - 1] == ' ') return true;
#if defined(__SSE2__)
  if (n < 16) {
    char padded[16] = {};
    std::memcpy(padded, s, n);
    uint32_t m = BlankMask(padded);
    return (m & (m << 1)) != 0;
  }
  uint32_t carry = 0;  // bit 0 set when the byte before the block is a blank
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint32_t m = BlankMask(s + i);
    if (m & ((m << 1) | carry)) return true;
    carry = m >> 15;
  }
  // The last 16 bytes again, overlapping what was seen: they hold every pair
  // that reaches past the blocks.
  if (i < n) {
    uint32_t m = BlankMask(s + n - 16);
    return (m & (m << 1)) != 0;
  }
  return false;
#else
  for (size_t i = 1; i < n; ++i)
    if (s[i] == ' ' && s[i - 1] == ' ') return true;
  return false;
#endif
}

// The length with its CR LF of the line at p, when it is whole in the n
// bytes there and written out exactly as it stands; 0 otherwise.
size_t PlainLineLength(const uint8_t* p, size_t n) {
  const bool compress = Settings.Compression;
#if defined(__SSE2__)
  // One pass finds the CR and, before it, tabs and pairs of blanks.
  const __m128i cr = _mm_set1_epi8(13), tab = _mm_set1_epi8(9), blank = _mm_set1_epi8(' ');
  uint32_t carry = 0;  // bit 0: the byte before the block is a blank
  for (size_t i = 0; i + 16 <= n && i <= TextLineMax; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    uint32_t mcr = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    uint32_t mtab = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
    uint32_t mb = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    uint32_t before = 0xFFFF;  // the bytes of the line in this block
    size_t len = 0;
    if (mcr) {
      unsigned k = static_cast<unsigned>(__builtin_ctz(mcr));
      before = (1u << k) - 1;
      len = i + k;
    }
    if (mtab & before) return 0;
    if (compress && (mb & ((mb << 1) | carry) & before)) return 0;
    if (mcr) {
      if (len > TextLineMax || len + 1 >= n || p[len + 1] != 10) return 0;
      if (compress && len > 0 && p[len - 1] == ' ') return 0;
      return len + 2;
    }
    carry = mb >> 15;
  }
  return 0;
#else
  const void* crp = std::memchr(p, 13, std::min(n, TextLineMax + 1));
  if (!crp) return 0;
  size_t len = static_cast<size_t>(static_cast<const uint8_t*>(crp) - p);
  if (len + 1 >= n || p[len + 1] != 10) return 0;
  const char* s = reinterpret_cast<const char*>(p);
  if (std::memchr(s, 9, len)) return 0;
  if (compress && HasBlanksToCompress(s, len)) return 0;
  return len + 2;
#endif
}

// Blank compression of s[0..n) into out (room for n characters); returns the
// length written. Works from the last position down, as the quoted stretches
// are counted from the end of the line; every decision looks only at
// characters at or before the position, so the kept characters can be laid
// down from the back of out and moved to its front at the end.
size_t CompressBlanks(const char* s, size_t n, char* out) {
  while (n > 0 && s[n - 1] == ' ') --n;  // trailing blanks go
  size_t w = n;  // out[w..n) holds the result so far
  bool pending = false, outside = true;
  for (size_t i = n; i >= 1; --i) {
    char c = s[i - 1];
    if (c == '\'' || c == 22) outside = !outside;
    if (i % 8 == 0) {
      if (c == ' ' && s[i - 2] == ' ' && outside) {
        c = '\t';
        pending = true;
      } else {
        pending = false;
      }
    } else if (pending && outside && c == ' ') {
      continue;  // a blank taken into the tab after it
    } else {
      pending = false;
    }
    out[--w] = c;
  }
  if (w > 0) std::memmove(out, out + w, n - w);
  return n - w;
}

bool SameName(const std::string& a, const std::string& b) { return UpperCaseName(a) == UpperCaseName(b); }

// The host file a save under the text's own name goes to: the one it was
// loaded from, whatever the name may name by now.
std::string OwnHostPath(const FileState& f, const std::string& name) {
  return f.Host.path.empty() ? TakeHostFile(name).path : f.Host.path;
}

void WriteOneLine(const char* text, size_t n) {
  NoteOverflowLine(IoChannel);  // a new overflow file indexes its lines
  WriteFileLine(IoChannel, text, n);
}

void WriteOneLine(const std::string& text) { WriteOneLine(text.data(), text.size()); }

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
  OpenHeldText(OverflowChannel, f.Overflow, false);
  if (CheckWrite('0')) return true;
  for (int32_t i = 0; i < f.LinesBefore; ++i) {
    // Lines that need no change go across in bulk.
    i += static_cast<int32_t>(CopyPlainLines(OverflowChannel, IoChannel, f.LinesBefore - i));
    if (PeekIoResult() != 0 && CheckWrite(IoChannel.failed ? '2' : '1')) return true;
    if (i >= f.LinesBefore) break;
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
    OpenHeldText(OverflowChannel, f.Overflow, false);
    if (CheckWrite('4')) return true;
    skip = f.NextFileLine - 1;
  }
  for (int32_t i = 0; i < skip && !EofText(OverflowChannel); ++i) {
    ReadTextLine(OverflowChannel, Ed.LineBuffer);
    if (CheckWrite('5')) return true;
  }
  for (;;) {
    count += static_cast<int32_t>(CopyPlainLines(OverflowChannel, IoChannel, INT64_MAX));
    if (PeekIoResult() != 0 && CheckWrite(IoChannel.failed ? '6' : '5')) return true;
    if (EofText(OverflowChannel)) break;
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
bool OpenUserOutput(const std::string& target, const std::string& hostPath) {
  IoResult();
  const HostKind kind = HostKindOf(hostPath);
  if (kind == HostKind::Directory) {
    Alert("Cannot create file: " + IoErrorText(5));
    return false;
  }
  if (kind == HostKind::Special) {
    // A device or a pipe is never replaced by a plain file.
    Alert("Not a regular file -- save refused!");
    return false;
  }
  BeginSafeSaveAt(IoChannel, target, hostPath);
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

// Opens the next overflow file, which the overflow store has just created.
bool OpenOverflowOutput(const std::string& target) {
  AssignText(IoChannel, target);
  OpenHeldText(IoChannel, NextOverflow, true);
  int r = IoResult();
  if (r != 0) {
    if (IsOpen(IoChannel)) CloseText(IoChannel);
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
  std::string s(text.size(), '\0');
  s.resize(CompressBlanks(text.data(), text.size(), s.data()));
  return s;
}

void WriteFileLine(TextChannel& ch, const char* text, size_t n) {
  if (!Settings.Compression || !HasBlanksToCompress(text, n)) {
    WriteTextLine(ch, text, n);
    return;
  }
  char small[256];
  std::string large;
  char* out = small;
  if (n > sizeof small) {
    large.resize(n);
    out = large.data();
  }
  WriteTextLine(ch, out, CompressBlanks(text, n, out));
}

int64_t CopyPlainLines(TextChannel& in, TextChannel& out, int64_t limit) {
  int64_t copied = 0;
  while (copied < limit) {
    const uint8_t* data;
    size_t avail = TextBuffered(in, &data);
    if (avail == 0) break;
    // A line whose start the index records is copied alone, after it is noted.
    const int64_t budget = std::min(limit - copied, std::max<int64_t>(LinesBeforeIndexEntry(), 1));
    const bool indexed = LinesBeforeIndexEntry() == 0;
    size_t used = 0;
    int64_t lines = 0;
    while (lines < budget) {
      size_t len = PlainLineLength(data + used, avail - used);
      if (len == 0) break;
      used += len;
      ++lines;
    }
    if (lines == 0) break;
    if (indexed) NoteOverflowLine(out);
    WriteTextBytes(out, reinterpret_cast<const char*>(data), used);
    TextSkip(in, used);
    NoteOverflowLinesPassed(indexed ? lines - 1 : lines);
    copied += lines;
    if (PeekIoResult() != 0) break;
  }
  return copied;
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
      // The next overflow file stays held; the overflow store deletes it.
      CloseText(IoChannel);
      break;
    case OutputKind::None:
      CloseText(IoChannel);
      break;
  }
  Run.output = OutputKind::None;
  CloseText(OverflowChannel);
  CheckIO(IoCheck::Drop);
  return true;
}

bool WriteText(LineRec* first) {
  FileState& f = Ed.Active;
  if (WriteLinesBefore()) return true;
  for (LineRec* l = first; l; l = l->next) {
    WriteOneLine(reinterpret_cast<const char*>(l->text), l->len);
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
      CheckIO(IoCheck::Drop);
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
    bool cancelled = false;
    for (;;) {
      const InputAnswer a = InputLine("Save file: ", name, 1, MessageRow, 64, attr);
      cancelled = a.end == InputEnd::Esc;
      if (cancelled) break;
      answer = a.AsText().substr(0, 64);
      if (ValidFileName(answer)) break;
      ShowMessage(attr, "Invalid file name!", false, true);
    }
    if (cancelled) {
      Run.last = SaveOutcome::Cancelled;
    } else if (f.WindowLost) {
      // Memory holds a stand-in for lines the overflow file could not give:
      // any save would put it in their place.
      Alert("Overflow file not readable -- save refused!");
      Run.last = SaveOutcome::Refused;
    } else if (SameName(answer, name)) {
      if (Settings.UseOverflow && !OverflowIntact(f)) {
        // The overflow file no longer holds what the store wrote into it:
        // the text is not whole, and the user's file keeps what it has.
        Alert("Overflow file not readable -- save refused!");
        Run.last = SaveOutcome::Refused;
      } else if (f.Partial) {
        // The text is only the front of the file: writing it over the file
        // would throw the rest of the file away.
        Alert("Partial file: save under another name!");
        Run.last = SaveOutcome::Refused;
      } else if (!OpenUserOutput(answer, OwnHostPath(f, answer))) {
        Run.last = SaveOutcome::Failed;
      } else if (WriteAndFinish(answer, secondName, false)) {
        Run.last = SaveOutcome::Failed;
      } else {
        RetakeHostFile(f.Host);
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
      if (!OpenUserOutput(answer, TakeHostFile(answer).path)) {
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
