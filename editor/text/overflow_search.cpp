#include "editor/text/overflow_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file_identity.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/letter_case.h"
#include "common/tabs.h"
#include "common/text_channel.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/text/line_tabs.h"
#include "editor/text/overflow.h"
#include "editor/text/text_change.h"
#include "editor/text/text_hooks.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t LF = 10, CR = 13;
// Where a long search shows how far it has got, after "Searching...".
constexpr int SearchPercentCol = 58;

uint8_t UpperByte(uint8_t c, const uint8_t* fold) {
  if (fold) return fold[c];
  return UpperAscii(c);
}

// Upper case of n bytes into out (letters a..z, as the search does), then
// the text's other folded bytes when fold is given.
void UpperCopy(const uint8_t* in, size_t n, uint8_t* out, const uint8_t* fold) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i a1 = _mm_set1_epi8('a' - 1), z1 = _mm_set1_epi8('z' + 1), d = _mm_set1_epi8(32);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // Signed compares: bytes of 128 and above are below 'a' and stay.
    __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, a1), _mm_cmplt_epi8(v, z1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(v, _mm_and_si128(lower, d)));
  }
#endif
  for (; i < n; ++i) out[i] = UpperByte(in[i], nullptr);
  if (fold)
    for (i = 0; i < n; ++i)
      if (out[i] >= 128) out[i] = fold[out[i]];
}

// The line ends in n bytes.
int64_t CountLineEnds(const uint8_t* p, size_t n) {
  int64_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(static_cast<char>(LF));
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    count += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
  }
#endif
  for (; i < n; ++i) count += p[i] == LF;
  return count;
}

// The longest stretch of the search text without the wildcard and without
// blanks: a line that matches holds it literally in the file's bytes too
// (blanks may stand there as tabs). Empty when there is none.
std::string Needle(const LinePattern& p) {
  std::string best, run;
  for (char c : p.text) {
    if (c == p.wild || c == ' ') {
      if (run.size() > best.size()) best = run;
      run.clear();
    } else {
      run += c;
    }
  }
  return run.size() > best.size() ? run : best;
}

bool Matches(const LinePattern& p, const std::string& t, int s) {
  const size_t n = p.text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = p.text[i];
    if (c != p.wild && c != t[static_cast<size_t>(s - 1) + i]) return false;
  }
  return true;
}

// Reads overflow file lines, buffer by buffer, through the input/output channel.
struct Scan {
  const FileState& f;
  const LinePattern& p;
  std::string needle;
  std::vector<uint8_t> upper;  // the buffer in upper case, when case does not count
  int32_t line = 0;            // the file line at the scan's position
  std::string carry;           // a line begun at the end of the last buffer
  bool failed = false, stopped = false;

  Scan(const FileState& file, const LinePattern& pattern) : f(file), p(pattern), needle(Needle(pattern)) {
    if (!p.exact) upper.resize(TextIoBufferSize);
  }

  // Opens the overflow file at line first (the indexed line nearest before it,
  // then the lines between are passed).
  bool Open(int32_t first) {
    OpenHeldText(IoChannel, f.Overflow, false);
    if (IoResult() != 0) return Fail();
    line = 1;
    if (!f.LineIndex.empty() && first > 1) {
      size_t k = std::min<size_t>(static_cast<size_t>((first - 1) / LineIndexStep), f.LineIndex.size() - 1);
      if (k > 0) {
        TextSeek(IoChannel, f.LineIndex[k]);
        if (IoResult() != 0) return Fail();
        line = static_cast<int32_t>(k) * LineIndexStep + 1;
      }
    }
    while (line < first) {
      const uint8_t* d;
      size_t n = TextBuffered(IoChannel, &d);
      if (IoResult() != 0) return Fail();
      if (n == 0) return true;  // the file ended first
      const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(d, LF, n));
      if (!nl) {
        TextSkip(IoChannel, n);
        continue;
      }
      TextSkip(IoChannel, static_cast<size_t>(nl - d) + 1);
      ++line;
    }
    return true;
  }

  bool Fail() {
    failed = true;
    TextUp.alert("Error reading overflow file -- load terminated!");
    return false;
  }

  // A key stops the scan; it is taken, so that an Esc does not go on to quit.
  bool KeyStops() {
    if (!KeyPressed()) return false;
    FlushTypeAhead();
    stopped = true;
    return true;
  }

  bool LineHolds(const uint8_t* raw, size_t n) {
    if (n > 0 && raw[n - 1] == CR) --n;
    const std::string t = SearchedText(p, raw, n);
    return FirstMatchFrom(p, t, 1) != 0;
  }

  // Calls found(line) for each line of first..last that holds a match, in
  // order, until it returns true. Returns whether one did.
  template <class Found>
  bool Run(int32_t first, int32_t last, Found found) {
    if (!Open(first)) return false;
    WorkBegin(static_cast<uint64_t>(last - first + 1), SearchPercentCol, 24, Settings.ControlColor);
    bool done = false;
    while (!done && line <= last) {
      const uint8_t* d;
      size_t n = TextBuffered(IoChannel, &d);
      if (IoResult() != 0) {
        Fail();
        break;
      }
      if (n == 0) {
        // The text ends; a last line without its line end still counts.
        if (!carry.empty() && LineHolds(reinterpret_cast<const uint8_t*>(carry.data()), carry.size()))
          done = found(line);
        break;
      }
      size_t used = 0;
      if (!carry.empty()) {
        const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(d, LF, n));
        size_t take = nl ? static_cast<size_t>(nl - d) : n;
        carry.append(reinterpret_cast<const char*>(d), take);
        if (!nl) {
          TextSkip(IoChannel, n);
          continue;
        }
        if (LineHolds(reinterpret_cast<const uint8_t*>(carry.data()), carry.size())) done = found(line);
        carry.clear();
        ++line;
        used = take + 1;
      }
      if (!done) used += ScanWhole(d + used, n - used, last, done, found);
      TextSkip(IoChannel, used);
      WorkAt(static_cast<uint64_t>(line - first));
      if (!done && KeyStops()) break;
    }
    WorkEnd();
    CloseText(IoChannel);
    DiscardIoResult();
    return done;
  }

  // The whole lines of b[0..n): the matches among them; a line cut by the
  // buffer's end goes to carry. Returns the bytes used.
  template <class Found>
  size_t ScanWhole(const uint8_t* b, size_t n, int32_t last, bool& done, Found& found) {
    const uint8_t* lastNl = static_cast<const uint8_t*>(memrchr(b, LF, n));
    const size_t whole = lastNl ? static_cast<size_t>(lastNl - b) + 1 : 0;
    const uint8_t* hay = b;
    if (!p.exact && !needle.empty()) {
      UpperCopy(b, whole, upper.data(), p.fold);
      hay = upper.data();
    }
    size_t pos = 0;
    while (pos < whole && line <= last) {
      size_t start = pos;
      if (!needle.empty()) {
        const void* hit = memmem(hay + pos, whole - pos, needle.data(), needle.size());
        if (!hit) {
          line += static_cast<int32_t>(CountLineEnds(b + pos, whole - pos));
          pos = whole;
          break;
        }
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - hay);
        const uint8_t* ls = static_cast<const uint8_t*>(memrchr(b + pos, LF, at - pos));
        start = ls ? static_cast<size_t>(ls - b) + 1 : pos;
        line += static_cast<int32_t>(CountLineEnds(b + pos, start - pos));
        if (line > last) break;
      }
      const uint8_t* le = static_cast<const uint8_t*>(std::memchr(b + start, LF, whole - start));
      const size_t end = static_cast<size_t>(le - b);
      if (LineHolds(b + start, end - start) && found(line)) {
        done = true;
        return end + 1;
      }
      ++line;
      pos = end + 1;
    }
    if (pos >= whole && !done && line <= last) carry.assign(reinterpret_cast<const char*>(b + whole), n - whole);
    return n;
  }
};

// The window's first text column after the cursor went to column c, as the
// cursor placement moves it (width: the window's width).
int ShowColumn(int leftCol, int c, int width) {
  c = std::max(c, 1);
  if (c < leftCol) return c;
  if (c >= leftCol + width) return c + 1 - width;
  return leftCol;
}

// A line of the text as the replace pass holds it, as memory would (the
// tabs it was read with marked): a split-off line keeps the blanks put in
// front of it out of the search.
struct PassLine {
  LineRec line;
  int indent = 0;
};

// The replace-all through the lines after memory, on their way from the old
// overflow file (in) into the new one (out).
struct ReplacePass {
  const LinePattern& p;
  const std::string& by;
  const int width;
  OverflowReplace& r;
  const std::string needle;
  const LineEnds ends;
  const LineRules rules;  // how a changed line is written
  std::vector<uint8_t> upper;     // the upper case of the input's whole lines, from file offset upperFrom
  uint64_t upperFrom = 0, upperTo = 0;
  uint64_t keysLookedAt = 0;      // the input offset where the keyboard was last looked at
  std::vector<PassLine> lines;    // the lines one line read becomes
  const WriteRun* write = nullptr;  // the write of the new overflow file the pass runs in

  ReplacePass(const LinePattern& pattern, const std::string& replacement, int w, OverflowReplace& result)
      : p(pattern), by(replacement), width(w), r(result), needle(Needle(pattern)), ends(Ed.Active.Ends), rules(RulesOf(Ed.Active)) {
    if (!p.exact) upper.resize(TextIoBufferSize);
  }

  // The view after a replacement of the match at columns s..e, as the search
  // and the replacement one by one move it.
  void MoveView(int s, int e, const ReplacedText& t) {
    int& left = r.leftCol;
    if (e >= left + width) left = e + 1 - width;
    else if (s <= left) left = s;
    if (t.split) left = ShowColumn(1, e, width);  // a split shows the line from column 1
    left = ShowColumn(left, t.endCol, width);     // the cursor goes onto the inserted text
  }

  // Replaces the matches of one line as read from the overflow file (line
  // is its text line), writing what it became; false when it holds none
  // (nothing is written then).
  bool Replace(const std::string& raw, int32_t line, TextChannel& out) {
    const int n = static_cast<int>(p.text.size());
    lines.assign(1, PassLine{RecordAsRead(raw), 0});
    const LineRec read = lines[0].line;
    const std::string unchanged = LineText(&read);
    size_t k = 0;
    int from = 1;
    bool any = false;
    while (k < lines.size()) {
      std::string compared = LineText(&lines[k].line);
      if (!p.exact)
        for (char& c : compared) c = static_cast<char>(UpperByte(static_cast<uint8_t>(c), p.fold));
      const int s = FirstMatchFrom(p, compared, from);
      if (s == 0) {
        if (++k < lines.size()) from = lines[k].indent + 1;
        continue;
      }
      // As the replace in memory makes it (SetText): the tabs away from the
      // replaced text stay; a split-off line is new.
      const ReplacedText t = ReplaceInText(LineText(&lines[k].line), s, n, by, Ed.MaxLineLen);
      SetLooseText(lines[k].line, t.line);
      if (t.split) {
        PassLine next{LineRec{}, t.indent};
        SetLooseText(next.line, t.next);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k) + 1, next);
      }
      MoveView(s, s + n - 1, t);
      any = true;
      ++r.replaced;
      r.matchLine = line + static_cast<int32_t>(k);
      if (t.endsInNext) ++k;
      r.endLine = line + static_cast<int32_t>(k);
      r.endCol = t.endCol;
      from = t.endCol + 1;
    }
    if (!any) return false;
    if (lines.size() == 1 && LineText(&lines[0].line) == unchanged) {
      // Replaced by the same characters: the line is written as it was read.
      WriteLineAsRead(out, raw.data(), raw.size(), ends);
      return true;
    }
    // Written as memory writes an edited line (the overflow file holds the
    // text as it is saved), and told as the lines will read back from it
    // (compression may have taken trailing blanks), with the marks, so that
    // undo gives the line back with the bytes it was read with.
    for (size_t i = 0; i < lines.size(); ++i) {
      char bytes[TextLineMax + 1];
      const size_t n = LayOutMemoryLine(&lines[i].line, rules, bytes);
      WriteLineAsRead(out, bytes, n, ends);
      const LineRec written = RecordAsRead(std::string(bytes, n));
      const std::string text = LineText(&written);
      const LineMarks after = MarksOf(&written);
      if (i == 0) {
        const LineMarks before = MarksOf(&read);
        TellLineChanged(Ed.Active, line, unchanged, text, &before, &after);
        continue;
      }
      TextChange c;
      c.op = TextOp::InsertLine;
      c.line = line + static_cast<int32_t>(i);
      c.inserted = text;
      c.marks = true;
      c.after = after;
      TellChange(Ed.Active, c);
    }
    return true;
  }

  // The lines of the buffered input that cannot hold a match: those before
  // the first that holds the needle; all whole lines when none does.
  // has is set when a line that may hold a match follows them.
  int64_t LinesWithout(TextChannel& in, const uint8_t* d, size_t n, bool& has) {
    has = true;
    if (needle.empty()) return 0;  // only the wildcard and blanks: every line is looked at
    const uint8_t* lastNl = static_cast<const uint8_t*>(memrchr(d, LF, n));
    if (!lastNl) return 0;  // a line cut by the buffer's end
    const size_t whole = static_cast<size_t>(lastNl - d) + 1;
    const uint8_t* hay = d;
    if (!p.exact) {
      // The buffer's whole lines are put in upper case once.
      const uint64_t at = TextTell(in);
      if (at < upperFrom || at + whole > upperTo) {
        UpperCopy(d, whole, upper.data(), p.fold);
        upperFrom = at;
        upperTo = at + whole;
      }
      hay = upper.data() + (at - upperFrom);
    }
    const void* hit = memmem(hay, whole, needle.data(), needle.size());
    if (!hit) {
      has = false;
      return CountLineEnds(d, whole);
    }
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - hay);
    const uint8_t* ls = at ? static_cast<const uint8_t*>(memrchr(d, LF, at)) : nullptr;
    return ls ? CountLineEnds(d, static_cast<size_t>(ls - d) + 1) : 0;
  }

  // Copies k lines as they are; false when that failed (after the alert).
  bool Copy(TextChannel& in, TextChannel& out, int64_t k, int32_t& count) {
    while (k > 0) {
      const int64_t copied = CopyPlainLines(in, out, k, ends);
      count += static_cast<int32_t>(copied);
      k -= copied;
      if (PeekIoResult() != 0) return WriteOk(*write, out.failed ? WriteStep::WriteAfter : WriteStep::ReadAfter);
      if (k == 0) break;
      ReadLine(in, Ed.LineBuffer);
      if (!WriteOk(*write, WriteStep::ReadAfter)) return false;
      WriteLineAsRead(out, Ed.LineBuffer.data(), Ed.LineBuffer.size(), ends);
      if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
      ++count;
      --k;
    }
    return true;
  }

  // A key gives up the pass; looked at once per buffer of input.
  bool KeyStops(TextChannel& in) {
    const uint64_t at = TextTell(in);
    if (at - keysLookedAt < TextIoBufferSize) return false;
    keysLookedAt = at;
    if (!KeyPressed()) return false;
    FlushTypeAhead();  // the key is taken, so that an Esc does not go on to quit
    r.stopped = true;
    return true;
  }

  // The lines after memory, from in to out; false when it failed or stopped.
  bool Run(TextChannel& in, TextChannel& out, int32_t& count, const WriteRun& run) {
    write = &run;
    keysLookedAt = TextTell(in);
    for (;;) {
      const uint8_t* d;
      const size_t n = TextBuffered(in, &d);
      if (!WriteOk(*write, WriteStep::ReadAfter)) return false;
      if (n == 0) return true;  // the text ends
      bool has = false;
      if (!Copy(in, out, LinesWithout(in, d, n, has), count)) return false;
      if (has) {
        if (EofText(in)) return WriteOk(*write, WriteStep::ReadAfter);
        ReadLine(in, Ed.LineBuffer);
        if (!WriteOk(*write, WriteStep::ReadAfter)) return false;
        const int32_t line = count + 1;
        if (Replace(Ed.LineBuffer, line, out))
          count += static_cast<int32_t>(lines.size());
        else {
          WriteLineAsRead(out, Ed.LineBuffer.data(), Ed.LineBuffer.size(), ends);
          ++count;
        }
        if (!WriteOk(*write, WriteStep::WriteAfter)) return false;
      }
      if (KeyStops(in)) {
        DiscardOutput(*write);
        return false;
      }
    }
  }
};

}  // namespace

ReplacedText ReplaceInText(const std::string& text, int s, int n, const std::string& by, int maxLen) {
  ReplacedText r;
  std::string t = text;
  t.replace(static_cast<size_t>(s - 1), static_cast<size_t>(n), by);
  r.endCol = s + static_cast<int>(by.size()) - 1;
  if (static_cast<int>(t.size()) <= maxLen) {
    r.line = std::move(t);
    return r;
  }
  r.split = true;
  int blanks = 0;
  while (blanks < static_cast<int>(text.size()) && text[static_cast<size_t>(blanks)] == ' ') ++blanks;
  const std::string excess = t.substr(static_cast<size_t>(maxLen));
  // The indentation gives way where it would push the excess past the line's end.
  r.indent = std::min(blanks, maxLen - static_cast<int>(excess.size()));
  r.next = std::string(static_cast<size_t>(r.indent), ' ') + excess;
  t.resize(static_cast<size_t>(maxLen));
  r.line = std::move(t);
  if (r.endCol > maxLen) {
    r.endsInNext = true;
    r.endCol = r.indent + r.endCol - maxLen;
  }
  return r;
}

OverflowReplace ReplaceAfterMemory(const LinePattern& p, const std::string& by, int leftCol, int width) {
  OverflowReplace r;
  r.leftCol = leftCol;
  ReplacePass pass(p, by, width, r);
  const LinesAfterWriter after = [&pass](TextChannel& in, TextChannel& out, int32_t& count, const WriteRun& run) {
    return pass.Run(in, out, count, run);
  };
  // The pass's changes count once its new overflow file takes the old one's place.
  TellText(Ed.Active, TextOp::Tentative);
  r.done = UpdateOverflowChanging(after);
  TellText(Ed.Active, r.done ? TextOp::Kept : TextOp::Dropped);
  return r;
}

std::string SearchedText(const LinePattern& p, const uint8_t* raw, size_t n) {
  std::string t(reinterpret_cast<const char*>(raw), std::min<size_t>(n, TextLineMax));
  ExpandTabStops(t, Ed.MaxLineLen);
  if (t.size() > static_cast<size_t>(Ed.MaxLineLen)) t.resize(static_cast<size_t>(Ed.MaxLineLen));
  if (!p.exact)
    for (char& c : t) c = static_cast<char>(UpperByte(static_cast<uint8_t>(c), p.fold));
  return t;
}

int FirstMatchFrom(const LinePattern& p, const std::string& t, int from) {
  const int n = static_cast<int>(p.text.size()), len = static_cast<int>(t.size());
  if (n == 0 || n > len) return 0;
  for (int s = std::max(from, 1); s <= len - n + 1; ++s)
    if (Matches(p, t, s)) return s;
  return 0;
}

int LastMatchUpTo(const LinePattern& p, const std::string& t, int end) {
  const int n = static_cast<int>(p.text.size()), len = static_cast<int>(t.size());
  if (n == 0 || n > len) return 0;
  for (int e = std::min(end, len); e - n + 1 >= 1; --e)
    if (Matches(p, t, e - n + 1)) return e - n + 1;
  return 0;
}

namespace {
// Scans lines first..last, noting each match's line: the first one ends the
// scan (wantLast false), or the scan goes on and the last one stays.
OverflowHit FindMatch(const FileState& f, const LinePattern& p, int32_t first, int32_t last, bool wantLast) {
  OverflowHit h;
  if (first < 1 || first > last || !IsHeld(f.Overflow)) return h;
  Scan s(f, p);
  s.Run(first, last, [&](int32_t l) {
    h.line = l;
    return !wantLast;
  });
  h.failed = s.failed;
  h.stopped = s.stopped;
  h.reached = s.line;
  // A last match is only the last when the whole stretch was read.
  if (wantLast && (h.stopped || h.failed)) h.line = 0;
  return h;
}
}  // namespace

OverflowHit FindInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last) {
  return FindMatch(f, p, first, last, false);
}

OverflowHit FindLastInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last) {
  // The stretch is read forward once; the last match seen is the one.
  return FindMatch(f, p, first, last, true);
}

int32_t TextLineAfterMemory(const FileState& f, int32_t fileLine) {
  return f.LinesBefore + f.LastLine->number + (fileLine - f.NextFileLine) + 1;
}
