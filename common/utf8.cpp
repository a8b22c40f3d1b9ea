#include "common/utf8.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(RIX_HAVE_SSSE3_DECODE)
#include <immintrin.h>
#endif

#include "common/cp437.h"

int DecodeUtf8(const uint8_t* b, size_t n, char32_t& cp) {
  if (n == 0) return 0;
  const uint8_t c = b[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  int len;
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF (RFC 3629's table).
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    if (static_cast<size_t>(i) >= n) return 0;
    const uint8_t k = b[i];
    if (i == 1 ? (k < lo || k > hi) : (k & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (k & 0x3F);
  }
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8Of(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

namespace {
// The bytes of the one cell text shows at u[0..n): a UTF-8 sequence, or a
// single byte (ASCII, or one that is not UTF-8).
size_t CellLength(const uint8_t* u, size_t n) {
  if (u[0] < 0x80) return 1;
  char32_t cp = 0;
  const int len = DecodeUtf8(u, n, cp);
  return len > 0 ? static_cast<size_t>(len) : 1;
}
}  // namespace

size_t Utf8CellBytes(const std::string& text, size_t cells) {
  const auto* u = reinterpret_cast<const uint8_t*>(text.data());
  size_t at = 0;
  for (; at < text.size() && cells > 0; --cells) at += CellLength(u + at, text.size() - at);
  return at;
}

size_t Utf8Cells(const std::string& text) {
  const auto* u = reinterpret_cast<const uint8_t*>(text.data());
  size_t cells = 0;
  for (size_t at = 0; at < text.size(); ++cells) at += CellLength(u + at, text.size() - at);
  return cells;
}

// ---------------------------------------------------------------- the table

namespace {

size_t SlotOf(char32_t cp) { return (cp * 2654435761u) >> 24; }  // 0..255

}  // namespace

int TableByte(const CharTable& t, char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp < 0x800) return t.twoByte[cp] ? t.twoByte[cp] : -1;
  for (size_t s = SlotOf(cp);; s = (s + 1) % (2 * TableChars)) {
    const uint8_t i = t.slot[s];
    if (i == 0) return -1;
    if (t.point[i - 1] == cp) return 128 + i - 1;
  }
}

int AddToTable(CharTable& t, char32_t cp) {
  const int have = TableByte(t, cp);
  if (have >= 0) return have;
  if (t.count == TableChars) return -1;
  const int i = t.count++;
  t.point[i] = cp;
  const std::string u = Utf8Of(cp);
  std::memcpy(t.encoded[i], u.data(), u.size());
  t.encodedLen[i] = static_cast<uint8_t>(u.size());
  t.oneCell[i] = FitsOneCell(cp);
  if (cp < 0x800) {
    t.twoByte[cp] = static_cast<uint8_t>(128 + i);
  } else {
    size_t s = SlotOf(cp);
    while (t.slot[s]) s = (s + 1) % (2 * TableChars);
    t.slot[s] = static_cast<uint8_t>(i + 1);
  }
  return 128 + i;
}

char32_t TableCodePoint(const CharTable& t, uint8_t b) {
  if (b < 0x80) return b;
  if (b - 128 < t.count) return t.point[b - 128];
  return Cp437CodePoint(b);
}

namespace {

// A character past ASCII at in[0..n), the long way: its length, with its
// table byte in byte (the character added when new); 0 when the piece ends
// inside it; -1 when it is not UTF-8; -2 when the full table cannot take it.
int TurnCharacter(CharTable& t, const uint8_t* in, size_t n, uint8_t& byte) {
  char32_t cp;
  const int len = DecodeUtf8(in, n, cp);
  if (len <= 0) return len;
  int b = TableByte(t, cp);
  if (b < 0 && (b = AddToTable(t, cp)) < 0) return -2;
  byte = static_cast<uint8_t>(b);
  return len;
}

// The decode from in[r], out[w] to the piece's end, eight bytes a step: 1,
// with the cut character's bytes in tail; or TurnCharacter's -1 or -2.
int DecodePortableFrom(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& r, size_t& w,
                       size_t& tail) {
  tail = 0;
  while (r < n) {
    // Eight bytes a step: their ASCII start goes out in one store (out never
    // runs ahead of in, so the store stays inside out), then the character
    // after it, if any, is turned.
    if (r + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, in + r, 8);
      std::memcpy(out + w, &word, 8);
      const uint64_t high = word & 0x8080808080808080ull;
      if (!high) {
        r += 8;
        w += 8;
        continue;
      }
      const unsigned ascii = static_cast<unsigned>(__builtin_ctzll(high)) / 8;
      r += ascii;
      w += ascii;
    } else if (in[r] < 0x80) {
      out[w++] = in[r++];
      continue;
    }
    const uint8_t c = in[r];
    // The two-byte characters (accented Latin, Greek, Cyrillic) straight.
    if (c >= 0xC2 && c <= 0xDF && r + 1 < n && (in[r + 1] & 0xC0) == 0x80) {
      const char32_t cp = (char32_t(c & 0x1F) << 6) | (in[r + 1] & 0x3F);
      int byte = t.twoByte[cp];
      if (!byte && (byte = AddToTable(t, cp)) < 0) return -2;
      out[w++] = static_cast<uint8_t>(byte);
      r += 2;
      continue;
    }
    uint8_t byte = 0;
    const int len = TurnCharacter(t, in + r, n - r, byte);
    if (len < 0) return len;
    if (len == 0) {  // cut at the piece's end
      tail = n - r;
      break;
    }
    out[w++] = byte;
    r += static_cast<size_t>(len);
  }
  return 1;
}

bool DecodeResult(int got, size_t w, size_t& outLen, bool* full) {
  if (got < 0) {
    if (full) *full = got == -2;
    return false;
  }
  outLen = w;
  return true;
}

}  // namespace

bool DecodeToTablePortable(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                           bool* full) {
  size_t r = 0, w = 0;
  const int got = DecodePortableFrom(t, in, n, out, r, w, tail);
  return DecodeResult(got, w, outLen, full);
}

#if defined(__SSE2__)
namespace {

// The mask that keeps the first len bytes of a word loaded from memory.
const auto SequenceMask = [] {
  std::array<uint32_t, 5> mask{};
  for (int len = 0; len <= 4; ++len) {
    uint8_t b[4] = {};
    for (int i = 0; i < len; ++i) b[i] = 0xFF;
    std::memcpy(&mask[len], b, 4);
  }
  return mask;
}();

uint32_t SequenceKey(const uint8_t* p, int len) {
  uint32_t key;
  std::memcpy(&key, p, 4);
  return key & SequenceMask[len];
}

// The table's characters by their UTF-8 bytes as a word (the bytes past the
// sequence zero): one lookup turns a character of any length. Only bytes
// that the decoder took as a valid sequence are kept, so a sequence found
// here needs no further check.
struct SequenceCache {
  static constexpr uint32_t Slots = 4 * TableChars;  // a quarter full at most
  uint32_t key[Slots] = {};                           // 0: free
  // The byte, and above it the sequence's continuation bytes; 0 when free.
  uint16_t value[Slots] = {};
};

// What a lookup gives for a key the cache lacks: byte 0, and more
// continuation bytes than any block holds.
constexpr uint16_t NotCached = 0xFF00;

uint32_t SequenceSlot(uint32_t key) { return (key * 2654435761u) >> 23; }  // 0..511

void CacheSequence(SequenceCache& c, uint32_t key, uint8_t byte) {
  uint32_t s = SequenceSlot(key);
  while (c.key[s] && c.key[s] != key) s = (s + 1) % SequenceCache::Slots;
  c.key[s] = key;
  const unsigned len = (32 - static_cast<unsigned>(__builtin_clz(key)) + 7) / 8;  // its bytes are not 0
  c.value[s] = static_cast<uint16_t>(byte | (len - 1) << 8);
}

// CachedValue past a key's own slot s.
__attribute__((noinline)) uint16_t CachedValueFrom(const SequenceCache& c, uint32_t key, uint32_t s) {
  while (c.key[s] != key && c.key[s]) s = (s + 1) % SequenceCache::Slots;
  return c.key[s] ? c.value[s] : NotCached;
}

// The value of the sequence key, NotCached when the cache lacks it. Most
// keys stand in their own slot: the one branch for them is one the
// processor guesses.
uint16_t CachedValue(const SequenceCache& c, uint32_t key) {
  const uint32_t s = SequenceSlot(key);
  if (__builtin_expect(c.key[s] == key, 1)) return c.value[s];
  return CachedValueFrom(c, key, s);
}

// The byte of the sequence key, 0 when the cache lacks it.
uint8_t CachedByte(const SequenceCache& c, uint32_t key) { return static_cast<uint8_t>(CachedValue(c, key)); }

void CacheTable(SequenceCache& c, const CharTable& t) {
  for (int i = 0; i < t.count; ++i) {
    char32_t cp;
    const int len = t.encodedLen[i];
    if (len < 2 || len > 4 || DecodeUtf8(t.encoded[i], len, cp) != len || cp != t.point[i]) continue;
    CacheSequence(c, SequenceKey(t.encoded[i], len), static_cast<uint8_t>(128 + i));
  }
}

// A block of the vector forms, one character at a time from in[r], out[w]
// (the cache lacks a character of it, or it is not UTF-8): new characters
// go into the table, and into the cache when there is one, in the order
// they come. 1, or -1, -2 as TurnCharacter; r stands past the last
// character that starts before end.
int TurnBlock(CharTable& t, SequenceCache* cache, const uint8_t* in, size_t n, uint8_t* out, size_t& r, size_t& w,
              size_t end) {
  while (r < end) {
    if (in[r] < 0x80) {
      out[w++] = in[r++];
      continue;
    }
    uint8_t byte = 0;
    const int got = TurnCharacter(t, in + r, n - r, byte);
    if (got <= 0) return got;  // a cut character cannot be: four bytes are left
    if (cache) CacheSequence(*cache, SequenceKey(in + r, got), byte);
    out[w++] = byte;
    r += static_cast<size_t>(got);
  }
  return 1;
}

// The decode 64 bytes a block while a block and what its copies and its
// last character reach lie inside the piece. masks(p, high, cont) gives the
// bits of the 64 bytes at p with the high bit set and of the continuation
// bytes (0x80..0xBF); copy(o, p) copies 64 bytes from p to o. A block of
// ASCII goes out in one copy. In another, each character's lead byte is
// found from the masks and its bytes in the cache; the ASCII before it goes
// out in one copy (out never runs ahead of in, so the copies stay inside
// out). Nothing here branches on a character, so the processor need not
// guess where they fall. A block that holds a character the cache lacks,
// or bytes that are not UTF-8, is done again one character at a time (new
// characters go into the table in the order they come; bytes that are not
// UTF-8 end the decode). Leaves the rest to DecodePortableFrom; 1, or -1,
// -2 as TurnCharacter.
template <class Masks, class Copy>
int DecodeBlocks(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& rAt, size_t& wAt, Masks masks,
                 Copy copy) {
  SequenceCache cache;
  CacheTable(cache, t);
  size_t r = rAt, w = wAt;  // locals: the stores to out cannot touch them
  int got = 1;
  // A block reads up to 64 bytes past the last character's end (at most 67).
  while (got > 0 && r + 64 + 64 + 4 <= n) {
    uint64_t high, cont;
    masks(in + r, high, cont);
    if (!high) {
      copy(out + w, in + r);
      r += 64;
      w += 64;
      continue;
    }
    const size_t w0 = w;
    uint64_t leads = high & ~cont, covered = 0;
    size_t s = 0;  // the block's next byte not yet gone out
    bool miss = false;
    while (leads) {
      const size_t k = static_cast<size_t>(__builtin_ctzll(leads));
      leads &= leads - 1;
      copy(out + w, in + r + s);
      miss |= k < s;  // a lead byte inside the character before: not UTF-8
      w += k >= s ? k - s : 0;
      // The length its lead byte gives (a byte UTF-8 does not allow gives
      // some length: its key is never in the cache), by arithmetic rather
      // than a table, as the next copy waits for it.
      const uint8_t lead = in[r + k];
      const int len = 2 + (lead >= 0xE0) + (lead >= 0xF0);
      const uint8_t byte = CachedByte(cache, SequenceKey(in + r + k, len));
      miss |= byte == 0;
      out[w++] = byte;
      covered |= ((uint64_t{1} << len) - 2) << k;  // its continuation bytes
      s = k + static_cast<size_t>(len);
    }
    if (!miss && covered == cont) {  // every continuation byte in its character
      copy(out + w, in + r + s);
      w += s < 64 ? 64 - s : 0;
      r += s > 64 ? s : 64;
      continue;
    }
    w = w0;
    got = TurnBlock(t, &cache, in, n, out, r, w, r + 64);
  }
  rAt = r;
  wAt = w;
  return got < 0 ? got : 1;
}


}  // namespace

bool DecodeToTableSse2(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                       bool* full) {
  size_t r = 0, w = 0;
  tail = 0;
  int got = DecodeBlocks(
      t, in, n, out, r, w,
      [](const uint8_t* p, uint64_t& high, uint64_t& cont) {
        high = cont = 0;
        const __m128i below = _mm_set1_epi8(-64);  // 0x80..0xBF are below it as signed bytes
        for (int k = 0; k < 4; ++k) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
          high |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v))) << (16 * k);
          cont |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(below, v))))
                  << (16 * k);
        }
      },
      [](uint8_t* o, const uint8_t* p) {
        for (int k = 0; k < 4; ++k)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)));
      });
  if (got > 0) got = DecodePortableFrom(t, in, n, out, r, w, tail);
  return DecodeResult(got, w, outLen, full);
}

#if defined(RIX_HAVE_SSSE3_DECODE)
namespace {

// For each mask of 8 bytes to keep: the places of those bytes, first to
// last, for pshufb, and how many they are.
struct Compaction {
  uint8_t place[256][8];
  uint8_t count[256];
};
const Compaction Compact = [] {
  Compaction c{};
  for (int m = 0; m < 256; ++m) {
    int kept = 0;
    for (int i = 0; i < 8; ++i)
      if ((m >> i) & 1) c.place[m][kept++] = static_cast<uint8_t>(i);
    c.count[m] = static_cast<uint8_t>(kept);
    for (int i = kept; i < 8; ++i) c.place[m][i] = 0x80;  // pshufb gives 0 there
  }
  return c;
}();

// The sequence the lead steps of a block look up once its lead bytes are
// all taken: its "lead" is a continuation byte, so no input gives its key,
// and its length is 1, so it adds no continuation byte.
constexpr uint8_t NoLead[4] = {0x80, 0, 0, 0};

// The length of a sequence by its lead byte 0xC0..0xFF (bytes UTF-8 does
// not allow get some length: their keys are never found); 1 for the rest.
constexpr auto SequenceLength = [] {
  std::array<uint8_t, 256> len{};
  for (int b = 0; b < 256; ++b) len[b] = static_cast<uint8_t>(b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4);
  return len;
}();

// The mask that keeps a sequence's bytes of a word loaded from its lead
// byte on, by the lead byte.
const auto LeadMask = [] {
  std::array<uint32_t, 256> mask{};
  for (int b = 0; b < 256; ++b) mask[b] = SequenceMask[SequenceLength[b]];
  return mask;
}();

// p, or none when lead is 0, by a conditional move: compilers make a
// branch of it, which the processor guesses wrong about once a block.
inline const uint8_t* OrWhenNone(const uint8_t* p, uint64_t lead, const uint8_t* none) {
  asm("test %1, %1\n\tcmovz %2, %0" : "+r"(p) : "r"(lead), "r"(none) : "cc");
  return p;
}

}  // namespace

bool ProcessorRunsSsse3Decode() {
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

__attribute__((target("ssse3,popcnt,bmi,bmi2"))) bool DecodeToTableSsse3(CharTable& t, const uint8_t* in, size_t n,
                                                                     uint8_t* out, size_t& outLen, size_t& tail,
                                                                     bool* full) {
  SequenceCache cache;
  CacheSequence(cache, SequenceKey(NoLead, 1), 0x80);  // first, so that it stands in its own slot
  CacheTable(cache, t);
  const __m128i below = _mm_set1_epi8(-64);  // 0x80..0xBF are below it as signed bytes
  // The blocks are the piece's 64 bytes from 0 on whatever the characters,
  // so that where the next block starts never waits for a load; the bytes
  // at in[r] that end the character before (carried) are already out.
  size_t r = 0, w = 0, carried = 0;
  int got = 1;
  // A block's last character reads up to 3 bytes past it, and a step with
  // no lead left the byte after it.
  while (got > 0 && r + 64 + 4 <= n) {
    __m128i v[4];
    for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r + 16 * k));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]))) == 0) {
      // ASCII; nothing can be carried into it, as that would be continuation bytes
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + 16 * k), v[k]);
      r += 64;
      w += 64;
      continue;
    }
    uint64_t high = 0, cont = 0;
    for (int k = 0; k < 4; ++k) {
      high |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v[k]))) << (16 * k);
      cont |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(below, v[k]))))
              << (16 * k);
    }
    // Out go the bytes that are no continuation bytes, 8 a step (out never
    // runs ahead of in, so each 8-byte store stays inside out); then each
    // lead byte's place there gets its character's byte.
    const size_t w0 = w;
    const uint64_t keep = ~cont;
    for (int g = 0; g < 8; ++g) {
      const unsigned m = static_cast<unsigned>(keep >> (8 * g)) & 0xFF;
      const __m128i place = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Compact.place[m]));
      const __m128i bytes = g % 2 ? _mm_srli_si128(v[g / 2], 8) : v[g / 2];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_shuffle_epi8(bytes, place));
      w += Compact.count[m];
    }
    // The lead bytes four at a time, without a branch on where they fall or
    // how many there are (a branch the processor cannot guess costs more
    // than the steps): a step past the last looks up NoLead and writes its
    // byte just past the block's bytes in out, where the next bytes go.
    const uint64_t blockLeads = high & ~cont;
    uint64_t leads = blockLeads;
    // The continuation bytes of the characters found; with one not found,
    // more than the block holds.
    size_t conts = 0;
    do {
#pragma GCC unroll 4
      for (int step = 0; step < 4; ++step) {
        const uint64_t k = _tzcnt_u64(leads);  // 64 when none is left
        const uint8_t* p = OrWhenNone(in + r + k, leads, NoLead);
        leads = _blsr_u64(leads);
        uint32_t word;
        std::memcpy(&word, p, 4);
        const unsigned value = CachedValue(cache, word & LeadMask[word & 0xFF]);
        // Past the continuation bytes before the lead (with none left, k = 64: past them all).
        out[w0 + k - static_cast<size_t>(_mm_popcnt_u64(_bzhi_u64(cont, static_cast<unsigned>(k))))] =
            static_cast<uint8_t>(value);
        conts += value >> 8;
      }
    } while (leads);
    // Where the block's last character ends.
    size_t end = 0;
    if (blockLeads) {
      const size_t k = 63 - static_cast<size_t>(__builtin_clzll(blockLeads));
      end = k + SequenceLength[in[r + k]];
    }
    // A found character's bytes after its lead are continuation bytes, so
    // the characters found, with the bytes carried in, cover conts + carried
    // of them, past the block those of its last one; when that is every
    // continuation byte of the block, the block is UTF-8 made of characters
    // the table has.
    const size_t past = end > 64 ? end - 64 : 0;
    if (conts - past + carried == static_cast<size_t>(_mm_popcnt_u64(cont))) {
      r += 64;
      carried = past;
      continue;
    }
    w = w0;
    size_t at = r + carried;
    got = TurnBlock(t, &cache, in, n, out, at, w, r + 64);
    r += 64;
    carried = at - r;
  }
  r += carried;
  tail = 0;
  if (got > 0) got = DecodePortableFrom(t, in, n, out, r, w, tail);
  return DecodeResult(got, w, outLen, full);
}

namespace {

// The AVX-512 form looks a block's characters up in the vector registers,
// all 64 places at once: a character's byte stands in its row of 64 bytes,
// at the place its last byte's low 6 bits give. A row holds the two-byte
// characters of one lead byte, or the three-byte characters of one first
// and second byte (the three-byte characters of one first byte only: the
// punctuation, the euro and the dashes share theirs). Eight rows cover what
// a text in European scripts holds. A block with a character the rows lack
// is decoded the long way, which is much slower than the SSSE3 form's
// cache (one such character in a line made a text three times slower):
// a table whose characters the rows do not all hold is left to that form.
constexpr uint8_t NoRow = 8;
constexpr int Rows = 8;

struct RowTables {
  alignas(64) uint8_t twoByteRow[64];    // by the lead byte's low 6 bits (0xC0..0xDF; the rest NoRow)
  alignas(64) uint8_t threeByteRow[64];  // by the second byte's low 6 bits, the first byte being threeByteLead
  alignas(64) uint8_t byte[Rows][64];    // the table byte, 0 when none
  uint8_t threeByteLead = 0;             // 0 until the table has a three-byte character
  int count = -1;                        // the table's count they were made from
  bool holdAll = true;                   // every character of the table has its row
};

void MakeRowTables(RowTables& rt, const CharTable& t) {
  std::memset(rt.twoByteRow, NoRow, sizeof rt.twoByteRow);
  std::memset(rt.threeByteRow, NoRow, sizeof rt.threeByteRow);
  std::memset(rt.byte, 0, sizeof rt.byte);
  rt.threeByteLead = 0;
  rt.count = t.count;
  rt.holdAll = true;
  uint8_t rows = 0;
  for (int i = 0; i < t.count; ++i) {
    const uint8_t* e = t.encoded[i];
    const int len = t.encodedLen[i];
    char32_t cp;
    // Only what the decoder takes as the character itself: a key found here needs no further check.
    if (len < 2 || len > 4 || DecodeUtf8(e, static_cast<size_t>(len), cp) != len || cp != t.point[i]) continue;
    if (len == 3 && !rt.threeByteLead) rt.threeByteLead = e[0];
    if (len == 4 || (len == 3 && e[0] != rt.threeByteLead)) {
      rt.holdAll = false;
      continue;
    }
    uint8_t& row = len == 2 ? rt.twoByteRow[e[0] & 0x3F] : rt.threeByteRow[e[1] & 0x3F];
    if (row == NoRow) {
      if (rows == Rows) {
        rt.holdAll = false;
        continue;
      }
      row = rows++;
    }
    rt.byte[row][e[len - 1] & 0x3F] = static_cast<uint8_t>(128 + i);
  }
}

// The row tables of the table t, in registers.
struct RowRegisters {
  __m512i twoByteRow, threeByteRow, rowBytes[Rows], threeByteLead;
};

__attribute__((target("avx512f,avx512bw"))) inline void LoadRows(RowTables& rt, const CharTable& t,
                                                                 RowRegisters& reg) {
  MakeRowTables(rt, t);
  reg.twoByteRow = _mm512_load_si512(rt.twoByteRow);
  reg.threeByteRow = _mm512_load_si512(rt.threeByteRow);
  for (int k = 0; k < Rows; ++k) reg.rowBytes[k] = _mm512_load_si512(rt.byte[k]);
  reg.threeByteLead = _mm512_set1_epi8(static_cast<char>(rt.threeByteLead));
}

}  // namespace

bool ProcessorRunsAvx512Decode() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("popcnt");
}

// GCC 12's vpermb intrinsic starts from an undefined vector, which it
// then warns may be used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt"))) bool DecodeToTableAvx512(
    CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail, bool* full) {
  RowTables rt;
  RowRegisters reg;
  LoadRows(rt, t, reg);
  if (!rt.holdAll) return DecodeToTableSsse3(t, in, n, out, outLen, tail, full);
  const __m512i below = _mm512_set1_epi8(-64);  // 0x80..0xBF are below it as signed bytes
  const __m512i low6 = _mm512_set1_epi8(0x3F), top3 = _mm512_set1_epi8(static_cast<char>(0xE0)),
                top4 = _mm512_set1_epi8(static_cast<char>(0xF0));
  // As in the SSSE3 form, the blocks are the piece's 64 bytes from 0 on,
  // and the bytes at in[r] that end the character before (carried) are out.
  size_t r = 0, w = 0, carried = 0;
  int got = 1;
  // A block's characters are read up to 2 bytes past it, and up to 3 the
  // long way.
  while (got > 0 && r + 64 + 4 <= n) {
    const __m512i v0 = _mm512_loadu_si512(in + r);
    const uint64_t high = _mm512_movepi8_mask(v0);
    if (!high) {  // ASCII; nothing can be carried into it, as that would be continuation bytes
      _mm512_storeu_si512(out + w, v0);
      r += 64;
      w += 64;
      continue;
    }
    const __m512i v1 = _mm512_loadu_si512(in + r + 1), v2 = _mm512_loadu_si512(in + r + 2);
    const uint64_t cont = _mm512_cmplt_epi8_mask(v0, below);
    const uint64_t lead2 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v0, top3), _mm512_set1_epi8(-64));
    const uint64_t lead3 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v0, top4), top3);
    const uint64_t leads = lead2 | lead3;
    // The row of each character, and its byte there.
    const __m512i row = _mm512_mask_blend_epi8(lead3 & _mm512_cmpeq_epi8_mask(v0, reg.threeByteLead),
                                               _mm512_permutexvar_epi8(v0, reg.twoByteRow),
                                               _mm512_permutexvar_epi8(v1, reg.threeByteRow));
    // Rows 2k and 2k + 1 by the place's low 7 bits (the row's low bit, then
    // the last byte's 6), then the pair by the row's higher bits.
    const __m512i place =
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(row, _mm512_set1_epi8(1)), 6),
                        _mm512_and_si512(_mm512_mask_blend_epi8(lead3, v1, v2), low6));
    const uint64_t row2 = _mm512_test_epi8_mask(row, _mm512_set1_epi8(2)),
                   row4 = _mm512_test_epi8_mask(row, _mm512_set1_epi8(4));
    const __m512i byte = _mm512_mask_blend_epi8(
        row4,
        _mm512_mask_blend_epi8(row2, _mm512_permutex2var_epi8(reg.rowBytes[0], place, reg.rowBytes[1]),
                               _mm512_permutex2var_epi8(reg.rowBytes[2], place, reg.rowBytes[3])),
        _mm512_mask_blend_epi8(row2, _mm512_permutex2var_epi8(reg.rowBytes[4], place, reg.rowBytes[5]),
                               _mm512_permutex2var_epi8(reg.rowBytes[6], place, reg.rowBytes[7])));
    const uint64_t found =
        ~_mm512_test_epi8_mask(row, _mm512_set1_epi8(static_cast<char>(NoRow))) & _mm512_test_epi8_mask(byte, byte);
    // The block is UTF-8 of characters the rows have when each lead is
    // found, with its continuation bytes after it, and every continuation
    // byte is one of a lead's (or carried in).
    const uint64_t wanted = ((uint64_t{1} << carried) - 1) | leads << 1 | lead3 << 2;
    const uint64_t bad = (high & ~cont & ~leads) | (leads & ~found) |
                         (leads & ~static_cast<uint64_t>(_mm512_cmplt_epi8_mask(v1, below))) |
                         (lead3 & ~static_cast<uint64_t>(_mm512_cmplt_epi8_mask(v2, below))) | (wanted ^ cont);
    if (!bad) {
      _mm512_storeu_si512(out + w, _mm512_maskz_compress_epi8(~cont, _mm512_mask_blend_epi8(leads, v0, byte)));
      w += static_cast<size_t>(_mm_popcnt_u64(~cont));
      carried = (leads >> 63) + (lead3 >> 63) + ((lead3 >> 62) & 1);
      r += 64;
      continue;
    }
    // Through copies: were r and w's addresses taken, they would live in
    // memory, and the ASCII steps wait on their loads and stores.
    size_t at = r + carried, wAt = w;
    got = TurnBlock(t, nullptr, in, n, out, at, wAt, r + 64);
    w = wAt;
    r += 64;
    carried = at - r;
    if (got > 0 && t.count != rt.count) {
      LoadRows(rt, t, reg);
      if (!rt.holdAll) {  // the rest of the piece, from the character boundary at, the SSSE3 way
        size_t restLen = 0;
        if (!DecodeToTableSsse3(t, in + at, n - at, out + w, restLen, tail, full)) return false;
        outLen = w + restLen;
        return true;
      }
    }
  }
  r += carried;
  tail = 0;
  if (got > 0) got = DecodePortableFrom(t, in, n, out, r, w, tail);
  return DecodeResult(got, w, outLen, full);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
#endif

bool DecodeToTable(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                   bool* full) {
#if defined(RIX_HAVE_SSSE3_DECODE)
  static const bool avx512 = ProcessorRunsAvx512Decode();
  if (avx512) return DecodeToTableAvx512(t, in, n, out, outLen, tail, full);
  static const bool ssse3 = ProcessorRunsSsse3Decode();
  if (ssse3) return DecodeToTableSsse3(t, in, n, out, outLen, tail, full);
#endif
#if defined(__SSE2__)
  return DecodeToTableSse2(t, in, n, out, outLen, tail, full);
#else
  return DecodeToTablePortable(t, in, n, out, outLen, tail, full);
#endif
}

// ---------------------------------------------------------------- cells

namespace {

struct Range {
  char32_t first, last;
};

bool InRanges(const Range* r, size_t n, char32_t cp) {
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (cp < r[mid].first)
      hi = mid;
    else if (cp > r[mid].last)
      lo = mid + 1;
    else
      return true;
  }
  return false;
}

// Characters that take no cell of their own: combining marks, joiners and
// format characters, variation selectors; and the controls, which have no
// picture. Sorted.
const Range NoCell[] = {
    {0x0080, 0x009F}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},
    {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},
    {0x0711, 0x0711}, {0x0730, 0x074A}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09D7}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB}, {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE0FFF},
};

// Characters that terminals show two cells wide (East Asian wide and full
// width, and the emoji shown as pictures). Sorted.
const Range TwoCells[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F3FA}, {0x1F400, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

}  // namespace

bool FitsOneCell(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp != 0x7F;
  return !InRanges(NoCell, std::size(NoCell), cp) && !InRanges(TwoCells, std::size(TwoCells), cp);
}

// ---------------------------------------------------------------- case

char32_t UpperCodePoint(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & 1 ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c & 1 ? c : c - 1;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) return c & 1 ? c - 1 : c;
  if (c >= 0x4C1 && c <= 0x4CE) return c & 1 ? c : c - 1;
  if (c == 0x4CF) return 0x4C0;
  return c;
}

char32_t LowerCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & 1 ? c : c + 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c & 1 ? c + 1 : c;
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) return c & 1 ? c : c + 1;
  if (c >= 0x4C1 && c <= 0x4CE) return c & 1 ? c + 1 : c;
  if (c == 0x4C0) return 0x4CF;
  return c;
}

bool IsLetterCodePoint(char32_t c) {
  if (UpperCodePoint(c) != c || LowerCodePoint(c) != c) return true;
  return c == 0xAA || c == 0xBA || c == 0xDF || (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

// ---------------------------------------------------------------- locale

bool LocaleIsUtf8() {
  const char* v = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    v = getenv(name);
    if (v && *v) break;
    v = nullptr;
  }
  if (!v) return false;
  for (const char* p = v; *p; ++p) {
    if ((p[0] | 0x20) == 'u' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'f') {
      const char* q = p + 3;
      if (*q == '-') ++q;
      if (q[0] == '8') return true;
    }
  }
  return false;
}
