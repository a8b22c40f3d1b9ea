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

// Characters that take no cell of their own: combining marks (of every
// script: the vowel signs and viramas of Gurmukhi, Gujarati, Tamil,
// Telugu, Kannada, Malayalam, Sinhala, Thai, Lao, Tibetan, Myanmar, Khmer
// too), the Hangul vowels and finals that join a leading consonant,
// joiners and format characters, variation selectors; and the controls,
// which have no picture. Sorted. Sent as themselves they would take no
// cell of the terminal, and the rest of their row would stand a column
// left of the cells the editor keeps; the ranges hold every character the
// host's wcwidth gives 0 (glibc 2.36), beside those kept as placeholders.
const Range NoCell[] = {
    {0x0080, 0x009F}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x061C, 0x061C}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A},
    {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x07FD, 0x07FD}, {0x0816, 0x0819}, {0x081B, 0x0823}, {0x0825, 0x0827},
    {0x0829, 0x082D}, {0x0859, 0x085B}, {0x0898, 0x089F}, {0x08CA, 0x08E1}, {0x08E3, 0x0903}, {0x093A, 0x093C},
    {0x093E, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09CD},
    {0x09CF, 0x09D7}, {0x09E2, 0x09E3}, {0x09FE, 0x09FE}, {0x0A01, 0x0A02}, {0x0A3C, 0x0A3C}, {0x0A41, 0x0A42},
    {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D}, {0x0A51, 0x0A51}, {0x0A70, 0x0A71}, {0x0A75, 0x0A75}, {0x0A81, 0x0A82},
    {0x0ABC, 0x0ABC}, {0x0AC1, 0x0AC5}, {0x0AC7, 0x0AC8}, {0x0ACD, 0x0ACD}, {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF},
    {0x0B01, 0x0B01}, {0x0B3C, 0x0B3C}, {0x0B3F, 0x0B3F}, {0x0B41, 0x0B44}, {0x0B4D, 0x0B4D}, {0x0B55, 0x0B56},
    {0x0B62, 0x0B63}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0}, {0x0BCD, 0x0BCD}, {0x0C00, 0x0C00}, {0x0C04, 0x0C04},
    {0x0C3C, 0x0C3C}, {0x0C3E, 0x0C40}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56}, {0x0C62, 0x0C63},
    {0x0C81, 0x0C81}, {0x0CBC, 0x0CBC}, {0x0CBF, 0x0CBF}, {0x0CC6, 0x0CC6}, {0x0CCC, 0x0CCD}, {0x0CE2, 0x0CE3},
    {0x0D00, 0x0D01}, {0x0D3B, 0x0D3C}, {0x0D41, 0x0D44}, {0x0D4D, 0x0D4D}, {0x0D62, 0x0D63}, {0x0D81, 0x0D81},
    {0x0DCA, 0x0DCA}, {0x0DD2, 0x0DD4}, {0x0DD6, 0x0DD6}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37},
    {0x0F39, 0x0F39}, {0x0F71, 0x0F7E}, {0x0F80, 0x0F84}, {0x0F86, 0x0F87}, {0x0F8D, 0x0F97}, {0x0F99, 0x0FBC},
    {0x0FC6, 0x0FC6}, {0x102D, 0x1030}, {0x1032, 0x1037}, {0x1039, 0x103A}, {0x103D, 0x103E}, {0x1058, 0x1059},
    {0x105E, 0x1060}, {0x1071, 0x1074}, {0x1082, 0x1082}, {0x1085, 0x1086}, {0x108D, 0x108D}, {0x109D, 0x109D},
    {0x1160, 0x11FF}, {0x135D, 0x135F}, {0x1712, 0x1714}, {0x1732, 0x1733}, {0x1752, 0x1753}, {0x1772, 0x1773},
    {0x17B4, 0x17B5}, {0x17B7, 0x17BD}, {0x17C6, 0x17C6}, {0x17C9, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180F},
    {0x1885, 0x1886}, {0x18A9, 0x18A9}, {0x1920, 0x1922}, {0x1927, 0x1928}, {0x1932, 0x1932}, {0x1939, 0x193B},
    {0x1A17, 0x1A18}, {0x1A1B, 0x1A1B}, {0x1A56, 0x1A56}, {0x1A58, 0x1A5E}, {0x1A60, 0x1A60}, {0x1A62, 0x1A62},
    {0x1A65, 0x1A6C}, {0x1A73, 0x1A7C}, {0x1A7F, 0x1A7F}, {0x1AB0, 0x1B03}, {0x1B34, 0x1B34}, {0x1B36, 0x1B3A},
    {0x1B3C, 0x1B3C}, {0x1B42, 0x1B42}, {0x1B6B, 0x1B73}, {0x1B80, 0x1B81}, {0x1BA2, 0x1BA5}, {0x1BA8, 0x1BA9},
    {0x1BAB, 0x1BAD}, {0x1BE6, 0x1BE6}, {0x1BE8, 0x1BE9}, {0x1BED, 0x1BED}, {0x1BEF, 0x1BF1}, {0x1C2C, 0x1C33},
    {0x1C36, 0x1C37}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE0}, {0x1CE2, 0x1CE8}, {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4},
    {0x1CF8, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF},
    {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA69E, 0xA69F},
    {0xA6F0, 0xA6F1}, {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA825, 0xA826}, {0xA82C, 0xA82C},
    {0xA8C4, 0xA8C5}, {0xA8E0, 0xA8F1}, {0xA8FF, 0xA8FF}, {0xA926, 0xA92D}, {0xA947, 0xA951}, {0xA980, 0xA982},
    {0xA9B3, 0xA9B3}, {0xA9B6, 0xA9B9}, {0xA9BC, 0xA9BD}, {0xA9E5, 0xA9E5}, {0xAA29, 0xAA2E}, {0xAA31, 0xAA32},
    {0xAA35, 0xAA36}, {0xAA43, 0xAA43}, {0xAA4C, 0xAA4C}, {0xAA7C, 0xAA7C}, {0xAAB0, 0xAAB0}, {0xAAB2, 0xAAB4},
    {0xAAB7, 0xAAB8}, {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAAEC, 0xAAED}, {0xAAF6, 0xAAF6}, {0xABE5, 0xABE5},
    {0xABE8, 0xABE8}, {0xABED, 0xABED}, {0xD7B0, 0xD7C6}, {0xD7CB, 0xD7FB}, {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x101FD, 0x101FD}, {0x102E0, 0x102E0},
    {0x10376, 0x1037A}, {0x10A01, 0x10A03}, {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F}, {0x10A38, 0x10A3A},
    {0x10A3F, 0x10A3F}, {0x10AE5, 0x10AE6}, {0x10D24, 0x10D27}, {0x10EAB, 0x10EAC}, {0x10F46, 0x10F50},
    {0x10F82, 0x10F85}, {0x11001, 0x11001}, {0x11038, 0x11046}, {0x11070, 0x11070}, {0x11073, 0x11074},
    {0x1107F, 0x11081}, {0x110B3, 0x110B6}, {0x110B9, 0x110BA}, {0x110C2, 0x110C2}, {0x11100, 0x11102},
    {0x11127, 0x1112B}, {0x1112D, 0x11134}, {0x11173, 0x11173}, {0x11180, 0x11181}, {0x111B6, 0x111BE},
    {0x111C9, 0x111CC}, {0x111CF, 0x111CF}, {0x1122F, 0x11231}, {0x11234, 0x11234}, {0x11236, 0x11237},
    {0x1123E, 0x1123E}, {0x112DF, 0x112DF}, {0x112E3, 0x112EA}, {0x11300, 0x11301}, {0x1133B, 0x1133C},
    {0x11340, 0x11340}, {0x11366, 0x1136C}, {0x11370, 0x11374}, {0x11438, 0x1143F}, {0x11442, 0x11444},
    {0x11446, 0x11446}, {0x1145E, 0x1145E}, {0x114B3, 0x114B8}, {0x114BA, 0x114BA}, {0x114BF, 0x114C0},
    {0x114C2, 0x114C3}, {0x115B2, 0x115B5}, {0x115BC, 0x115BD}, {0x115BF, 0x115C0}, {0x115DC, 0x115DD},
    {0x11633, 0x1163A}, {0x1163D, 0x1163D}, {0x1163F, 0x11640}, {0x116AB, 0x116AB}, {0x116AD, 0x116AD},
    {0x116B0, 0x116B5}, {0x116B7, 0x116B7}, {0x1171D, 0x1171F}, {0x11722, 0x11725}, {0x11727, 0x1172B},
    {0x1182F, 0x11837}, {0x11839, 0x1183A}, {0x1193B, 0x1193C}, {0x1193E, 0x1193E}, {0x11943, 0x11943},
    {0x119D4, 0x119D7}, {0x119DA, 0x119DB}, {0x119E0, 0x119E0}, {0x11A01, 0x11A0A}, {0x11A33, 0x11A38},
    {0x11A3B, 0x11A3E}, {0x11A47, 0x11A47}, {0x11A51, 0x11A56}, {0x11A59, 0x11A5B}, {0x11A8A, 0x11A96},
    {0x11A98, 0x11A99}, {0x11C30, 0x11C36}, {0x11C38, 0x11C3D}, {0x11C3F, 0x11C3F}, {0x11C92, 0x11CA7},
    {0x11CAA, 0x11CB0}, {0x11CB2, 0x11CB3}, {0x11CB5, 0x11CB6}, {0x11D31, 0x11D36}, {0x11D3A, 0x11D3A},
    {0x11D3C, 0x11D3D}, {0x11D3F, 0x11D45}, {0x11D47, 0x11D47}, {0x11D90, 0x11D91}, {0x11D95, 0x11D95},
    {0x11D97, 0x11D97}, {0x11EF3, 0x11EF4}, {0x13430, 0x13438}, {0x16AF0, 0x16AF4}, {0x16B30, 0x16B36},
    {0x16F4F, 0x16F4F}, {0x16F8F, 0x16F92}, {0x1BC9D, 0x1BC9E}, {0x1BCA0, 0x1BCA3}, {0x1CF00, 0x1CF2D},
    {0x1CF30, 0x1CF46}, {0x1D167, 0x1D169}, {0x1D173, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD},
    {0x1D242, 0x1D244}, {0x1DA00, 0x1DA36}, {0x1DA3B, 0x1DA6C}, {0x1DA75, 0x1DA75}, {0x1DA84, 0x1DA84},
    {0x1DA9B, 0x1DA9F}, {0x1DAA1, 0x1DAAF}, {0x1E000, 0x1E006}, {0x1E008, 0x1E018}, {0x1E01B, 0x1E021},
    {0x1E023, 0x1E024}, {0x1E026, 0x1E02A}, {0x1E130, 0x1E136}, {0x1E2AE, 0x1E2AE}, {0x1E2EC, 0x1E2EF},
    {0x1E8D0, 0x1E8D6}, {0x1E944, 0x1E94A}, {0xE0000, 0xE0FFF},
};

// Characters that terminals show two cells wide (East Asian wide and full
// width, and the emoji shown as pictures; every character wcwidth gives 2).
// Sorted.
const Range TwoCells[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},
    {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
    {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x303E},
    {0x3041, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4}, {0x16FF0, 0x16FF1}, {0x17000, 0x18CD5},
    {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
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
  if (c == 0x131) return 'I';  // Turkish dotless ı; its dotted İ has no small form of one character
  if (c == 0x130) return c;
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
  if (c >= 0x561 && c <= 0x586) return c - 0x30;  // Armenian
  if (c >= 0x1CD && c <= 0x1DC) return c & 1 ? c : c - 1;  // Pinyin's ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
  if ((c >= 0x1DE && c <= 0x1EF) || c == 0x1F5 || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233))
    return c & 1 ? c - 1 : c;  // Romanian ș ț among them
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c & 1 ? c - 1 : c;  // Vietnamese
  return c;
}

char32_t LowerCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return 'i';  // Turkish dotted İ; the dotless ı is its own small letter
  if (c == 0x131) return c;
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
  if (c >= 0x531 && c <= 0x556) return c + 0x30;  // Armenian
  if (c >= 0x1CD && c <= 0x1DC) return c & 1 ? c + 1 : c;
  if ((c >= 0x1DE && c <= 0x1EF) || c == 0x1F4 || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233))
    return c & 1 ? c : c + 1;
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c & 1 ? c : c + 1;
  return c;
}

namespace {

// What words are made of past the cased letters: the letters of the
// scripts without case or whose case pairs are not kept, their combining
// marks (a vowel sign or a virama is inside its word) and their digits.
// Sorted.
const Range WordLetters[] = {
    {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA}, {0x00DF, 0x00DF}, {0x0100, 0x02AF},  // Latin, IPA
    {0x02B0, 0x02C1}, {0x02C6, 0x02D1}, {0x02E0, 0x02E4}, {0x0300, 0x036F},                    // modifiers, marks
    {0x0400, 0x0481}, {0x0483, 0x052F}, {0x0531, 0x0556}, {0x0559, 0x0559}, {0x0560, 0x0588},  // Cyrillic, Armenian
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},  // Hebrew
    {0x05D0, 0x05EA}, {0x05EF, 0x05F2}, {0x0610, 0x061A}, {0x0620, 0x0669}, {0x066E, 0x06D3},  // Arabic
    {0x06D5, 0x06DC}, {0x06DF, 0x06E8}, {0x06EA, 0x06FC}, {0x06FF, 0x06FF}, {0x0710, 0x074A},  // Syriac
    {0x074D, 0x07B1}, {0x07C0, 0x07F5}, {0x08A0, 0x08E1}, {0x08E3, 0x0963}, {0x0966, 0x096F},  // Thaana, Devanagari
    {0x0971, 0x0DF3}, {0x0E01, 0x0E3A}, {0x0E40, 0x0E4E}, {0x0E50, 0x0E59}, {0x0E81, 0x0EDF},  // Indic, Thai, Lao
    {0x0F00, 0x0F00}, {0x0F18, 0x0F19}, {0x0F20, 0x0F29}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37},  // Tibetan
    {0x0F39, 0x0F39}, {0x0F3E, 0x0FBC}, {0x0FC6, 0x0FC6}, {0x1000, 0x1049}, {0x1050, 0x109D},  // Myanmar
    {0x10A0, 0x10FA}, {0x10FC, 0x10FF}, {0x1100, 0x11FF}, {0x1200, 0x135F}, {0x13A0, 0x13FD},  // Georgian, Jamo
    {0x1780, 0x17D3}, {0x17D7, 0x17D7}, {0x17DC, 0x17DD}, {0x17E0, 0x17E9}, {0x1820, 0x1878},  // Khmer, Mongolian
    {0x1880, 0x18AA}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FBC},  // Vietnamese
    {0x1FC2, 0x1FCC}, {0x1FD0, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FFC}, {0x3040, 0x30FF},  // Greek, kana
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xD7B0, 0xD7FB}, {0xF900, 0xFAFF},  // ideographs, Hangul
    {0xFB1D, 0xFB4F}, {0xFB50, 0xFD3D}, {0xFD50, 0xFDFB}, {0xFE70, 0xFEFC}, {0xFF10, 0xFF19},  // presentation forms
    {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0xFF66, 0xFFDC}, {0x20000, 0x3FFFD},                  // full width
};

}  // namespace

bool IsLetterCodePoint(char32_t c) {
  if (UpperCodePoint(c) != c || LowerCodePoint(c) != c) return true;
  return InRanges(WordLetters, std::size(WordLetters), c);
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
