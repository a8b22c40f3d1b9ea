// The line scanners of the bulk copy and of blank compression.
#include "editor/files/text_scan.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text_channel.h"

namespace {

constexpr uint8_t CR = 13, LF = 10;

// The line whose LF stands at p[lf] ends in the form asked for and is short
// enough: its length with the line end; 0 otherwise.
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

size_t PlainLineLength(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars) {
  const void* lfp = std::memchr(p, LF, std::min(n, std::min(maxChars, TextLineMax) + 2));
  if (!lfp) return 0;
  return LineWithEnd(p, static_cast<size_t>(static_cast<const uint8_t*>(lfp) - p), ends, maxChars);
}

size_t PlainRunLengthPortable(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                              int64_t& lines) {
  size_t used = 0;
  lines = 0;
  while (lines < maxLines) {
    const size_t len = PlainLineLength(p + used, n - used, ends, maxChars);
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

size_t PlainRunLengthSse2(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                          int64_t& lines) {
  // One pass over the bytes, 16 at a time, looking only at the line ends. A
  // line that the 16-byte blocks do not reach to its end is left to the
  // caller.
  lines = 0;
  if (maxLines <= 0) return 0;
  const bool crLf = ends == LineEnds::CrLf;
  const size_t longest = std::min(maxChars, TextLineMax);
  size_t lineStart = 0;
  uint32_t crBefore = 0;  // the byte before the block is a CR
  for (size_t i = 0; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    uint32_t mlf = Mask(v, LF);
    const uint32_t mcr = Mask(v, CR);
    while (mlf) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(mlf));
      const bool cr = k > 0 ? ((mcr >> (k - 1)) & 1) != 0 : crBefore != 0;
      if (cr != crLf) return lineStart;
      const size_t lf = i + k;
      if (lf - lineStart - (cr ? 1 : 0) > longest) return lineStart;
      lineStart = lf + 1;
      if (++lines == maxLines) return lineStart;
      mlf &= mlf - 1;
    }
    if (i + 16 - lineStart > longest + 2) return lineStart;  // too long already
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

size_t PlainRunLength(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines, int64_t& lines) {
#if defined(__SSE2__)
  return PlainRunLengthSse2(p, n, ends, maxChars, maxLines, lines);
#else
  return PlainRunLengthPortable(p, n, ends, maxChars, maxLines, lines);
#endif
}
