// The UTF-8 decoder and encoder, the character table of a UTF-8 text, the
// form scan of a file, the cell rule for wide and combining characters and
// the case pairs.
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST(Utf8Test, DecodesValidSequencesAndRefusesTheRest) {
  struct Case {
    std::string bytes;
    int len;
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'é'},
      {"\xE2\x82\xAC", 3, U'€'},
      {"\xF0\x9F\x98\x80", 4, U'😀'},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xC3", 0, 0},             // cut: more bytes needed
      {"\xE2\x82", 0, 0},
      {"\x80", -1, 0},            // a continuation byte alone
      {"\xC0\xAF", -1, 0},        // overlong
      {"\xE0\x80\xAF", -1, 0},    // overlong
      {"\xED\xA0\x80", -1, 0},    // a surrogate
      {"\xF4\x90\x80\x80", -1, 0},  // past U+10FFFF
      {"\xC3\x41", -1, 0},        // a lead byte without its tail
      {"\xFF", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(U(c.bytes), c.bytes.size(), cp), c.len);
    if (c.len > 0) {
      EXPECT_EQ(cp, c.cp);
      EXPECT_EQ(Utf8Of(cp), c.bytes) << "the encoder gives the same bytes back";
    }
  }
}

TEST(Utf8Test, TheTableGivesBytesInOrderAndOnlyGrows) {
  CharTable t;
  EXPECT_EQ(AddToTable(t, U'é'), 128);
  EXPECT_EQ(AddToTable(t, U'€'), 129);
  EXPECT_EQ(AddToTable(t, U'é'), 128) << "a character keeps its byte";
  EXPECT_EQ(TableByte(t, U'中'), -1);
  EXPECT_EQ(TableByte(t, U'a'), 'a');
  EXPECT_EQ(TableCodePoint(t, 129), U'€');
  EXPECT_EQ(TableCodePoint(t, 0x82), U'é') << "a byte not given out stands for its PC character";
  // Fill it with characters of every length: the 128 fit, the 129th does not.
  CharTable full;
  std::vector<char32_t> cps;
  for (int i = 0; i < 128; ++i) cps.push_back(i % 3 == 0 ? 0xC0 + i : i % 3 == 1 ? 0x4E00 + i : 0x1F300 + i);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(AddToTable(full, cps[i]), 128 + i);
  EXPECT_EQ(AddToTable(full, U'Z' + 0x10000), -1);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(TableByte(full, cps[i]), 128 + i);
}

// DecodeToTable over a string: the bytes it gives and the cut tail.
bool Decode(CharTable& t, const std::string& in, std::string& out, size_t& tail, bool* full = nullptr) {
  out.assign(in.size(), '\0');
  size_t n = 0;
  const bool ok = DecodeToTable(t, U(in), in.size(), reinterpret_cast<uint8_t*>(out.data()), n, tail, full);
  out.resize(ok ? n : 0);
  return ok;
}

TEST(Utf8Test, DecodeToTableKeepsACutCharacterForTheNextPiece) {
  // Long enough for the eight-byte steps, with characters of every length.
  const std::string text = "Café naïve € 5 — “quoted” Ελλάδα Привет ─┐ 😀 and plain ASCII at the end.";
  std::string whole;
  {
    CharTable w;
    size_t tail = 0;
    ASSERT_TRUE(Decode(w, text, whole, tail));
    EXPECT_EQ(tail, 0u);
    std::string back;
    for (char c : whole) back += static_cast<uint8_t>(c) < 128 ? std::string(1, c) : Utf8Of(TableCodePoint(w, static_cast<uint8_t>(c)));
    EXPECT_EQ(back, text) << "the table gives every character back";
  }
  // Every cut of the text into two pieces gives the same bytes.
  for (size_t cut = 1; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    CharTable w;
    std::string first, second;
    size_t tail = 0;
    ASSERT_TRUE(Decode(w, text.substr(0, cut), first, tail));
    const std::string rest = text.substr(cut - tail);
    ASSERT_TRUE(Decode(w, rest, second, tail));
    EXPECT_EQ(tail, 0u);
    EXPECT_EQ(first + second, whole);
  }
  CharTable t;
  std::string out;
  size_t tail = 0;
  EXPECT_FALSE(Decode(t, "ok \xC3(", out, tail));
}

TEST(Utf8Test, DecodingTellsTheForm) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8, full;
    int kinds;  // characters past ASCII in the table
  };
  std::string cjk;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) cjk += Utf8Of(c);
  std::vector<Case> cases = {
      {"ascii", "plain\r\nlines\n", true, false, 0},
      {"accented", "Café\nnaïve\n", true, false, 2},
      {"300 CJK", cjk, false, true, 128},
      {"invalid", "Caf\xE9\n", false, false, 0},
      {"latin-1 after utf-8", "é then \xE9!", false, false, 1},
      {"cp437 box lines", "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharTable t;
    std::string out;
    size_t tail = 0;
    bool full = false;
    EXPECT_EQ(Decode(t, c.bytes, out, tail, &full), c.utf8);
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(t.count, c.kinds);
  }
}

TEST(Utf8Test, WideCombiningAndControlCharactersTakeAPlaceholder) {
  // Letters among the marks of Devanagari and Bengali (avagraha, khanda ta) are letters of a cell.
  for (char32_t cp : {U'é', U'€', U'─', U'“', U'Ж', U'λ', U'a', U'ગ', U'த', U'မ', U'ក', U'ऽ', U'ঽ', U'ৎ'})
    EXPECT_TRUE(FitsOneCell(cp)) << uint32_t(cp);
  for (char32_t cp : {U'中', U'😀', U'\u0301', U'\u200D', U'\uFE0F', char32_t{0x85}, U'한', U'\uFF21'})
    EXPECT_FALSE(FitsOneCell(cp)) << uint32_t(cp);
  // The combining marks of the scripts of India and South-East Asia, and
  // the Hangul vowels and finals that join a leading consonant, take no
  // cell of a terminal: as one cell each they moved the rest of their row
  // a column left of where the editor keeps it.
  for (char32_t cp : {U'\u0A3C', U'\u0AC1', U'\u0B4D', U'\u0BCD', U'\u0C3E', U'\u0CBC', U'\u0D4D', U'\u0DCA',
                      U'\u0EB4', U'\u0F71', U'\u103A', U'\u17B7', U'\u07A6', U'\u1161', U'\u11AB', U'\uA806'})
    EXPECT_FALSE(FitsOneCell(cp)) << std::hex << uint32_t(cp);
}

TEST(Utf8Test, CasePairs) {
  const std::vector<std::pair<char32_t, char32_t>> pairs = {
      {U'a', U'A'}, {U'é', U'É'}, {U'ÿ', U'Ÿ'}, {U'ą', U'Ą'}, {U'ł', U'Ł'}, {U'ž', U'Ž'}, {U'α', U'Α'},
      {U'ω', U'Ω'}, {U'ά', U'Ά'}, {U'ώ', U'Ώ'}, {U'ж', U'Ж'}, {U'ё', U'Ё'}, {U'я', U'Я'}, {U'ґ', U'Ґ'},
      // Romanian, Vietnamese, Pinyin, Armenian.
      {U'ș', U'Ș'}, {U'ț', U'Ț'}, {U'ệ', U'Ệ'}, {U'ạ', U'Ạ'}, {U'ỹ', U'Ỹ'}, {U'ḍ', U'Ḍ'}, {U'ǎ', U'Ǎ'},
      {U'ǜ', U'Ǜ'}, {U'ǻ', U'Ǻ'}, {U'ա', U'Ա'}, {U'ֆ', U'Ֆ'}};
  for (auto [lower, upper] : pairs) {
    SCOPED_TRACE(Utf8Of(lower));
    EXPECT_EQ(UpperCodePoint(lower), upper);
    EXPECT_EQ(LowerCodePoint(upper), lower);
    EXPECT_EQ(UpperCodePoint(upper), upper);
    EXPECT_EQ(LowerCodePoint(lower), lower);
  }
  EXPECT_EQ(UpperCodePoint(U'ς'), U'Σ');
  // Turkish: the dotless ı is a small I, the dotted İ a capital i (they were taken for a pair).
  EXPECT_EQ(UpperCodePoint(U'ı'), U'I');
  EXPECT_EQ(LowerCodePoint(U'İ'), U'i');
  EXPECT_EQ(LowerCodePoint(U'ı'), U'ı');
  EXPECT_EQ(UpperCodePoint(U'İ'), U'İ');
  for (char32_t c : {U'ß', U'÷', U'×', U'€', U'1', U'中'}) {
    EXPECT_EQ(UpperCodePoint(c), c);
    EXPECT_EQ(LowerCodePoint(c), c);
  }
}

// Words are made of letters of every script, with their marks and digits;
// punctuation, currency and pictures part them.
TEST(Utf8Test, WordsAreMadeOfTheLettersOfEveryScript) {
  for (char32_t c : {U'é', U'Ж', U'λ', U'ß', U'中', U'ア', U'한', U'א', U'ب', U'پ', U'ی', U'न', U'्', U'े', U'०',
                     U'க', U'ு', U'ก', U'ุ', U'ລ', U'မ', U'ក', U'ệ', U'ș', U'ț', U'ǎ', U'ŉ', U'ĸ', U'ა', U'ሀ', U'\u0301'})
    EXPECT_TRUE(IsLetterCodePoint(c)) << std::hex << uint32_t(c);
  for (char32_t c : {U'€', U'…', U'—', U'“', U'→', U'─', U'😀', U'।', U'॥', U'฿', U'،', U'؟', U'×', U'÷', U'«', U'\u00A0'})
    EXPECT_FALSE(IsLetterCodePoint(c)) << std::hex << uint32_t(c);
}

namespace {

// The result of one form of DecodeToTable: everything a caller sees.
struct Decoded {
  bool ok = false, full = false;
  std::string out;
  size_t tail = 0;
  std::vector<char32_t> table;

  bool operator==(const Decoded&) const = default;
};

using DecodeForm = bool (*)(CharTable&, const uint8_t*, size_t, uint8_t*, size_t&, size_t&, bool*);

Decoded DecodeWith(DecodeForm form, CharTable t, const std::string& in) {
  Decoded d;
  // Room for exactly n bytes, so that a step past the end shows under the sanitizers.
  std::vector<uint8_t> out(in.size() + 1, 0xEE);
  size_t n = 0;
  d.ok = form(t, U(in), in.size(), out.data(), n, d.tail, &d.full);
  if (d.ok) d.out.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  d.table.assign(t.point, t.point + t.count);
  return d;
}

// Every form gives what the portable one gives, from a table that holds
// start (some characters given out already).
void ExpectFormsAgree(const std::string& in, const CharTable& start) {
  const Decoded want = DecodeWith(DecodeToTablePortable, start, in);
  EXPECT_EQ(DecodeWith(DecodeToTable, start, in), want);
#if defined(__SSE2__)
  EXPECT_EQ(DecodeWith(DecodeToTableSse2, start, in), want);
#endif
#if defined(RIX_HAVE_SSSE3_DECODE)
  if (ProcessorRunsSsse3Decode()) {
    EXPECT_EQ(DecodeWith(DecodeToTableSsse3, start, in), want);
  }
  if (ProcessorRunsAvx512Decode()) {
    EXPECT_EQ(DecodeWith(DecodeToTableAvx512, start, in), want);
  }
#endif
}

}  // namespace

TEST(Utf8Test, TheVectorDecodesAgreeWithThePortableOneOnTrickyInput) {
  std::string cjk129;  // the 129th kind of character
  for (char32_t c = 0x4E00; c < 0x4E00 + 129; ++c) cjk129 += Utf8Of(c);
  const std::string cases[] = {
      "\xC3\xA9",           "\xE2\x82\xAC",     "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",  // valid, every length
      "\xC3",               "\xE2\x82",         "\xF0\x9F\x98",                          // cut at the end
      "\x80",               "\xBF\xBF",         "\xC3\xA9\xA9",                          // stray continuations
      "\xC0\xAF",           "\xC1\xBF",         "\xE0\x80\xAF",     "\xE0\x9F\xBF",      // overlong
      "\xF0\x8F\xBF\xBF",   "\xED\xA0\x80",     "\xED\xBF\xBF",                          // overlong, surrogates
      "\xF4\x90\x80\x80",   "\xF5\x80\x80\x80", "\xFF",             "\xFE",              // past U+10FFFF
      "\xC3\x41",           "\xE2\x82\x41",     "\xF0\x9F\x98\x41", "\xE2\xC3\xA9",      // a tail cut short
      // Cut short by ASCII whose low bits are those of the last bytes of é and €.
      "\xC3\x69", "\xE2\x82\x6C",
      "\xED\x9F\xBF",       "\xEE\x80\x80",     "\xC2\x80",         "\xDF\xBF",          // edges that are valid
      cjk129,
      // A character the table has across a block's end, then in the next
      // block one it lacks, and one that is not UTF-8.
      "\xC3\xA9" + std::string(20, 'b') + "\xC3\x9F",  "\xC3\xA9" + std::string(20, 'b') + "\xC3\x41",
  };
  // A table with characters given out already, of every length, beside an empty one.
  CharTable some;
  for (char32_t c : {U'é', U'€', U'😀', U'Ж'}) AddToTable(some, c);
  // Each case at every place in a run of ASCII long enough for several
  // vector steps, so that it meets every step's boundary and the end.
  for (const std::string& c : cases) {
    for (size_t before = 0; before <= 70; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{3}, size_t{40}, size_t{200}}) {
        SCOPED_TRACE(testing::Message() << "case of " << c.size() << " bytes, " << before << " before, " << after
                                        << " after");
        const std::string in = std::string(before, 'a') + c + std::string(after, 'z') + "é";
        ExpectFormsAgree(in, CharTable{});
        ExpectFormsAgree(in, some);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Utf8Test, TheVectorDecodesAgreeWithThePortableOneOnRandomText) {
  std::mt19937 rng(25);
  // Pools of characters: few kinds, and more than the table holds.
  std::vector<std::string> pool;
  for (char32_t c : {U'é', U'ü', U'ß', U'Ж', U'λ', U'€', U'—', U'“', U'中', U'😀', U'\u0301'}) pool.push_back(Utf8Of(c));
  std::vector<std::string> large = pool;
  for (char32_t c = 0x400; c < 0x400 + 200; ++c) large.push_back(Utf8Of(c));
  // Characters of many lead bytes, and of three-byte characters of several
  // first bytes: more than a vector form keeps at hand.
  std::vector<std::string> scripts;
  for (char32_t c : {U'é', U'ć', U'š', U'λ', U'ω', U'ж', U'ё', U'א', U'ا', U'क', U'’', U'€', U'→', U'中', U'ア', U'«'})
    scripts.push_back(Utf8Of(c));
  for (int round = 0; round < 400; ++round) {
    const auto& chars = round % 4 == 3 ? large : round % 4 == 2 ? scripts : pool;
    const unsigned every = 1 + rng() % 30;  // one character past ASCII in about every
    std::string in;
    const size_t size = rng() % 3000;
    while (in.size() < size) {
      if (rng() % every == 0)
        in += chars[rng() % chars.size()];
      else
        in += static_cast<char>(rng() % 128);
    }
    if (round % 5 == 4 && !in.empty()) in[rng() % in.size()] = static_cast<char>(0x80 + rng() % 128);  // a bad byte
    if (round % 7 == 6 && !in.empty()) in.pop_back();  // maybe a cut character
    SCOPED_TRACE(round);
    ExpectFormsAgree(in, CharTable{});
    if (HasFailure()) return;
  }
}

// Text of many scripts, as a user writing in several languages has it:
// more lead bytes than the AVX-512 rows hold, ideographs, Devanagari and
// emoji in most blocks, so that its decode leaves the rows for the cached
// blocks partway through a piece. The answers must stay the same there:
// the bytes, the table's order, a bad byte or a cut character after the
// change, and the table filling up after it.
TEST(Utf8Test, TheVectorDecodesAgreeOnTextOfManyScripts) {
  std::vector<std::string> scripts;
  for (char32_t c : {U'é', U'ż', U'ř', U'λ', U'ж', U'א', U'ا', U'न', U'्', U'’', U'“', U'…', U'€', U'→', U'─',
                     U'中', U'文', U'😀', U'\u0301', U'\uFEFF', U'\u2028'})
    scripts.push_back(Utf8Of(c));
  std::mt19937 rng(5);
  std::string text;
  while (text.size() < 16000) text += rng() % 4 == 0 ? scripts[rng() % scripts.size()] : std::string(1, 'a' + rng() % 26);
  std::string bad = text, late = text;
  bad[12000] = static_cast<char>(0xFF);
  late.insert(late.find_first_of("abcdefghijklmnopqrstuvwxyz", 12000), "Ω");  // a kind first met late
  std::string cut = text + "\xE4\xB8";  // the start of 中 at the piece's end
  // With the text's own kinds the table is full, so the late one is one too many.
  CharTable nearlyFull;
  for (char32_t c = 0x100; c < 0x100 + TableChars - scripts.size(); ++c) AddToTable(nearlyFull, c);
  for (const std::string* in : {&text, &bad, &late, &cut}) {
    SCOPED_TRACE(in == &text  ? "valid"
                 : in == &bad ? "a bad byte late"
                 : in == &late ? "a new kind late"
                               : "a cut character at the end");
    ExpectFormsAgree(*in, CharTable{});
    ExpectFormsAgree(*in, nearlyFull);
  }
}
