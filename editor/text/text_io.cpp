// The editor's text I/O over the platform's text channels.
#include "editor/text/text_io.h"

#include <algorithm>
#include <cstring>

#include "common/ioresult.h"
#include "common/platform.h"
#include "common/tabs.h"
#include "config/settings.h"
#include "editor/text/line_tabs.h"
#include "editor/text/text_scan.h"

TextChannel IoChannel;
TextChannel OverflowChannel;

namespace {

constexpr uint8_t CR = 13, LF = 10, CtrlZ = 26;

// With the channels' own 12000-byte buffers a 1 GB save spends about half its
// time in system calls. 64 KB per call is the measured best: larger buffers
// no longer stay in the processor's cache while a block is read, scanned and
// written, and a load of 1 GB became four times slower with 1 MB.
// On cache lines, as the decoder of UTF-8 writes them 64 bytes at a time.
alignas(64) uint8_t IoBuffer[TextIoBufferSize];
alignas(64) uint8_t OverflowBuffer[TextIoBufferSize];
const bool BuffersSet = (SetTextBuffer(IoChannel, IoBuffer, sizeof IoBuffer),
                         SetTextBuffer(OverflowChannel, OverflowBuffer, sizeof OverflowBuffer), true);

struct IndexBuild {
  const TextChannel* out = nullptr;  // the channel whose lines are indexed; nullptr while none
  int32_t lines = 0;
  std::vector<uint64_t> offsets;
};
IndexBuild Index;

// Called before each line written line by line to ch.
void NoteLine(const TextChannel& ch) {
  if (Index.out != &ch) return;
  if (Index.lines % LineIndexStep == 0) Index.offsets.push_back(TextTell(ch));
  ++Index.lines;
}

// Lines that may go to ch in bulk before the next one whose start the index
// records (no limit when ch is not indexed); 0 when the next line is one.
int64_t LinesBeforeIndexEntry(const TextChannel& ch) {
  if (Index.out != &ch) return INT64_MAX;
  int32_t r = Index.lines % LineIndexStep;
  return r == 0 ? 0 : LineIndexStep - r;
}

void Count(TextReadTally* tally, LineEnds ends, int64_t n) {
  if (!tally || n == 0) return;
  (ends == LineEnds::CrLf ? tally->crLf : tally->lf) += n;
  tally->lastUnended = false;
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

bool Marked(const uint8_t* marks, size_t i) { return (marks[i / 8] >> (i % 8)) & 1; }

// The expansion of ExpandTabStops, noting in marks the blanks each tab became.
int ExpandMarking(std::string& line, int maxLineLen, uint8_t* marks) {
  for (;;) {
    size_t p = line.find('\t');
    if (p == std::string::npos) return 0;
    if (static_cast<int>(line.size()) >= maxLineLen - 8) return static_cast<int>(p) + 1;
    const size_t n = 8 - p % 8;
    line.replace(p, 1, std::string(n, ' '));
    for (size_t i = p; i < p + n && i < 256; ++i) marks[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
}

// Writes the characters and the line end in one piece.
void WriteWithEnd(TextChannel& ch, const char* text, size_t n, LineEnds ends) {
  char line[TextLineMax + 3];
  if (n > TextLineMax) {
    WriteTextBytes(ch, text, n);
    if (ends == LineEnds::CrLf)
      WriteTextBytes(ch, "\r\n", 2);
    else
      WriteTextBytes(ch, "\n", 1);
    return;
  }
  std::memcpy(line, text, n);
  if (ends == LineEnds::CrLf) line[n++] = static_cast<char>(CR);
  line[n++] = static_cast<char>(LF);
  WriteTextBytes(ch, line, n);
}

}  // namespace

LineEnds NewTextEnds() { return NewTextsUseCrLf() ? LineEnds::CrLf : LineEnds::Lf; }

LineEnds MajorityEnds(const TextReadTally& t) {
  if (t.lf == 0 && t.crLf == 0) return NewTextEnds();
  return t.lf > t.crLf ? LineEnds::Lf : LineEnds::CrLf;
}

bool MixedEnds(const TextReadTally& t) { return t.lf > 0 && t.crLf > 0; }

void ReadLine(TextChannel& ch, std::string& line, TextReadTally* tally) {
  line.clear();
  // Up to one character more than a line holds is kept, so that a CR in
  // that place can still turn out to be part of the line end.
  size_t total = 0;
  uint8_t last = 0;
  for (;;) {
    const uint8_t* data;
    const size_t n = TextBuffered(ch, &data);
    if (n == 0) {
      // The end of the text (or a read error, left pending) before a line end.
      if (tally && total > 0) tally->lastUnended = true;
      break;
    }
    const void* lfp = std::memchr(data, LF, n);
    const size_t k = lfp ? static_cast<size_t>(static_cast<const uint8_t*>(lfp) - data) : n;
    const size_t room = TextLineMax + 1 - std::min(line.size(), TextLineMax + 1);
    line.append(reinterpret_cast<const char*>(data), std::min(room, k));
    if (k > 0) last = data[k - 1];
    total += k;
    if (!lfp) {
      TextSkip(ch, k);
      continue;
    }
    TextSkip(ch, k + 1);
    const bool crLf = last == CR;
    Count(tally, crLf ? LineEnds::CrLf : LineEnds::Lf, 1);
    if (crLf) {
      --total;
      if (line.size() > total) line.pop_back();
    }
    break;
  }
  if (total > TextLineMax) {
    line.resize(TextLineMax);
    if (tally) tally->cut = true;
  }
  if (tally && !tally->tabs && line.find('\t') != std::string::npos) tally->tabs = true;
}

int ExpandTabs() {
  int left = ExpandTabStops(Ed.LineBuffer, Ed.MaxLineLen);
  if (left) Ed.TabsLeft = true;
  return left;
}

std::string CompressTabs(const std::string& text) {
  std::string s(text.size(), '\0');
  s.resize(CompressBlanks(text.data(), text.size(), s.data()));
  return s;
}

namespace {

// line, as read, into l: its tabs expanded and marked, cut to MaxLineLen,
// its read hash. Returns the position of a tab left (0: none).
int StoreAsRead(LineRec* l, std::string& line) {
  uint8_t marks[sizeof l->readTabs] = {};
  const int left = ExpandMarking(line, Ed.MaxLineLen, marks);
  StoreLineText(l, line);  // keeps the first MaxLineLen characters
  for (size_t i = l->len; i < sizeof marks * 8; ++i) marks[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
  std::memcpy(l->readTabs, marks, sizeof marks);
  l->readHash = l->tabsHash = LineHash(l->text, l->len);
  return left;
}

}  // namespace

bool StoreReadLine(LineRec* l) {
  if (StoreAsRead(l, Ed.LineBuffer)) Ed.TabsLeft = true;
  return static_cast<int>(Ed.LineBuffer.size()) > Ed.MaxLineLen;
}

LineRec RecordAsRead(std::string line) {
  LineRec l{};
  StoreAsRead(&l, line);
  return l;
}

LineRules RulesOf(const FileState& f) {
  return LineRules{f.Ends, Settings.Compression && (f.Ends == LineEnds::CrLf || f.TabsAtLoad)};
}

size_t LayOutBlanks(const char* s, size_t n, const uint8_t* marks, bool compress, char* out) {
  const auto tabBlank = [&](size_t i) { return marks && s[i] == ' ' && Marked(marks, i); };
  // Trailing blanks go with compression, the blanks of a tab excepted.
  if (compress)
    while (n > 0 && s[n - 1] == ' ' && !tabBlank(n - 1)) --n;
  // Quoted stretches, inside which compression makes no tab, are counted
  // from the end of the line.
  bool outside[TextLineMax + 1];
  if (compress) {
    bool state = true;
    for (size_t i = n; i-- > 0;) {
      if (s[i] == '\'' || s[i] == 22) state = !state;
      outside[i] = state;
    }
  }
  size_t w = 0;
  for (size_t cell = 0; cell < n; cell += 8) {
    const size_t stop = cell + 8;
    size_t from = stop;  // where the cell's tab begins; stop: no tab
    if (stop <= n) {
      size_t blanks = stop, tab = stop;
      while (blanks > cell && s[blanks - 1] == ' ') --blanks;
      while (tab > blanks && tabBlank(tab - 1)) --tab;
      if (compress && stop - blanks >= 2 && outside[stop - 1])
        from = blanks;
      else
        from = tab;
    }
    const size_t end = std::min(from, n);
    std::memcpy(out + w, s + cell, end - cell);
    w += end - cell;
    if (from < stop) out[w++] = '\t';
  }
  return w;
}

namespace {
// True when bytes[0..n), read as a load reads a line, give text[0..len)
// (the trailing blanks that compression takes aside).
bool ReadsBackAs(const char* bytes, size_t n, const char* text, size_t len) {
  std::string back(bytes, n);
  ExpandTabStops(back, Ed.MaxLineLen);
  while (!back.empty() && back.back() == ' ') back.pop_back();
  while (len > 0 && text[len - 1] == ' ') --len;
  return back.size() == len && std::memcmp(back.data(), text, len) == 0;
}
}  // namespace

size_t LayOutMemoryLine(const LineRec* l, LineRules rules, char* out) {
  const char* text = reinterpret_cast<const char*>(l->text);
  const bool edited = !l->readHash || l->readHash != LineHash(l->text, l->len);
  if (edited && rules.ends == LineEnds::CrLf) {
    // A DOS text's edited line: as the Parts say.
    if (rules.compress && HasBlanksToCompress(text, l->len)) return CompressBlanks(text, l->len, out);
    std::memcpy(out, text, l->len);
    return l->len;
  }
  // An unedited line has its tabs again; an edited one of any other text
  // keeps those still untouched, and is compressed only by its text's rule.
  const uint8_t* marks = edited && !TabsInStep(l) ? nullptr : l->readTabs;
  size_t n = LayOutBlanks(text, l->len, marks, edited && rules.compress, out);
  // A read expands a line's tabs only while it is short enough (tabs.h): an
  // edited line whose tabs a read would leave as they are goes out with its
  // blanks, so that it reads back (from the file, from the overflow file) as
  // it is shown.
  // Compression's tabs go first, then the tabs that came with the line.
  if (!edited || !std::memchr(out, '\t', n) || ReadsBackAs(out, n, text, l->len)) return n;
  const size_t kept = LayOutBlanks(text, l->len, marks, false, out);
  if (!std::memchr(out, '\t', kept) || ReadsBackAs(out, kept, text, l->len)) return kept;
  return LayOutBlanks(text, l->len, nullptr, false, out);
}

void WriteMemoryLine(TextChannel& ch, const LineRec* l, LineRules rules) {
  char line[TextLineMax + 1];
  const size_t n = LayOutMemoryLine(l, rules, line);
  NoteLine(ch);
  WriteWithEnd(ch, line, n, rules.ends);
}

void WriteLineAsRead(TextChannel& ch, const char* text, size_t n, LineEnds ends) {
  NoteLine(ch);
  WriteWithEnd(ch, text, n, ends);
}

void WriteLine(TextChannel& ch, const char* text, size_t n, LineRules rules) {
  NoteLine(ch);
  if (!rules.compress || !HasBlanksToCompress(text, n)) {
    WriteWithEnd(ch, text, n, rules.ends);
    return;
  }
  char small[TextLineMax + 1];
  std::string large;
  char* out = small;
  if (n > sizeof small) {
    large.resize(n);
    out = large.data();
  }
  WriteWithEnd(ch, out, CompressBlanks(text, n, out), rules.ends);
}

bool LineReadsBackAlike(const char* s, size_t n, LineEnds ends) {
  if (std::memchr(s, LF, n) || std::memchr(s, CtrlZ, n)) return false;
  return !(ends == LineEnds::Lf && n > 0 && static_cast<uint8_t>(s[n - 1]) == CR);
}

namespace {

// Lines of the whole lines data[0..n) that hold a Ctrl-Z.
int64_t LinesWithCtrlZ(const uint8_t* data, size_t n) {
  int64_t lines = 0;
  for (size_t at = 0; at < n;) {
    const void* z = std::memchr(data + at, CtrlZ, n - at);
    if (!z) break;
    ++lines;
    const size_t from = static_cast<size_t>(static_cast<const uint8_t*>(z) - data);
    const void* lf = std::memchr(data + from, LF, n - from);
    at = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - data) + 1 : n;
  }
  return lines;
}

}  // namespace

int64_t CopyPlainLines(TextChannel& in, TextChannel& out, int64_t limit, LineEnds ends, TextReadTally* tally,
                       size_t maxChars, int64_t* ctrlZLines) {
  int64_t copied = 0;
  while (copied < limit) {
    const uint8_t* data;
    const size_t avail = TextBuffered(in, &data);
    if (avail == 0) break;
    // A line whose start the index records is copied alone, after it is noted.
    const int64_t beforeEntry = LinesBeforeIndexEntry(out);
    const int64_t budget = std::min(limit - copied, std::max<int64_t>(beforeEntry, 1));
    int64_t lines = 0;
    const size_t used = PlainRunLength(data, avail, ends, maxChars, budget, lines);
    if (lines == 0) break;
    if (beforeEntry == 0) {
      NoteLine(out);
      Index.lines += static_cast<int32_t>(lines - 1);
    } else if (Index.out == &out) {
      Index.lines += static_cast<int32_t>(lines);
    }
    if (ctrlZLines) *ctrlZLines += LinesWithCtrlZ(data, used);
    WriteTextThrough(out, reinterpret_cast<const char*>(data), used);
    TextSkip(in, used);
    Count(tally, ends, lines);
    copied += lines;
    if (PeekIoResult() != 0) break;
  }
  return copied;
}

void StartLineIndex(const TextChannel& out) {
  Index.out = &out;
  Index.lines = 0;
  Index.offsets.clear();
}

std::vector<uint64_t> TakeLineIndex() {
  Index.out = nullptr;
  return std::move(Index.offsets);
}
