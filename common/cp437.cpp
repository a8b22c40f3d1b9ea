/*
 * Translates between code page 437 bytes and Unicode, both ways. The glyph strings are the single
 * source: the code points are decoded from them once, and both reverse lookups search the result,
 * so a changed glyph changes every direction.
 */
#include "common/cp437.h"

#include <cstring>

#include "common/utf8.h"

namespace {
// One entry a byte, sixteen to a line.
const char* const glyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// Bytes 0 and 32 both decode to U+0020, since byte 0 is shown as a blank.
struct CodePoints {
  char32_t cp[256];
  CodePoints() {
    for (int i = 0; i < 256; ++i)
      DecodeUtf8(reinterpret_cast<const uint8_t*>(glyphs[i]), std::strlen(glyphs[i]), cp[i]);
  }
};
// Built at the first call, after which all callers share the one table.
const CodePoints& Table() {
  static const CodePoints table;
  return table;
}
}  // namespace

const char* Cp437Glyph(uint8_t code) { return glyphs[code]; }

char32_t Cp437CodePoint(uint8_t code) { return Table().cp[code]; }

int Cp437FromCodePoint(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  // Control codes and 127 have no byte of their own: byte 127 shows the house, which is U+2302.
  if (cp < 128) return -1;
  // Letters that keyboards produce in their Greek form where the PC has the
  // look-alike Latin or symbol character.
  if (cp == U'β') return 0xE1;
  if (cp == U'μ') return 0xE6;
  if (cp == U'\u2126') return 0xEA;  // the ohm sign
  const CodePoints& t = Table();
  // The pictures of bytes 1 to 31 are left out here and give -1.
  for (int i = 127; i < 256; ++i)
    if (t.cp[i] == cp) return i;
  return -1;
}

int PcByteOf(char32_t cp) {
  int pc = Cp437FromCodePoint(cp);
  // Adds those low pictures: § (U+00A7) is not found from 127 up, then matches at k = 21. The step
  // from 31 to 127 skips printable ASCII, which the first call has settled. A control code such as
  // U+000A matches no picture and stays -1.
  for (int k = 1; pc < 0 && k < 128; k = k == 31 ? 127 : k + 1)
    if (Cp437CodePoint(static_cast<uint8_t>(k)) == cp) pc = k;
  return pc;
}
