// The line scanners of the bulk copy and of blank compression.
#include "editor/text/text_scan.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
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

namespace {

// The run of plain lines, the masks of each 64-byte block given by masks64
// (bit k of the LF and CR masks: byte i + k is an LF, a CR).
template <class Masks64>
size_t PlainRun(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines, int64_t& lines,
                Masks64 masks64) {
  // One pass over the bytes, 64 at a time, looking only at the line ends;
  // then 16 at a time. A line that the blocks do not reach to its end is
  // left to the caller.
  lines = 0;
  if (maxLines <= 0) return 0;
  const bool crLf = ends == LineEnds::CrLf;
  const size_t longest = std::min(maxChars, TextLineMax);
  const size_t endChars = crLf ? 1 : 0;  // the CR of a CR LF
  size_t lineStart = 0;
  uint64_t crBefore = 0;  // the byte before the block is a CR

  // Takes the line ends of a block at p + i one by one; false when the run
  // ends in it.
  auto oneByOne = [&](size_t i, uint64_t mlf, uint64_t crBeforeLf) {
    while (mlf) {
      const unsigned k = static_cast<unsigned>(__builtin_ctzll(mlf));
      if ((((crBeforeLf >> k) & 1) != 0) != crLf) return false;
      const size_t lf = i + k;
      if (lf - lineStart - endChars > longest) return false;
      lineStart = lf + 1;
      if (++lines == maxLines) return false;
      mlf &= mlf - 1;
    }
    return true;
  };

  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    uint64_t mlf, mcr;
    masks64(p + i, mlf, mcr);
    const uint64_t crBeforeLf = (mcr << 1) | crBefore;  // bit k: the byte before byte k is a CR
    if (mlf) {
      // The usual block: every line end in the form asked for, the line that
      // began before the block short enough, and room for all its lines.
      // Lines that begin within the block are shorter than 64 characters.
      const bool allInForm = crLf ? (mlf & ~crBeforeLf) == 0 : (mlf & crBeforeLf) == 0;
      const size_t first = i + static_cast<size_t>(__builtin_ctzll(mlf));
      const int64_t count = __builtin_popcountll(mlf);
      if (allInForm && longest >= 64 && first - lineStart - endChars <= longest && lines + count < maxLines) {
        lines += count;
        lineStart = i + static_cast<size_t>(63 - __builtin_clzll(mlf)) + 1;
      } else if (!oneByOne(i, mlf, crBeforeLf)) {
        return lineStart;
      }
    }
    if (i + 64 - lineStart > longest + 1) return lineStart;  // too long already
    crBefore = mcr >> 63;
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const uint64_t mcr = Mask(v, CR);
    if (!oneByOne(i, Mask(v, LF), (mcr << 1) | crBefore)) return lineStart;
    if (i + 16 - lineStart > longest + 1) return lineStart;
    crBefore = (mcr >> 15) & 1;
  }
  return lineStart;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RIX_HAVE_AVX2_SCAN 1
__attribute__((target("avx2"))) size_t PlainRunLengthAvx2(const uint8_t* p, size_t n, LineEnds ends,
                                                           size_t maxChars, int64_t maxLines, int64_t& lines) {
  return PlainRun(p, n, ends, maxChars, maxLines, lines,
                  [](const uint8_t* q, uint64_t& mlf, uint64_t& mcr) __attribute__((target("avx2"))) {
                    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
                    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
                    const __m256i lf = _mm256_set1_epi8(static_cast<char>(LF)), cr = _mm256_set1_epi8(static_cast<char>(CR));
                    mlf = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, lf))) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, lf)))) << 32;
                    mcr = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, cr))) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, cr)))) << 32;
                  });
}
#endif

}  // namespace

size_t PlainRunLengthSse2(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                          int64_t& lines) {
  return PlainRun(p, n, ends, maxChars, maxLines, lines, [](const uint8_t* q, uint64_t& mlf, uint64_t& mcr) {
    mlf = mcr = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
      mlf |= static_cast<uint64_t>(Mask(v, LF)) << (16 * k);
      mcr |= static_cast<uint64_t>(Mask(v, CR)) << (16 * k);
    }
  });
}

size_t PlainRunLengthWide(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                          int64_t& lines) {
#if defined(RIX_HAVE_AVX2_SCAN)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return PlainRunLengthAvx2(p, n, ends, maxChars, maxLines, lines);
#endif
  return PlainRunLengthSse2(p, n, ends, maxChars, maxLines, lines);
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
  return PlainRunLengthWide(p, n, ends, maxChars, maxLines, lines);
#else
  return PlainRunLengthPortable(p, n, ends, maxChars, maxLines, lines);
#endif
}
