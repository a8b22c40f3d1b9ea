// The line scanners of the bulk copy and of blank compression.
#include "editor/files/text_scan.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/dosfile.h"

namespace {

constexpr uint8_t CR = 13, LF = 10, Tab = 9;

// The line whose LF stands at p[lf] keeps its characters as they are: it
// ends in the form asked for and is short enough; its length with the line
// end, 0 otherwise.
size_t LineWithEnd(const uint8_t* p, size_t lf, LineEnds ends, size_t maxChars) {
  const bool crBefore = lf > 0 && p[lf - 1] == CR;
  if ((ends == LineEnds::CrLf) != crBefore) return 0;
  const size_t chars = crBefore ? lf - 1 : lf;
  return chars > maxChars ? 0 : lf + 1;
}

}  // namespace

bool HasBlanksToCompressPortable(const char* s, size_t n) {
  if (n == 0) return false;
  if (s[n - 1] == ' ') return true;
  for (size_t i = 1; i < n; ++i)
    if (s[i] == ' ' && s[i - 1] == ' ') return true;
  return false;
}

size_t PlainLineLengthPortable(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars) {
  const void* lfp = std::memchr(p, LF, std::min(n, std::min(maxChars, TextLineMax) + 2));
  if (!lfp) return 0;
  const size_t lf = static_cast<size_t>(static_cast<const uint8_t*>(lfp) - p);
  const size_t len = LineWithEnd(p, lf, ends, maxChars);
  if (len == 0) return 0;
  const size_t chars = ends == LineEnds::CrLf ? lf - 1 : lf;
  const char* s = reinterpret_cast<const char*>(p);
  if (std::memchr(s, Tab, chars)) return 0;
  if (compress && HasBlanksToCompressPortable(s, chars)) return 0;
  return len;
}

size_t PlainRunLengthPortable(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars,
                              int64_t maxLines, int64_t& lines) {
  size_t used = 0;
  lines = 0;
  while (lines < maxLines) {
    const size_t len = PlainLineLengthPortable(p + used, n - used, ends, compress, maxChars);
    if (len == 0) break;
    used += len;
    ++lines;
  }
  return used;
}

#if defined(__SSE2__)
namespace {

uint32_t Mask(__m128i v, char c) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

}  // namespace

bool HasBlanksToCompressSse2(const char* s, size_t n) {
  if (n == 0) return false;
  if (s[n - 1] == ' ') return true;
  if (n < 16) {
    char padded[16] = {};
    std::memcpy(padded, s, n);
    uint32_t m = Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(padded)), ' ');
    return (m & (m << 1)) != 0;
  }
  uint32_t carry = 0;  // bit 0 set when the byte before the block is a blank
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint32_t m = Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), ' ');
    if (m & ((m << 1) | carry)) return true;
    carry = m >> 15;
  }
  // The last 16 bytes again, overlapping what was seen: they hold every pair
  // that reaches past the blocks.
  if (i < n) {
    uint32_t m = Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)), ' ');
    return (m & (m << 1)) != 0;
  }
  return false;
}

size_t PlainLineLengthSse2(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars) {
  // One pass finds the LF and, before it, tabs and pairs of blanks. A line
  // whose LF lies in the last, partial block of the n bytes is left to the
  // caller's line-by-line path.
  uint32_t carry = 0;  // bit 0: the byte before the block is a blank
  for (size_t i = 0; i + 16 <= n && i <= maxChars + 1; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    uint32_t mlf = Mask(v, LF), mtab = Mask(v, Tab), mb = Mask(v, ' ');
    uint32_t before = 0xFFFF;  // the bytes of the line in this block
    if (mlf) before = (1u << __builtin_ctz(mlf)) - 1;
    if (mtab & before) return 0;
    if (compress && (mb & ((mb << 1) | carry) & before)) return 0;
    if (mlf) {
      const size_t lf = i + static_cast<size_t>(__builtin_ctz(mlf));
      const size_t len = LineWithEnd(p, lf, ends, maxChars);
      const size_t chars = ends == LineEnds::CrLf ? lf - 1 : lf;
      if (len == 0) return 0;
      if (compress && chars > 0 && p[chars - 1] == ' ') return 0;
      return len;
    }
    carry = mb >> 15;
  }
  return 0;
}

size_t PlainRunLengthSse2(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars,
                          int64_t maxLines, int64_t& lines) {
  // One pass over the bytes, 16 at a time: tabs and pairs of blanks are
  // looked for in whole blocks, and only the line ends are looked at one by
  // one. A line that the 16-byte blocks do not reach to its end is left to
  // the caller.
  lines = 0;
  if (maxLines <= 0) return 0;
  const bool crLf = ends == LineEnds::CrLf;
  size_t lineStart = 0;
  uint32_t blankBefore = 0, crBefore = 0;  // the byte before the block is a blank, a CR
  for (size_t i = 0; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    uint32_t mlf = Mask(v, LF), mcr = Mask(v, CR), mb = Mask(v, ' ');
    uint32_t bad = Mask(v, Tab);
    if (compress) bad |= mb & ((mb << 1) | blankBefore);
    while (mlf) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(mlf));
      const uint32_t below = (1u << k) - 1;
      if (bad & below) return lineStart;
      const bool cr = k > 0 ? ((mcr >> (k - 1)) & 1) != 0 : crBefore != 0;
      if (cr != crLf) return lineStart;
      const size_t lf = i + k;
      const size_t chars = lf - lineStart - (cr ? 1 : 0);
      if (chars > maxChars) return lineStart;
      if (compress && chars > 0 && p[lineStart + chars - 1] == ' ') return lineStart;
      lineStart = lf + 1;
      if (++lines == maxLines) return lineStart;
      bad &= ~((2u << k) - 1);
      mlf &= mlf - 1;
    }
    if (bad) return lineStart;  // in the line that goes on past the block
    if (i + 16 - lineStart > maxChars + 2) return lineStart;  // too long already
    blankBefore = (mb >> 15) & 1;
    crBefore = (mcr >> 15) & 1;
  }
  return lineStart;
}
#endif

bool HasBlanksToCompress(const char* s, size_t n) {
#if defined(__SSE2__)
  return HasBlanksToCompressSse2(s, n);
#else
  return HasBlanksToCompressPortable(s, n);
#endif
}

size_t PlainLineLength(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars) {
#if defined(__SSE2__)
  return PlainLineLengthSse2(p, n, ends, compress, maxChars);
#else
  return PlainLineLengthPortable(p, n, ends, compress, maxChars);
#endif
}

size_t PlainRunLength(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars, int64_t maxLines,
                      int64_t& lines) {
#if defined(__SSE2__)
  return PlainRunLengthSse2(p, n, ends, compress, maxChars, maxLines, lines);
#else
  return PlainRunLengthPortable(p, n, ends, compress, maxChars, maxLines, lines);
#endif
}
