#include "editor/files/overflow_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file_identity.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/tabs.h"
#include "common/text_channel.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/files/text_io.h"
#include "editor/screen/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t LF = 10, CR = 13;
// Where a long search shows how far it has got, after "Searching...".
constexpr int SearchPercentCol = 58;

uint8_t UpperByte(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Upper case of n bytes into out (letters a..z only, as the search does).
void UpperCopy(const uint8_t* in, size_t n, uint8_t* out) {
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
  for (; i < n; ++i) out[i] = UpperByte(in[i]);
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
    Alert("Error reading overflow file -- load terminated!");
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
    IoResult();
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
      UpperCopy(b, whole, upper.data());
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

}  // namespace

std::string SearchedText(const LinePattern& p, const uint8_t* raw, size_t n) {
  std::string t(reinterpret_cast<const char*>(raw), std::min<size_t>(n, TextLineMax));
  ExpandTabStops(t, Ed.MaxLineLen);
  if (t.size() > static_cast<size_t>(Ed.MaxLineLen)) t.resize(static_cast<size_t>(Ed.MaxLineLen));
  if (!p.exact)
    for (char& c : t) c = static_cast<char>(UpperByte(static_cast<uint8_t>(c)));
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

OverflowHit FindInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last) {
  OverflowHit h;
  if (first < 1 || first > last || !IsHeld(f.Overflow)) return h;
  Scan s(f, p);
  s.Run(first, last, [&](int32_t l) {
    h.line = l;
    return true;
  });
  h.failed = s.failed;
  h.stopped = s.stopped;
  h.reached = s.line;
  return h;
}

OverflowHit FindLastInOverflow(const FileState& f, const LinePattern& p, int32_t first, int32_t last) {
  OverflowHit h;
  if (first < 1 || first > last || !IsHeld(f.Overflow)) return h;
  // The stretch is read forward once; the last match seen is the one.
  Scan s(f, p);
  s.Run(first, last, [&](int32_t l) {
    h.line = l;
    return false;
  });
  h.failed = s.failed;
  h.stopped = s.stopped;
  h.reached = s.line;
  if (h.stopped || h.failed) h.line = 0;
  return h;
}

int32_t TextLineAfterMemory(const FileState& f, int32_t fileLine) {
  return f.LinesBefore + f.LastLine->number + (fileLine - f.NextFileLine) + 1;
}
