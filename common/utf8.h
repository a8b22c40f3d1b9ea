// UTF-8: the one decoder and encoder of the programs (typed keys, pastes,
// files and the screen), and the character table of a UTF-8 text.
//
// A UTF-8 text keeps one byte a character: 0..127 are themselves, and each
// other character it holds is given one of the bytes 128..255, in the order
// the characters first came in. The table only grows while its text is
// loaded, so a byte keeps its meaning for the text's whole life.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The sequence at b[0..n): its length 1..4 with its code point in cp; 0
// when b[0..n) is the start of a valid sequence that needs more bytes; -1
// when it is not UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included).
int DecodeUtf8(const uint8_t* b, size_t n, char32_t& cp);
// Appends the UTF-8 form of cp.
void AppendUtf8(std::string& out, char32_t cp);
std::string Utf8Of(char32_t cp);
// Text shown one cell a character (a host's file name, DisplayUtf8): the
// bytes of its first `cells` cells, where a UTF-8 sequence is one cell and a
// byte that is not UTF-8 is one; Utf8Cells, the cells of the whole text.
size_t Utf8CellBytes(const std::string& text, size_t cells);
size_t Utf8Cells(const std::string& text);

constexpr int TableChars = 128;

struct CharTable {
  int count = 0;                  // bytes 128 .. 128 + count - 1 are given out
  char32_t point[TableChars] = {};  // the character of byte 128 + i
  uint8_t encoded[TableChars][4] = {};  // its UTF-8 form, encodedLen[i] bytes
  uint8_t encodedLen[TableChars] = {};
  // FitsOneCell of it, worked out once, as painting asks for every cell.
  bool oneCell[TableChars] = {};
  // Open addressing over the given characters: slot holds i + 1, 0 is free.
  uint8_t slot[2 * TableChars] = {};
  // The two-byte characters (U+0080..U+07FF) straight by their code point:
  // the byte, or 0 when not given. Loads of accented text take this path.
  uint8_t twoByte[0x800] = {};
};

// The byte of cp in the table, -1 when it has none.
int TableByte(const CharTable& t, char32_t cp);
// The byte of cp, given a new one when the table lacks it; -1 when the
// table is full.
int AddToTable(CharTable& t, char32_t cp);
// The character of byte b: b itself below 128; the table's character; the
// PC character of b for a byte the table has not given out.
char32_t TableCodePoint(const CharTable& t, uint8_t b);

// Turns the UTF-8 of in[0..n) into table bytes in out (room for n bytes;
// never longer) and their number in outLen. A sequence cut at the piece's
// end is not converted: its bytes, the last tail of in, are for the caller
// to put in front of the next piece. Characters the table lacks are added
// to it. False when the piece holds bytes that are not UTF-8 or (full set
// when given) a character the full table cannot take.
bool DecodeToTable(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                   bool* full = nullptr);
// Its forms, which give the same answers, the table included: eight bytes
// a step; and where the processor has SSE2, blocks of 64 bytes looked at 16
// bytes at a time, the characters looked up by their bytes (an AVX2 form,
// 32 bytes at a time, was slower on text with characters past ASCII); and
// where it has SSSE3 (chosen at run time), the same blocks put out with
// shuffles, whose work does not wait for where the characters fall (an
// AVX-512 form that gathered 16 lookups at once was twice as slow on text
// with a letter past ASCII in 25 characters, and AVX-512's compress in
// place of the shuffles gained nothing measurable); and where it has
// AVX-512 with VBMI and VBMI2 (chosen at run time, before SSSE3), the same
// blocks with every character looked up at once in rows of the table held
// in registers (byte permutes), and put out with one compress: on 100 MB in
// 64 KB pieces, 0.013 s against SSSE3's 0.021 s on a letter past ASCII in
// 25 characters, 0.012 s against 0.037 s on one in 5, ASCII the same. Its
// rows hold the two- and three-byte characters of European texts; a table
// with a character they lack (an emoji, CJK) is decoded the SSSE3 way,
// since each block with such a character went the long way (an emoji a
// line: 0.084 s against SSSE3's 0.020 s; Chinese: 0.29 s against 0.042 s).
// Forms that went by runs of ASCII instead of blocks were slower, although
// they ran half the instructions: each character's place waits on the load
// and the mask before it, and on a branch the processor cannot guess. On 100
// MB in 64 KB pieces (a letter past ASCII in 25 characters; SSSE3 blocks
// 0.024 s): 32 bytes a step to the next high byte, then the character through
// the cache, 0.045-0.059 s; the same without a branch 0.033 s, and ASCII 3.5x
// slower; two halves of a piece decoded in turn (to hide the wait), 0.024 s,
// and 0.057 s against the blocks' 0.044 s on one letter in 5. In the blocks,
// lead places by PEXT changed nothing; AVX-512 masks and compress were 7%
// faster on one in 25 but slower on one in 5. Four independent run streams
// per piece (each over its own quarter, from a lead or ASCII byte, stopped
// at a character the cache lacks so that the table keeps its order, the
// quarters' outputs moved together after) hid the wait but not the work: at
// -O3, 0.019 s against the blocks' 0.022 s on one in 25, 0.044-0.046 s
// against 0.039 s on one in 5, and ASCII 0.006 against 0.0053 s; three,
// five or six streams gave the same, so their steps are bound by how many
// instructions they run (three quarters to nine tenths of the blocks').
bool DecodeToTablePortable(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                           bool* full = nullptr);
#if defined(__SSE2__)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RIX_HAVE_SSSE3_DECODE 1
bool DecodeToTableSsse3(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                        bool* full = nullptr);
// True when the processor has what DecodeToTableSsse3 needs (SSSE3, POPCNT, BMI1, BMI2).
bool ProcessorRunsSsse3Decode();
bool DecodeToTableAvx512(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                         bool* full = nullptr);
// True when the processor has what DecodeToTableAvx512 needs (AVX-512 F, BW, VBMI, VBMI2).
bool ProcessorRunsAvx512Decode();
#endif
bool DecodeToTableSse2(CharTable& t, const uint8_t* in, size_t n, uint8_t* out, size_t& outLen, size_t& tail,
                       bool* full = nullptr);
#endif

// How a character takes its cell: a character that a terminal shows in one
// cell, or a placeholder for one that it shows two cells wide, that combines
// with the character before it, or that has no picture (a control).
bool FitsOneCell(char32_t cp);
// The placeholder cell's character: the middle dot.
constexpr char32_t PlaceholderPoint = U'\u00B7';

// Upper and lower case of a letter (Latin, Greek, Cyrillic); any other
// character is returned as it is.
char32_t UpperCodePoint(char32_t cp);
char32_t LowerCodePoint(char32_t cp);

// True for a letter (one of two cases, or of a script without case: the
// ideographs, kana, Hangul, Hebrew, Arabic, the scripts of India and
// South-East Asia), a combining mark or a digit of such a script: what
// words are made of.
bool IsLetterCodePoint(char32_t cp);

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool LocaleIsUtf8();
